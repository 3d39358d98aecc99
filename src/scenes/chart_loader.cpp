#include "scenes/chart_loader.h"

#include "analysis/decode_completion.h"
#include "analysis/music_lib_manager.h"
#include "chart/note_list_model.h"
#include "engine/core/notification_center.h"
#include "engine/scene/director.h"
#include "game/game_data_manager.h"

namespace vexatune {

namespace {
// The timer belongs to the loader, not to a layer: the chart is made whatever the scene does.
const char kTimerKey[] = "startAnalyzeInternal";
const int kTimerTarget = 0;

vexa::Scheduler* scheduler() { return vexa::Director::getInstance()->getScheduler(); }
}  // namespace

void ChartLoader::startAnalyze() {
    NoteListModel::sharedInstance()->reset();
    MusicLibManager::sharedInstance()->setIsAnalyzing(true);
    // The next use makes a fresh chart, so nothing of the last play's lists is left.
    NoteListModel::purgeSharedInstance();
    GameDataManager::sharedInstance()->resetStageData();
    scheduler()->scheduleOnce([](float) { startAnalyzeInternal(); }, &kTimerTarget, kStartDelaySec, kTimerKey);
}

void ChartLoader::startAnalyzeInternal() {
    scheduler()->unschedule(kTimerKey, &kTimerTarget);
    if (NoteListModel::hasCache()) {
        scheduler()->performFunctionInMainThread([] {
            NoteListModel::sharedInstance()->useCache();
            vexa::NotificationCenter::getInstance()->postNotification(kNotificationAnalyzeFinished);
        });
        return;
    }
    MusicLibManager::sharedInstance()->analyze();
}

}  // namespace vexatune
