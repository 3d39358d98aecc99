#include "engine/backend/input_script.h"

#include <rapidjson/document.h>

#include <algorithm>
#include <cctype>
#include <sstream>

#include "engine/backend/backend.h"
#include "engine/core/file_utils.h"
#include "engine/core/json_parse.h"
#include "engine/core/log.h"
#include "engine/scene/director.h"
#include "engine/scene/node_dump.h"
#include "engine/scene/scene.h"

namespace vexa {

KeyCode InputScript::keyCodeForName(const std::string& nameIn) {
    std::string name;
    for (char c : nameIn) name += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (name == "back" || name == "escape") return KeyCode::kBack;
    if (name == "menu") return KeyCode::kMenu;
    if (name == "enter" || name == "return") return KeyCode::kEnter;
    if (name == "space") return KeyCode::kSpace;
    if (name == "backspace") return KeyCode::kBackspace;
    if (name.size() == 1 && name[0] >= 'a' && name[0] <= 'z')
        return static_cast<KeyCode>(static_cast<int>(KeyCode::kA) + (name[0] - 'a'));
    if (name.size() == 1 && name[0] >= '0' && name[0] <= '9')
        return static_cast<KeyCode>(static_cast<int>(KeyCode::k0) + (name[0] - '0'));
    return KeyCode::kNone;
}

bool InputScript::parse(const std::string& text, std::string& error) {
    steps_.clear();
    std::istringstream in(text);
    std::string line;
    int number = 0;
    auto fail = [&](const std::string& why) {
        error = "line " + std::to_string(number) + ": " + why;
        steps_.clear();
        return false;
    };
    while (std::getline(in, line)) {
        ++number;
        const auto first = line.find_first_not_of(" \t\r");
        if (first == std::string::npos || line[first] == '#') continue;
        rapidjson::Document d;
        if (!parseJson(d, line) || !d.IsObject()) return fail("not a JSON object");
        if (!d.HasMember("t") || !d["t"].IsNumber() || d["t"].GetDouble() < 0)
            return fail("\"t\" must be a number of seconds, 0 or more");
        ScriptStep s;
        s.line = number;
        s.timeSec = d["t"].GetDouble();
        int actions = 0;
        if (d.HasMember("touch")) {
            ++actions;
            s.kind = ScriptStep::Kind::kTouch;
            const std::string phase = d["touch"].IsString() ? d["touch"].GetString() : "";
            if (phase == "began") s.phase = TouchPhase::kBegan;
            else if (phase == "moved") s.phase = TouchPhase::kMoved;
            else if (phase == "ended") s.phase = TouchPhase::kEnded;
            else if (phase == "cancelled") s.phase = TouchPhase::kCancelled;
            else return fail("\"touch\" must be \"began\", \"moved\", \"ended\" or \"cancelled\"");
            if (!d.HasMember("x") || !d["x"].IsNumber() || !d.HasMember("y") || !d["y"].IsNumber())
                return fail("a touch needs numbers \"x\" and \"y\"");
            s.location = {d["x"].GetFloat(), d["y"].GetFloat()};
            if (d.HasMember("id")) {
                if (!d["id"].IsInt() || d["id"].GetInt() < 0) return fail("\"id\" must be a whole number, 0 or more");
                s.touchId = d["id"].GetInt();
            }
        }
        if (d.HasMember("key")) {
            ++actions;
            s.kind = ScriptStep::Kind::kKey;
            s.key = d["key"].IsString() ? keyCodeForName(d["key"].GetString()) : KeyCode::kNone;
            if (s.key == KeyCode::kNone) return fail("unknown key");
            if (d.HasMember("phase")) {
                const std::string p = d["phase"].IsString() ? d["phase"].GetString() : "";
                if (p == "pressed") s.keyRelease = false;
                else if (p == "released") s.keyPress = false;
                else return fail("\"phase\" must be \"pressed\" or \"released\"");
            }
        }
        for (const char* k : {"screenshot", "dump"}) {
            if (!d.HasMember(k)) continue;
            ++actions;
            s.kind = std::string(k) == "screenshot" ? ScriptStep::Kind::kScreenshot : ScriptStep::Kind::kDump;
            if (!d[k].IsString() || d[k].GetStringLength() == 0) return fail(std::string("\"") + k + "\" must name a file");
            s.path = d[k].GetString();
        }
        if (d.HasMember("quit")) {
            ++actions;
            s.kind = ScriptStep::Kind::kQuit;
            if (!d["quit"].IsBool() || !d["quit"].GetBool()) return fail("\"quit\" must be true");
        }
        if (actions != 1) return fail("a step needs exactly one of touch, key, screenshot, dump, quit");
        steps_.push_back(s);
    }
    std::stable_sort(steps_.begin(), steps_.end(), [](const ScriptStep& a, const ScriptStep& b) { return a.timeSec < b.timeSec; });
    return true;
}

void InputScript::applyInput(double timeSec) {
    EventDispatcher* dispatcher = Director::getInstance()->getEventDispatcher();
    for (auto& s : steps_) {
        if (s.done || s.timeSec > timeSec + 1e-9) continue;
        if (s.kind == ScriptStep::Kind::kTouch) {
            dispatcher->dispatchTouch(s.phase, s.touchId, s.location);
            s.done = true;
        } else if (s.kind == ScriptStep::Kind::kKey) {
            if (s.keyPress) dispatcher->dispatchKey(s.key, true);
            if (s.keyRelease) dispatcher->dispatchKey(s.key, false);
            s.done = true;
        }
    }
}

void InputScript::applyOutput(double timeSec, Backend& backend) {
    for (auto& s : steps_) {
        if (s.done || s.timeSec > timeSec + 1e-9) continue;
        switch (s.kind) {
            case ScriptStep::Kind::kScreenshot:
                if (!backend.saveScreenshot(s.path)) log("script line %d: cannot write %s", s.line, s.path.c_str());
                s.done = true;
                break;
            case ScriptStep::Kind::kDump:
                if (!FileUtils::getInstance()->writeStringToFile(dumpNodeTree(Director::getInstance()->getRunningScene()) + "\n", s.path))
                    log("script line %d: cannot write %s", s.line, s.path.c_str());
                s.done = true;
                break;
            case ScriptStep::Kind::kQuit:
                Director::getInstance()->end();
                s.done = true;
                break;
            default:
                break;
        }
    }
}

bool InputScript::finished() const {
    return std::all_of(steps_.begin(), steps_.end(), [](const ScriptStep& s) { return s.done; });
}

}  // namespace vexa
