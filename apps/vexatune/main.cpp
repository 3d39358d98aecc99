// The Vexatune program: starts the engine in a window (or headless) and the game on its title, or
// plays one song given with --play; it can be driven by a script of timed input for tests and demos,
// and can save a picture of every scene it shows.
#include <CLI/CLI.hpp>

#include <cctype>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "analysis/analysis_feed.h"
#include "analysis/music_lib_manager.h"
#include "audio/stage_music_player.h"
#include "autoplay.h"
#include "chart/endless_mode_manager.h"
#include "chart/note_list_model.h"
#include "direct_play.h"
#include "engine/backend/headless/headless_backend.h"
#include "engine/backend/input_script.h"
#include "engine/backend/main_loop.h"
#include "engine/backend/scene_screenshots.h"
#include "engine/backend/sdl/sdl_backend.h"
#include "engine/core/file_utils.h"
#include "engine/core/log.h"
#include "engine/core/log_file.h"
#include "engine/scene/director.h"
#include "engine/scene/transition.h"
#include "game/design_space.h"
#include "game/game_data_manager.h"
#include "library/rmc_list_model.h"
#include "persistence/user_data_manager.h"
#include "platform/audio_tags.h"
#include "platform/desktop_host.h"
#include "platform/native_entry_points.h"
#include "platform/music_library/music_library.h"
#include "platform/native_dialog_presenter.h"
#include "platform/search_key.h"
#include "platform/service_entry_points.h"
#include "platform/services/desktop/engine_dialog_presenter.h"
#include "play_report.h"
#include "scenes/calibration_scene.h"
#include "scenes/chart_loader.h"
#include "scenes/app_delegate.h"
#include "scenes/select_mode_layer.h"
#include "scenes/backdrop_scene.h"
#include "scenes/welcome_scene.h"
#include "services/settings_layer.h"
#include "stage/stage_play_listener.h"
#include "stage/stage_scene.h"

namespace {

constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

constexpr const char* kScriptHelp =
    "Script steps (--script FILE), one JSON object a line, each applied on the first frame whose\n"
    "time reaches its \"t\" (seconds since start) or, during a play, whose play-clock time reaches\n"
    "its \"play_t\" (on the calibration scene, the click track's clock: click k at k x 0.6 s):\n"
    "  {\"t\":1.5,\"touch\":\"began\",\"id\":0,\"x\":80,\"y\":300}   touch phases: began, moved, ended, cancelled\n"
    "  {\"play_t\":6.12,\"touch\":\"began\",\"id\":0,\"lane\":2}  a lane (0-3) instead of x and y\n"
    "  {\"play_t\":6.2,\"touch\":\"ended\",\"id\":0}            lifts the finger where it is\n"
    "  {\"play_t\":3,\"key\":\"d\"}   D F J K press and lift their lane (\"phase\":\"pressed\"|\"released\")\n"
    "  {\"t\":2,\"text\":\"neon\"}  types into the field that has the keyboard\n"
    "  {\"t\":2,\"key\":\"back\"}  {\"t\":3,\"screenshot\":\"a.png\"}  {\"t\":3,\"dump\":\"a.json\"}  {\"t\":9,\"quit\":true}\n"
    "  {\"t\":4,\"app\":\"background\"}  {\"t\":5,\"app\":\"foreground\"}   as if the window were minimised and restored\n"
    "  {\"t\":6,\"drop\":\"song.mp3\"}   as if the file were dropped on the window\n"
    "\n"
    "Exit status: 0 done, 1 the song cannot be played or a file cannot be written, 2 bad arguments.\n";

struct Options {
    bool headless = false;
    long long frames = -1;
    std::string screenshot, dataDir, resources = VEXATUNE_RESOURCE_DIR, script;
    double screenshotAtPlayTime = -1;
    std::string play, title, artist, report, playPiano;
    bool playGiven = false, titleGiven = false, artistGiven = false, playPianoGiven = false;
    bool playEndless = false, listSongs = false, listRecent = false, difficultyGiven = false;
    bool calibrate = false;
    std::string musicDir;
    /// A song file named without an option: the game starts on the title and opens it.
    std::string pickedFile;
    std::string sceneShotsDir;
    int sceneShotSettleFrames = 30;
    int difficulty = 0, speed = 0, longNotes = -1, doubleNotes = -1;
    bool autoplay = false;
    bool verbose = false;

    /// Some play is asked for: a file, a built-in song or endless mode.
    bool anyPlay() const { return playGiven || playPianoGiven || playEndless; }
};

/// The built-in piano songs in their list order, the endless entry left out (it has an option of
/// its own); `endless` receives that entry when it is there.
vexa::RefPtr<vexa::RefArray<vexatune::SongModel>> builtInSongs(vexa::RefPtr<vexatune::SongModel>* endless) {
    auto list = vexatune::RMCListModel::create();
    list->setDataFromArchivedJSONString(vexa::FileUtils::getInstance()->getStringFromFile("config/rmc.json"));
    auto songs = vexa::RefArray<vexatune::SongModel>::create();
    for (const auto& song : *list->getList()) {
        if (song->getIsEndless()) {
            if (endless && !*endless) *endless = song;
        } else if (song->getIsMidi()) {
            songs->append(song);
        }
    }
    return songs;
}

/// A built-in song by its index in --list-songs, its title or its id, compared as the song search
/// compares names (case, accents and composition do not matter: "fur elise" is "Für Elise").
vexatune::SongModel* findBuiltInSong(vexa::RefArray<vexatune::SongModel>* songs, const std::string& nameOrIndex) {
    std::size_t used = 0;
    unsigned long index = 0;
    try { index = std::stoul(nameOrIndex, &used); } catch (const std::exception&) { used = 0; }
    if (used > 0 && used == nameOrIndex.size() && std::isdigit(static_cast<unsigned char>(nameOrIndex[0])))
        return songs->at(index);
    const std::string wanted = vexatune::searchKey(nameOrIndex);
    for (const auto& song : *songs)
        if (vexatune::searchKey(song->getTitle()) == wanted || vexatune::searchKey(song->getUniqueId()) == wanted)
            return song.get();
    return nullptr;
}

std::string offeredDifficulties(vexatune::SongModel* song) {
    std::string names;
    const std::pair<bool, const char*> offered[] = {
        {song->getHasEasy(), "easy"}, {song->getHasNormal(), "normal"}, {song->getHasHard(), "hard"},
        {song->getHasCrazy(), "crazy"}};
    for (const auto& [has, name] : offered) {
        if (!has) continue;
        if (!names.empty()) names += ",";
        names += name;
    }
    return names;
}

bool offers(vexatune::SongModel* song, int difficulty) {
    switch (difficulty) {
        case 0: return song->getHasEasy();
        case 1: return song->getHasNormal();
        case 2: return song->getHasHard();
        case 3: return song->getHasCrazy();
        default: return false;
    }
}

/// A check that keeps the value as typed and explains a bad one as "must be WHAT, not 'VALUE'".
CLI::Validator oneOf(std::map<std::string, std::string> accepted, const std::string& what) {
    return CLI::Validator(
        [accepted = std::move(accepted), what](std::string& value) -> std::string {
            std::string lower;
            for (char c : value) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            auto it = accepted.find(lower);
            if (it == accepted.end()) return "must be " + what + ", not '" + value + "'";
            value = it->second;
            return {};
        },
        "");
}

CLI::Validator wholeNumberIn(long long low, long long high, const std::string& what) {
    return CLI::Validator(
        [low, high, what](std::string& value) -> std::string {
            long long n = 0;
            std::size_t used = 0;
            try { n = std::stoll(value, &used); } catch (const std::exception&) { used = 0; }
            if (used == 0 || used != value.size() || n < low || n > high) return "must be " + what + ", not '" + value + "'";
            return {};
        },
        "");
}

CLI::Validator secondsFromZero() {
    return CLI::Validator(
        [](std::string& value) -> std::string {
            double sec = -1;
            std::size_t used = 0;
            try { sec = std::stod(value, &used); } catch (const std::exception&) { used = 0; }
            if (used == 0 || used != value.size() || !(sec >= 0)) return "must be seconds, 0 or more, not '" + value + "'";
            return {};
        },
        "");
}

/// Help lines show each option's value name only; what needs what is said in the descriptions.
class HelpFormatter final : public CLI::Formatter {
public:
    std::string make_option_opts(const CLI::Option* option) const override {
        return option->get_type_name().empty() ? std::string() : " " + option->get_type_name();
    }
};

/// Parses argv; an exit status when the program must stop now (help shown, or bad arguments).
std::optional<int> parseOptions(int argc, char** argv, Options& o) {
    CLI::App app{"Vexatune: a touch rhythm game that charts any song you own.", "vexatune"};
    app.footer(kScriptHelp);
    app.formatter(std::make_shared<HelpFormatter>());
    app.get_formatter()->column_width(30);
    app.add_flag("--headless", o.headless, "no window and no sound; frames on a manual 60 fps clock");
    app.add_option("--frames", o.frames, "run N frames, then quit")
        ->type_name("N")->check(wholeNumberIn(0, std::numeric_limits<long long>::max(), "a whole number, 0 or more"));
    auto* screenshot = app.add_option("--screenshot", o.screenshot, "write the last frame as a PNG")->type_name("FILE");
    app.add_option("--data-dir", o.dataDir, "the writable directory (settings, charts, log.txt)")->type_name("DIR");
    app.add_flag("--verbose", o.verbose, "the whole log on stderr too (else warnings and errors only)");
    app.add_option("--music-dir", o.musicDir, "the folder of songs the lists show (default: the XDG music folder, else ~/Music)")
        ->type_name("DIR");
    app.add_option("--resources", o.resources, "where images, sounds, fonts and scores are read from")->type_name("DIR");
    app.add_option("--script", o.script, "drive the program from timed JSON-lines steps (below)")->type_name("FILE");

    auto* play = app.add_option("--play", o.play, "play this song (MP3, WAV, FLAC, Ogg) without the menus")
                     ->type_name("FILE");
    auto* playPiano = app.add_option("--play-piano", o.playPiano,
                                     "play a built-in piano song, by its index, title or id, case\n"
                                     "and accents aside (--list-songs shows them)")
                          ->type_name("NAME|INDEX")->excludes(play);
    auto* playEndless = app.add_flag("--play-endless", o.playEndless, "play endless mode, level after level")
                            ->excludes(play)->excludes(playPiano);
    auto* listSongs = app.add_flag("--list-songs", o.listSongs, "print the built-in songs and exit")
                          ->excludes(play)->excludes(playPiano)->excludes(playEndless);
    auto* listRecent = app.add_flag("--list-recent", o.listRecent, "print the songs played last, newest first, with\ntheir best ranks, and exit")
                           ->excludes(play)->excludes(playPiano)->excludes(playEndless)->excludes(listSongs);
    auto* difficulty =
        app.add_option("--difficulty", o.difficulty,
                       "easy, normal, hard, crazy or 0-3 (without it, --play opens the mode\n"
                       "selection; with --play-piano one the song offers, default its first)")
            ->type_name("D")
            ->transform(oneOf({{"easy", "0"}, {"normal", "1"}, {"hard", "2"}, {"crazy", "3"},
                               {"0", "0"}, {"1", "1"}, {"2", "2"}, {"3", "3"}},
                              "easy, normal, hard, crazy or 0-3"))
            ->excludes(playEndless)->excludes(listSongs)->excludes(listRecent);
    auto* title = app.add_option("--title", o.title, "the song's title (default: its tag, else the file name)")
                      ->type_name("TEXT")->needs(play);
    auto* artist = app.add_option("--artist", o.artist, "the song's artist (default: its tag, else none)")
                       ->type_name("TEXT")->needs(play);
    auto* speed = app.add_option("--speed", o.speed, "note speed 1-4 (default: the stored one)")
        ->type_name("N")->check(wholeNumberIn(1, 4, "1, 2, 3 or 4"));
    const std::map<std::string, std::string> onOff{{"on", "1"}, {"off", "0"}};
    auto* longNotes = app.add_option("--long-notes", o.longNotes, "long notes on or off (default: the stored setting)")
        ->type_name("on|off")->transform(oneOf(onOff, "on or off"));
    auto* doubleNotes = app.add_option("--double-notes", o.doubleNotes, "double notes on or off (default: the stored setting)")
        ->type_name("on|off")->transform(oneOf(onOff, "on or off"));
    app.add_flag("--autoplay", o.autoplay, "a perfect player touches every note (of every stage the run comes to)");
    auto* report = app.add_option("--report", o.report,
                   "when the play ends, write its counts, rank, level and judgements as\n"
                   "JSON (headless, the end of a play ends the program); a play cut\n"
                   "short by a quit is written with \"ended\":\"quit\"")
        ->type_name("FILE");
    auto* screenshotAt = app.add_option("--screenshot-at-play-t", o.screenshotAtPlayTime,
                   "take the --screenshot picture on the first frame whose play-clock\n"
                   "time reaches SEC, instead of the last frame")
        ->type_name("SEC")->check(secondsFromZero())->needs(screenshot);
    app.add_option("file", o.pickedFile,
                   "a song to open at once: the game starts on the title and opens the\n"
                   "mode selection for it, as for a file dropped on the window")
        ->type_name("FILE")->excludes(play)->excludes(playPiano)->excludes(playEndless)->excludes(listSongs)
        ->excludes(listRecent);
    app.add_flag("--calibrate", o.calibrate,
                 "start on the audio offset calibration, as the settings' CALIBRATE\n"
                 "button opens it (it returns to the title's settings)")
        ->excludes(play)->excludes(playPiano)->excludes(playEndless)->excludes(listSongs)->excludes(listRecent);
    app.add_option("--screenshot-scenes", o.sceneShotsDir,
                   "save every scene shown, once its fade has finished and it has settled,\n"
                   "as DIR/01-SceneName.png, 02-...")
        ->type_name("DIR");
    app.add_option("--screenshot-settle", o.sceneShotSettleFrames,
                   "frames a scene runs before --screenshot-scenes takes it (default 30)")
        ->type_name("N")->check(wholeNumberIn(0, 100000, "a whole number from 0 to 100000"));
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        std::fputs(app.help().c_str(), stdout);
        return 0;
    } catch (const CLI::ParseError& e) {
        std::fprintf(stderr, "vexatune: %s\nRun vexatune --help for the options.\n", e.what());
        return kExitUsage;
    }
    o.playGiven = play->count() > 0;
    o.playPianoGiven = playPiano->count() > 0;
    o.difficultyGiven = difficulty->count() > 0;
    // These shape a play of any kind: a file, a built-in song or endless mode. The autoplay also
    // plays every stage a run through the menus comes to.
    for (CLI::Option* option : {difficulty, speed, longNotes, doubleNotes, report, screenshotAt}) {
        if (option->count() > 0 && !o.anyPlay()) {
            std::fprintf(stderr, "vexatune: %s requires --play, --play-piano or --play-endless\n"
                                 "Run vexatune --help for the options.\n", option->get_name().c_str());
            return kExitUsage;
        }
    }
    o.titleGiven = title->count() > 0;
    o.artistGiven = artist->count() > 0;
    return std::nullopt;
}

/// The chart's notes still to be judged, lane by lane, for a plan made after the stage has begun
/// to take notes from the play list.
vexa::RefPtr<vexatune::NoteArray> notesOnLanes(vexatune::NoteListModel* chart) {
    auto notes = vexatune::NoteArray::create();
    for (int lane = 0; lane < 4; ++lane) notes->appendAll(*chart->getListByLaneIndex(lane));
    return notes;
}

/// Play-clock seconds while a stage plays, for "play_t" steps and the autoplay.
std::optional<double> stagePlayTime() {
    if (!vexatune::GameDataManager::sharedInstance()->getNowPlaying()) return std::nullopt;
    return vexatune::StageMusicPlayer::sharedInstance()->currentPlayTime();
}

/// The time "play_t" steps wait for: the stage's play clock, or the click track's clock while the
/// calibration runs (its click k is due at k x 0.6 s).
std::optional<double> scriptPlayTime() {
    if (auto* calibration = dynamic_cast<vexatune::CalibrationScene*>(vexa::Director::getInstance()->getRunningScene()))
        return calibration->getTrackTime();
    return stagePlayTime();
}

}  // namespace

int main(int argc, char** argv) {
    using namespace vexatune;
    Options o;
    if (auto status = parseOptions(argc, argv, o)) return *status;

    // The engine looks a relative name up among the resources: the files named here are the
    // user's, relative to where the program was started.
    for (std::string* path : {&o.dataDir, &o.script, &o.resources, &o.sceneShotsDir, &o.pickedFile})
        if (!path->empty()) *path = std::filesystem::absolute(*path).lexically_normal().string();
    vexa::FileUtils* files = vexa::FileUtils::getInstance();
    std::string resources = o.resources;
    if (!resources.empty() && resources.back() != '/') resources += '/';
    files->setSearchPaths({resources});
    if (!o.dataDir.empty()) files->setWritablePath(o.dataDir);
    // The whole log goes to a file in the writable directory; stderr shows what went wrong.
    vexa::setLogVerbose(o.verbose);
    const std::string logPath = files->getWritablePath() + vexa::LogFile::kFileName;
    if (!vexa::setLogFile(logPath)) vexa::logWarning("cannot write the log file %s", logPath.c_str());

    // [SECTION] The built-in songs
    vexa::RefPtr<SongModel> endlessEntry;
    vexa::RefPtr<vexa::RefArray<SongModel>> songs = builtInSongs(&endlessEntry);
    if (o.listSongs) {
        std::printf("index\ttitle\tartist\tdifficulties\n");
        for (std::size_t i = 0; i < songs->count(); ++i) {
            SongModel* song = songs->at(i);
            std::printf("%zu\t%s\t%s\t%s\n", i, song->getTitle().c_str(), song->getArtistName().c_str(),
                        offeredDifficulties(song).c_str());
        }
        std::printf("Endless mode: vexatune --play-endless\n");
        return 0;
    }
    if (o.listRecent) {
        static const char* const kRankNames[] = {"-", "F", "D", "C", "B", "A", "S"};
        UserDataManager* user = UserDataManager::sharedInstance();
        std::printf("index\ttitle\tartist\tbest rank\n");
        vexa::RefArray<SongModel>* recent = user->getRecentPlayList();
        for (std::size_t i = 0; i < recent->count(); ++i) {
            SongModel* song = recent->at(i);
            const int rank = user->getResult(song->getUniqueId());
            std::printf("%zu\t%s\t%s\t%s\n", i, song->getTitle().c_str(), song->getArtistName().c_str(),
                        rank >= 0 && rank <= 6 ? kRankNames[rank] : "?");
        }
        return 0;
    }
    vexa::RefPtr<SongModel> builtIn;
    if (o.playPianoGiven) {
        builtIn = findBuiltInSong(songs.get(), o.playPiano);
        if (!builtIn) {
            std::fprintf(stderr, "vexatune: --play-piano: no built-in song '%s'; vexatune --list-songs shows them\n",
                         o.playPiano.c_str());
            return kExitUsage;
        }
        if (!o.difficultyGiven) {
            for (int d = 0; d <= 3; ++d)
                if (offers(builtIn.get(), d)) {
                    o.difficulty = d;
                    break;
                }
        } else if (!offers(builtIn.get(), o.difficulty)) {
            std::fprintf(stderr, "vexatune: --difficulty: %s offers %s only\n", builtIn->getTitle().c_str(),
                         offeredDifficulties(builtIn.get()).c_str());
            return kExitUsage;
        }
    } else if (o.playEndless) {
        builtIn = endlessEntry;
        if (!builtIn) {
            std::fprintf(stderr, "vexatune: --play-endless: the built-in list (config/rmc.json) has no endless entry\n");
            return kExitFailure;
        }
    }

    vexa::InputScript script;
    if (!o.script.empty()) {
        const std::string text = files->getStringFromFile(o.script);
        std::string error;
        if (text.empty() && !files->isFileExist(o.script)) {
            std::fprintf(stderr, "vexatune: cannot read script %s\n", o.script.c_str());
            return kExitUsage;
        }
        if (!script.parse(text, error)) {
            std::fprintf(stderr, "vexatune: script %s: %s\n", o.script.c_str(), error.c_str());
            return kExitUsage;
        }
    }
    script.setPlayTimeSource(scriptPlayTime);
    if (o.screenshotAtPlayTime >= 0) {
        vexa::ScriptStep shot;
        shot.clock = vexa::ScriptStep::Clock::kPlay;
        shot.timeSec = o.screenshotAtPlayTime;
        shot.kind = vexa::ScriptStep::Kind::kScreenshot;
        shot.path = o.screenshot;
        script.addStep(shot);
    }

    vexa::Director* director = vexa::Director::getInstance();
    director->setDesignResolutionSize(kDesignWidth, kDesignHeight);
    director->setAnimationInterval(1.0 / 60.0);
    director->setApplicationVersion(VEXATUNE_VERSION);

    std::unique_ptr<vexa::Backend> backend;
    if (o.headless) backend = std::make_unique<vexa::HeadlessBackend>();
    else backend = std::make_unique<vexa::SdlBackend>();
    vexa::BackendConfig config;
    config.manualClock = true;
    if (!backend->init(config)) {
        std::fprintf(stderr, "vexatune: the %s backend did not start\n", backend->getName());
        return kExitFailure;
    }
    director->setBackend(backend.get());

    // The host's native dialogs are drawn by the engine, over whatever scene runs.
    EngineDialogPresenter dialogs(gameServiceEntryPoints());
    NativeDialogPresenter::setCurrent(&dialogs);

    int status = 0;
    // Going to the background and back, and files handed in, reach the game in every mode.
    AppDelegate appDelegate;
    director->setApplicationDelegate(&appDelegate);
    // [SECTION] One song, without the menus
    // A new song's chart is made as vexatune-chart makes it (analysis_feed.h); the feed outlives
    // the host, which stops its decode when it goes.
    AnalysisFeed analysisFeed;
    std::unique_ptr<DesktopHost> host;
    std::unique_ptr<DirectPlay> directPlay;
    std::unique_ptr<PlayReport> report;
    Autoplay autoplay;
    if (o.anyPlay()) {
        host = std::make_unique<DesktopHost>(analysisFeed);
        HostActivity::setCurrent(host.get());
        PlayRequest request;
        request.builtInSong = builtIn;
        request.audioPath = o.play;
        if (o.titleGiven) request.title = o.title;
        if (o.artistGiven) request.artist = o.artist;
        request.difficulty = static_cast<GameDifficulty>(o.difficulty);
        const bool chooseOnModeLayer = o.playGiven && !o.difficultyGiven;
        request.chooseOnModeLayer = chooseOnModeLayer;
        if (o.speed > 0) request.speed = o.speed;
        if (o.longNotes >= 0) request.useLongNote = o.longNotes == 1;
        if (o.doubleNotes >= 0) request.useDoubleNote = o.doubleNotes == 1;
        directPlay = std::make_unique<DirectPlay>(request, [] { return StageScene::create(); });
        directPlay->onFailure = [&](const std::string& message) {
            if (o.play.empty() || builtIn) std::fprintf(stderr, "vexatune: %s\n", message.c_str());
            else std::fprintf(stderr, "vexatune: %s: %s\n", o.play.c_str(), message.c_str());
            status = kExitFailure;
            director->end();
        };
        report = std::make_unique<PlayReport>(o.report, [&, chooseOnModeLayer](bool reportWritten) {
            if (!reportWritten) {
                std::fprintf(stderr, "vexatune: cannot write %s\n", o.report.c_str());
                status = kExitFailure;
            }
            // A play chosen on the mode layer goes on to the result screen unless a report was asked for.
            if (o.headless && (!o.report.empty() || !chooseOnModeLayer)) director->end();
        });
        setStagePlayListener(report.get());
        // Played through the mode layer, a restart from the pause menu opens the mode layer again,
        // as in the game. With a difficulty given the program stays without menus, and a restart
        // plays the same chart again at once. The pause menu's song list is the game's in both.
        if (request.chooseOnModeLayer) PauseLayer::setRestartAction([] { SelectModeLayer::create()->show(true); });
        // A plain background, over which the mode layer opens; the song goes in once it runs.
        director->runWithScene(BackdropScene::create());
    }
    // [SECTION] The whole game, from the title
    // The music library is scanned on a worker thread while the title shows; the lists ask it from
    // their first search, so it opens before the launch.
    std::unique_ptr<MusicLibrary> library;
    if (!o.anyPlay()) {
        library = std::make_unique<MusicLibrary>(vexa::FileUtils::getInstance()->getWritablePath());
        if (library->open()) {
            MusicLibrary::setCurrent(library.get());
            library->startScan(o.musicDir.empty() ? MusicLibrary::defaultMusicDir() : o.musicDir);
        }
        // The host first: the launch asks it for the device id.
        host = std::make_unique<DesktopHost>(analysisFeed);
        HostActivity::setCurrent(host.get());
        appDelegate.applicationDidFinishLaunching();
    }

    vexa::MainLoopOptions loop;
    loop.maxFrames = o.frames;
    bool songHandedIn = false;
    bool fileHandedIn = o.pickedFile.empty();
    bool calibrationOpened = false;
    std::unique_ptr<vexa::SceneScreenshots> sceneShots;
    if (!o.sceneShotsDir.empty()) sceneShots = std::make_unique<vexa::SceneScreenshots>(o.sceneShotsDir, o.sceneShotSettleFrames);
    const StageScene* currentStage = nullptr;
    const NoteListModel* currentChart = nullptr;
    loop.beforeFrame = [&](double t) {
        if (directPlay && !songHandedIn && director->getRunningScene()) {
            directPlay->start();
            songHandedIn = true;
        }
        // The calibration opens from the title, as its settings button and CALIBRATE do.
        if (o.calibrate && !calibrationOpened && dynamic_cast<WelcomeScene*>(director->getRunningScene())) {
            SettingsLayer::openCalibration();
            calibrationOpened = true;
        }
        // A song named on the command line opens over the title once the title runs.
        if (!fileHandedIn && dynamic_cast<WelcomeScene*>(director->getRunningScene())) {
            appDelegate.applicationDidReceiveFile(o.pickedFile);
            fileHandedIn = true;
        }
        // A stage that has just come in (the first, or one restarted from the pause menu) starts
        // a play of its own: the report drops an abandoned play's judgements, the autoplay plans
        // its touches from the play list the stage has not yet taken notes from.
        if (auto* stage = dynamic_cast<StageScene*>(director->getRunningScene()); stage && stage != currentStage) {
            currentStage = stage;
            currentChart = stage->getChart();
            if (report) report->startPlay();
            if (o.autoplay) autoplay.plan(stage->getChart()->getList());
        } else if (stage && stage->getChart() != currentChart) {
            // Endless mode has gone on to its next part: the plan follows the new chart, whose
            // notes the stage may already have begun to take (they stay on their lanes until judged).
            currentChart = stage->getChart();
            if (o.autoplay) autoplay.plan(notesOnLanes(stage->getChart()).get());
        }
        // Headless frames stand still while the song is analysed, so a run is the same frame by
        // frame however fast the machine decodes.
        if (host && o.headless && MusicLibManager::sharedInstance()->getIsAnalyzing()) host->waitForDecode();
        script.applyInput(t);
        if (o.autoplay)
            if (auto playTime = stagePlayTime()) autoplay.applyInput(*playTime);
    };
    if (o.headless)
        loop.shouldDraw = [&](double t) {
            const bool sceneShotDue = sceneShots && sceneShots->frameDue();
            return script.outputDue(t) || sceneShotDue;
        };
    else if (sceneShots)
        loop.shouldDraw = [&](double) {
            sceneShots->frameDue();
            return true;
        };
    loop.drawFinalFrame = !o.screenshot.empty() && o.screenshotAtPlayTime < 0;
    loop.afterFrame = [&](double t) {
        script.applyOutput(t, *backend);
        if (sceneShots && !sceneShots->saveDue(*backend)) status = kExitFailure;
        // Headless with neither a frame count, a play nor a quit step: stop once the script is done.
        if (o.headless && o.frames < 0 && !o.anyPlay() && !o.script.empty() && script.finished()) director->end();
        // Headless, the clock moves a frame's interval per frame, as fast as frames run (some ten
        // microseconds): while a chart is made it would run ahead of the wait a thousandfold, and a
        // script's steps would come long before the stage does. A frame then takes a millisecond
        // (not in the fixed delay before the analysis starts, which is the clock's own).
        if (o.headless && MusicLibManager::sharedInstance()->getIsAnalyzing() && !ChartLoader::isStartPending())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    };
    vexa::runMainLoop(*backend, loop);
    // A play cut short (frames run out, a script's quit, the window closed) is reported as well.
    if (report && report->playInProgress() && !report->writeQuit(stagePlayTime().value_or(0))) {
        std::fprintf(stderr, "vexatune: cannot write %s\n", o.report.c_str());
        status = kExitFailure;
    }

    if (!o.screenshot.empty()) {
        if (o.screenshotAtPlayTime >= 0) {
            for (const vexa::ScriptStep& s : script.steps())
                if (s.clock == vexa::ScriptStep::Clock::kPlay && s.path == o.screenshot && !s.done && status == 0) {
                    std::fprintf(stderr, "vexatune: the play did not reach %g s; no screenshot\n", o.screenshotAtPlayTime);
                    status = kExitFailure;
                }
        } else if (status == 0 && !backend->saveScreenshot(o.screenshot)) {
            std::fprintf(stderr, "vexatune: cannot write %s\n", o.screenshot.c_str());
            status = kExitFailure;
        }
    }
    setStagePlayListener(nullptr);
    PauseLayer::setRestartAction(nullptr);
    PauseLayer::setSelectMusicAction(nullptr);
    UserDataManager::setTitleSceneFactory(nullptr);
    director->setApplicationDelegate(nullptr);
    NativeDialogPresenter::setCurrent(nullptr);
    directPlay.reset();
    if (library) {
        MusicLibrary::setCurrent(nullptr);
        library.reset();  // stops a scan still running
    }
    if (host) {
        host->waitForDecode();
        HostActivity::setCurrent(nullptr);
    }
    backend->shutdown();
    return status;
}
