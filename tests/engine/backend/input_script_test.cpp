// Scripts of timed input: what they accept, what they reject (with the line), and when steps apply.
#include <string>
#include <vector>

#include "engine/backend/headless/headless_backend.h"
#include "engine/backend/input_script.h"
#include "engine/input/event_listener.h"
#include "engine/support/engine_fixture.h"

namespace vexa {
namespace {

using testing::EngineTest;

TEST(InputScriptParse, RejectsBadLinesNamingTheLine) {
    struct Case { const char* text; const char* error; } cases[] = {
        {"{\"t\":1,\"quit\":true}\nnot json", "line 2: not a JSON object"},
        {"{\"quit\":true}", "line 1: \"t\" must be a number of seconds, 0 or more"},
        {"{\"t\":-1,\"quit\":true}", "line 1: \"t\" must be a number of seconds, 0 or more"},
        {"{\"t\":1,\"touch\":\"tapped\",\"x\":1,\"y\":2}", "line 1: \"touch\" must be \"began\", \"moved\", \"ended\" or \"cancelled\""},
        {"{\"t\":1,\"touch\":\"began\",\"x\":1}", "line 1: a touch needs numbers \"x\" and \"y\""},
        {"\n# comment\n{\"t\":1,\"key\":\"warp\"}", "line 3: unknown key"},
        {"{\"t\":1}", "line 1: a step needs exactly one of touch, key, screenshot, dump, quit"},
        {"{\"t\":1,\"quit\":true,\"dump\":\"a.json\"}", "line 1: a step needs exactly one of touch, key, screenshot, dump, quit"},
        {"{\"t\":1,\"screenshot\":\"\"}", "line 1: \"screenshot\" must name a file"},
    };
    for (const auto& c : cases) {
        InputScript s;
        std::string error;
        EXPECT_FALSE(s.parse(c.text, error)) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
        EXPECT_TRUE(s.steps().empty());
    }
}

class InputScriptRun : public EngineTest {};

TEST_F(InputScriptRun, StepsApplyOnTheFirstFrameThatReachesTheirTime) {
    InputScript script;
    std::string error;
    ASSERT_TRUE(script.parse("{\"t\":0.5,\"touch\":\"began\",\"id\":2,\"x\":80,\"y\":300}\n"
                             "{\"t\":0.6,\"touch\":\"ended\",\"id\":2,\"x\":90,\"y\":310}\n"
                             "{\"t\":0.2,\"key\":\"back\"}\n"
                             "{\"t\":0.7,\"dump\":\"" + dir.path() + "/tree.json\"}\n"
                             "{\"t\":0.7,\"quit\":true}\n",
                             error))
        << error;
    std::vector<std::string> seen;
    auto touches = EventListenerTouchAllAtOnce::create();
    touches->onTouchesBegan = [&](const std::vector<Touch*>& ts, Event*) {
        seen.push_back("began " + std::to_string(ts[0]->id) + " at " + std::to_string(int(ts[0]->location.x)));
    };
    touches->onTouchesEnded = [&](const std::vector<Touch*>& ts, Event*) { seen.push_back("ended " + std::to_string(ts[0]->id)); };
    dispatcher()->addEventListenerWithSceneGraphPriority(touches.get(), scene.get());
    auto keys = EventListenerKeyboard::create();
    keys->onKeyReleased = [&](KeyCode k, Event*) { if (k == KeyCode::kBack) seen.push_back("back"); };
    dispatcher()->addEventListenerWithSceneGraphPriority(keys.get(), scene.get());

    HeadlessBackend backend;
    for (double t = 0; t < 0.55; t += 0.1) script.applyInput(t);
    EXPECT_EQ(seen, (std::vector<std::string>{"back", "began 2 at 80"}));
    script.applyInput(0.6);
    script.applyOutput(0.6, backend);
    EXPECT_FALSE(Director::getInstance()->isEnding());
    script.applyOutput(0.7, backend);
    EXPECT_TRUE(Director::getInstance()->isEnding());
    EXPECT_TRUE(script.finished());
    EXPECT_EQ(seen.back(), "ended 2");
    EXPECT_NE(FileUtils::getInstance()->getStringFromFile(dir.path() + "/tree.json").find("\"type\":\"Scene\""), std::string::npos);
}

}  // namespace
}  // namespace vexa
