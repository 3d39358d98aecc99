#include "chart/note_list_model.h"

#include <cmath>
#include <mutex>
#include <unordered_set>

#include "game/game_data_manager.h"
#include "library/song_model.h"
#include "persistence/user_data_manager.h"

namespace vexatune {

namespace {
std::mutex sharedMutex;
vexa::RefPtr<NoteListModel> sharedChart;
}  // namespace

NoteListModel* NoteListModel::sharedInstance() {
    std::lock_guard lock(sharedMutex);
    if (!sharedChart) sharedChart = create();
    return sharedChart.get();
}

void NoteListModel::purgeSharedInstance() {
    std::lock_guard lock(sharedMutex);
    sharedChart.reset();
}

bool NoteListModel::init() {
    list_ = NoteArray::create();
    barLineList_ = NoteArray::create();
    reservedBarLineList_ = NoteArray::create();
    easyList_ = NoteArray::create();
    normalList_ = NoteArray::create();
    hardList_ = NoteArray::create();
    crazyList_ = NoteArray::create();
    BGList_ = NoteArray::create();
    reservedBGList_ = NoteArray::create();
    noteSoundList_ = vexa::RefArray<vexa::Ref>::create();
    lainDictionary_ = LaneDictionary::create();
    duration_ = 0;
    originalDuration_ = 0;
    missSound1_.clear();
    missSound2_.clear();
    return true;
}

void NoteListModel::reset() {
    setLainDictionary(LaneDictionary::create().get());
    setEasyList(NoteArray::create().get());
    setNormalList(NoteArray::create().get());
    setHardList(NoteArray::create().get());
    setCrazyList(NoteArray::create().get());
    setBGList(NoteArray::create().get());
    setList(NoteArray::create().get());
    setNoteSoundList(vexa::RefArray<vexa::Ref>::create().get());
}

NoteArray* NoteListModel::getListByLaneIndex(int lane) {
    LaneDictionary* lanes = getLainDictionary();
    NoteArray* notes = lanes->objectForKey(lane);
    if (notes == nullptr) {
        vexa::RefPtr<NoteArray> created = NoteArray::create();
        lanes->setObject(lane, created.get());
        notes = created.get();
    }
    return notes;
}

NoteModel* NoteListModel::addNoteByData(NoteArray* array, double time, int /*value*/, int lane,
                                        GameDifficulty /*difficulty*/) {
    if (array == nullptr) return nullptr;
    vexa::RefPtr<NoteModel> note = NoteModel::create();
    note->setSyncTime(time);
    note->setLaneIndex(lane);
    note->setTrackModel(TrackModel::sharedInstance());
    note->setIndex(static_cast<std::int32_t>(array->count()));
    array->append(note);
    return note.get();
}

NoteModel* NoteListModel::addBarLine(double time) {
    vexa::RefPtr<NoteModel> bar = NoteModel::create();
    bar->setSyncTime(time);
    bar->setIndex(static_cast<std::int32_t>(getBarLineList()->count()));
    bar->setNoteType(DJNoteTypeBarLine);
    bar->setTrackModel(TrackModel::sharedInstance());
    getBarLineList()->append(bar);
    return bar.get();
}

NoteArray* NoteListModel::listForDifficulty(GameDifficulty difficulty) {
    switch (difficulty) {
        case GameDifficultyEasy: return getEasyList();
        case GameDifficultyNormal: return getNormalList();
        case GameDifficultyHard: return getHardList();
        case GameDifficultyCrazy: return getCrazyList();
    }
    return nullptr;
}

void NoteListModel::copy(GameDifficulty difficulty) {
    vexa::RefPtr<NoteArray> play = NoteArray::create();
    setList(play.get());
    NoteArray* source = listForDifficulty(difficulty);
    if (source == nullptr) return;

    TrackModel* track = TrackModel::sharedInstance();
    play->reserve(source->count());
    for (const auto& original : *source) {
        vexa::RefPtr<NoteModel> note = NoteModel::create();
        note->setSyncTime(original->getSyncTime());
        note->setVelocity(original->getVelocity());
        note->setLaneIndex(original->getLaneIndex());
        note->setNoteSounds(original->getNoteSounds());
        note->setTrackModel(track);
        note->setNoteType(original->getNoteType());
        note->setLongNoteDuration(original->getLongNoteDuration());
        note->setLongNoteHeight(original->getLongNoteHeight());
        play->append(note);
    }

    UserDataManager* user = UserDataManager::sharedInstance();
    const bool useLongNote = user->getUseLongNote();
    const bool useDoubleNote = user->getUseDoubleNote();

    // Each note is compared with the note before it in the full copy, before anything is removed,
    // so a dropped long-note candidate still counts as the predecessor of the next note.
    std::unordered_set<const NoteModel*> dropped;
    std::unordered_set<const NoteModel*> doubles;
    double previousTime = 0.0;
    for (const auto& note : *play) {
        if (std::fabs(previousTime - note->getSyncTime()) < kDoubleNoteWindowSec) doubles.insert(note.get());
        previousTime = note->getSyncTime();
        if (useLongNote) {
            if (note->getNoteType() == DJNoteTypeLongNoteCandidate) dropped.insert(note.get());
        } else {
            note->setNoteType(DJNoteTypeNormal);
        }
    }

    // Score-file songs keep their simultaneous notes whatever the option says.
    SongModel* song = GameDataManager::sharedInstance()->getSelectedSongModel();
    const bool isScoreFileSong = song != nullptr && song->getIsMidi();
    const bool removeDoubles = !useDoubleNote && !isScoreFileSong;

    vexa::RefPtr<NoteArray> kept = NoteArray::create();
    kept->reserve(play->count());
    for (const auto& note : *play) {
        if (dropped.count(note.get()) != 0) continue;
        if (removeDoubles && doubles.count(note.get()) != 0) continue;
        kept->append(note);
    }
    setList(kept.get());

    for (const auto& note : *kept) getListByLaneIndex(note->getLaneIndex())->append(note);
}

}  // namespace vexatune
