// The Vexatune program: starts the engine in a window (or headless), runs the first scene, and can
// be driven by a script of timed input for tests and demos.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "engine/backend/headless/headless_backend.h"
#include "engine/backend/input_script.h"
#include "engine/backend/main_loop.h"
#include "engine/backend/sdl/sdl_backend.h"
#include "engine/core/file_utils.h"
#include "engine/scene/director.h"
#include "showcase_scene.h"

namespace {

constexpr const char* kUsage =
    "usage: vexatune [options]\n"
    "  --headless          no window and no sound; frames on a manual 60 fps clock\n"
    "  --frames N          run N frames, then quit\n"
    "  --screenshot FILE   write the last frame as a PNG\n"
    "  --data-dir DIR      the writable directory (settings, caches)\n"
    "  --resources DIR     where images, sounds, fonts and scores are read from\n"
    "  --script FILE       drive the program from timed JSON-lines steps, each applied on the first\n"
    "                      frame whose time reaches its \"t\" (seconds):\n"
    "                        {\"t\":1.5,\"touch\":\"began\",\"id\":0,\"x\":80,\"y\":300}  (moved, ended, cancelled)\n"
    "                        {\"t\":2,\"key\":\"back\"}  {\"t\":3,\"screenshot\":\"a.png\"}\n"
    "                        {\"t\":3,\"dump\":\"a.json\"}  {\"t\":9,\"quit\":true}\n"
    "  --help              this text\n";

struct Options {
    bool headless = false;
    long long frames = -1;
    std::string screenshot, dataDir, resources = VEXATUNE_RESOURCE_DIR, script;
};

bool parseArgs(int argc, char** argv, Options& o, std::string& error) {
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto value = [&](std::string& out) {
            if (i + 1 >= argc) { error = a + " needs a value"; return false; }
            out = argv[++i];
            return true;
        };
        if (a == "--help" || a == "-h") { std::fputs(kUsage, stdout); std::exit(0); }
        else if (a == "--headless") o.headless = true;
        else if (a == "--frames") {
            std::string n;
            if (!value(n)) return false;
            char* end = nullptr;
            o.frames = std::strtoll(n.c_str(), &end, 10);
            if (n.empty() || *end || o.frames < 0) { error = "--frames needs a whole number, 0 or more"; return false; }
        }
        else if (a == "--screenshot") { if (!value(o.screenshot)) return false; }
        else if (a == "--data-dir") { if (!value(o.dataDir)) return false; }
        else if (a == "--resources") { if (!value(o.resources)) return false; }
        else if (a == "--script") { if (!value(o.script)) return false; }
        else { error = "unknown option " + a; return false; }
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    std::string error;
    if (!parseArgs(argc, argv, o, error)) {
        std::fprintf(stderr, "vexatune: %s\n%s", error.c_str(), kUsage);
        return 2;
    }
    vexa::FileUtils* files = vexa::FileUtils::getInstance();
    std::string resources = o.resources;
    if (!resources.empty() && resources.back() != '/') resources += '/';
    files->setSearchPaths({resources});
    if (!o.dataDir.empty()) files->setWritablePath(o.dataDir);

    vexa::InputScript script;
    if (!o.script.empty()) {
        const std::string text = files->getStringFromFile(o.script);
        if (text.empty() && !files->isFileExist(o.script)) {
            std::fprintf(stderr, "vexatune: cannot read script %s\n", o.script.c_str());
            return 2;
        }
        if (!script.parse(text, error)) {
            std::fprintf(stderr, "vexatune: script %s: %s\n", o.script.c_str(), error.c_str());
            return 2;
        }
    }

    vexa::Director* director = vexa::Director::getInstance();
    director->setDesignResolutionSize(640, 1136);
    director->setAnimationInterval(1.0 / 60.0);
    director->setApplicationVersion(VEXATUNE_VERSION);

    std::unique_ptr<vexa::Backend> backend;
    if (o.headless) backend = std::make_unique<vexa::HeadlessBackend>();
    else backend = std::make_unique<vexa::SdlBackend>();
    vexa::BackendConfig config;
    config.manualClock = true;
    if (!backend->init(config)) {
        std::fprintf(stderr, "vexatune: the %s backend did not start\n", backend->getName());
        return 1;
    }
    director->setBackend(backend.get());
    director->runWithScene(vexatune::ShowcaseScene::create());

    vexa::MainLoopOptions loop;
    loop.maxFrames = o.frames;
    if (!o.script.empty()) {
        loop.beforeFrame = [&](double t) { script.applyInput(t); };
        loop.afterFrame = [&](double t) {
            script.applyOutput(t, *backend);
            // Headless with neither a frame count nor a quit step: stop once the script is done.
            if (o.headless && o.frames < 0 && script.finished()) director->end();
        };
    }
    vexa::runMainLoop(*backend, loop);

    int status = 0;
    if (!o.screenshot.empty() && !backend->saveScreenshot(o.screenshot)) {
        std::fprintf(stderr, "vexatune: cannot write %s\n", o.screenshot.c_str());
        status = 1;
    }
    backend->shutdown();
    return status;
}
