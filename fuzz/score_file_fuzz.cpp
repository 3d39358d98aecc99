// Score files (the built-in piano songs and endless mode's parts): whatever a file holds is read
// into a chart, made into a play list and rebuilt for an endless level.
#include "audio/vexa_audio_engine.h"
#include "chart/note_list_model.h"
#include "engine/audio/simple_audio_engine.h"
#include "fuzz_support.h"
#include "persistence/user_data_manager.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    vexa::fuzz::setUpOnce();
    vexatune::UserDataManager::sharedInstance()->getGameSpeed();
    vexa::fuzz::Cursor in(data, size);
    const int level = in.byte();
    const std::uint8_t options = in.byte();
    vexatune::UserDataManager::sharedInstance()->setUseLongNote(options & 1);
    vexatune::UserDataManager::sharedInstance()->setUseDoubleNote(options & 2);
    auto chart = vexatune::NoteListModel::create();
    chart->reset();
    const double duration = chart->readScoreText(in.rest(), "fuzz");
    chart->setOriginalDuration(duration);
    chart->copy(static_cast<vexatune::GameDifficulty>(options >> 2 & 3));
    chart->updateEndlessList(level);
    // The silent audio backend remembers every preload: a fresh one after each input leaves the
    // heap as it was, so libFuzzer's leak check sees only real leaks (and stays on: it gives up
    // on a target whose every input seems to leak).
    vexa::SimpleAudioEngine::getInstance()->setBackend(nullptr);
    return 0;
}
