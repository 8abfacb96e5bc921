// The driver's command core in a small world of its own: taps, drags and pointer
// events go through the event system, reads report what is on screen, and bad
// commands answer with errors while the session goes on.

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "common/TempDir.h"
#include "driver/DriveToken.h"
#include "driver/Driver.h"
#include "driver/LineBuffer.h"
#include "engine/Application.h"
#include "engine/Button.h"
#include "engine/Camera.h"
#include "engine/Canvas.h"
#include "engine/EventSystem.h"
#include "engine/Image.h"
#include "engine/Overlay.h"
#include "engine/Physics.h"
#include "engine/RectTransform.h"
#include "engine/ScreenCapture.h"
#include "engine/ScrollRectLayout.h"
#include "engine/Text.h"
#include "engine/World.h"

using namespace engine;
using json = nlohmann::ordered_json;

namespace {

/// Records the pointer events its object receives as "<name>:<event>".
class Recorder : public ComponentOf<Recorder, Behaviour>,
                 public IPointerDownHandler,
                 public IPointerUpHandler,
                 public IPointerEnterHandler {
public:
    static constexpr const char* kTypeName = "Recorder";
    // Borrowed from the fixture, and used by the handlers without a check, so it must be set
    // before the first pointer event. Board does that as it adds the component.
    std::vector<std::string>* log = nullptr;
    void OnPointerDown(PointerEventData&) override { log->push_back(name() + ":down"); }
    void OnPointerUp(PointerEventData&) override { log->push_back(name() + ":up"); }
    void OnPointerEnter(PointerEventData&) override { log->push_back(name() + ":enter"); }
};

// A canvas of known geometry with a driver beside it. Tests send commands through Send or
// SendLine, then compare the reply with what the objects themselves noticed, kept in clicks and
// log.
class DriverTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Widget turns pixels into canvas positions with 540, 1170 and 2340, which are right for
        // this size only.
        Screen::SetSize(1080, 2340);
        canvas = GameObject::CreateUI("Canvas");
        canvas->AddComponent<CanvasScaler>();
        canvas->AddComponent<Canvas>();
        // Centres in top-left pixels: Play (540, 1940), Covered under Cover (540, 1140).
        play = Button_("Play", {540, 1940}, {300, 100});
        Label(play, "Label", "Play");
        // Created before Cover and at the same centre. Cover is the later sibling and larger on
        // every side, so it lies on top and takes the taps aimed here.
        covered = Button_("Covered", {540, 1140}, {300, 100});
        Widget("Cover", {540, 1140}, {400, 200});
        GameObject* bar = Widget("Bar", {540, 240}, {600, 40});
        bar->GetComponent<Image>()->type = Image::Type::Filled;
        // A quarter is exact in binary, so the fill can be compared for equality after its way
        // through JSON.
        bar->GetComponent<Image>()->SetFillAmount(0.25f);
        Label(bar, "Title", "Level 3");
        // An inactive label under an active button, for the lookups and lists that must tell the
        // two apart.
        Label(play, "Gone", "hidden")->SetActive(false);
    }

    // Takes the centre in pixels from the top left and turns it into an offset from the middle of
    // the canvas, with y upwards. Play at (540, 1940) becomes (0, -770): 540 - 540, and 2340 -
    // 1940 - 1170. With a parent given, the centre is not used.
    GameObject* Widget(const char* name, Vector2 topLeftCentre, Vector2 size, GameObject* parent = nullptr) {
        GameObject* go = GameObject::CreateUI(name);
        go->transform()->SetParent((parent ? parent : canvas)->transform(), false);
        auto* rt = static_cast<RectTransform*>(go->transform());
        if (!parent) rt->SetAnchoredPosition({topLeftCentre.x - 540, (2340 - topLeftCentre.y) - 1170});
        rt->SetSizeDelta(size);
        go->AddComponent<Image>();
        return go;
    }
    // The listener keeps its own copy of the name and adds it to clicks, so a test sees both which
    // button was clicked and how often.
    GameObject* Button_(const char* name, Vector2 centre, Vector2 size) {
        GameObject* go = Widget(name, centre, size);
        go->AddComponent<Button>()->onClick().AddListener(
            [this, n = std::string(name)] { clicks.push_back(n); });
        return go;
    }
    // Every label is 200 by 50 and is left at its default position in the parent; the row heights
    // in the scroll test rest on this size.
    GameObject* Label(GameObject* parent, const char* name, const char* text) {
        GameObject* go = GameObject::CreateUI(name);
        go->transform()->SetParent(parent->transform(), false);
        static_cast<RectTransform*>(go->transform())->SetSizeDelta({200, 50});
        go->AddComponent<Text>()->SetText(text);
        return go;
    }
    /// A board of three cells seen from above by a camera with a raycaster.
    void Board() {
        GameObject* cam = GameObject::Create("SceneCamera");
        cam->transform()->SetPosition({0, 0, -10});
        auto* camera = cam->AddComponent<Camera>();
        camera->orthographic = true;
        // Taking this as half the view height, 1080 by 2340 shows about 10 * 1080 / 2340 = 4.6
        // units to each side. The outer cells reach to 4, so the whole board is on screen.
        camera->orthographicSize = 10;
        cam->AddComponent<PhysicsRaycaster>();
        GameObject* scene = GameObject::Create("Scene");
        // The names make up the path Scene/MonsterPlatform/c0, which the drag test expects in its
        // reply.
        GameObject* board = GameObject::Create("MonsterPlatform");
        board->transform()->SetParent(scene->transform());
        for (int i = 0; i < 3; ++i) {
            GameObject* cell = GameObject::Create("c" + std::to_string(i));
            cell->transform()->SetParent(board->transform());
            // Puts the centres at x = -3, 0 and 3. The boxes are 2 wide, which leaves a gap of 1
            // between neighbours, so a pointer moving across enters them one after the other.
            cell->transform()->SetPosition({-3.0f + 3.0f * i, 0, 0});
            cell->AddComponent<BoxCollider>()->size = {2, 2, 2};
            cell->AddComponent<Recorder>()->log = &log;
        }
    }

    /// Sends one command and runs frames until it answers.
    json Send(const json& command) {
        // A command that needs no frame has answered by now and the loop does not run. Otherwise
        // each round steps the world first and then tells the driver, which counts on a finished
        // frame. The guard ends a command that never completes, and the caller then gets a null
        // value.
        driver.Submit(command);
        for (int guard = 0; driver.Busy() && guard < 100000; ++guard) {
            world.Step();
            driver.AfterFrame();
        }
        auto reply = driver.TakeReply();
        return reply ? *reply : json();
    }
    json SendLine(const std::string& line) {
        // For raw text, and for lines that must be answered on the spot: no frame is run, and a
        // driver still busy afterwards is a failure.
        driver.SubmitLine(line);
        EXPECT_FALSE(driver.Busy()) << line;
        auto reply = driver.TakeReply();
        return reply ? *reply : json();
    }

    // Declared first, so it is built before the driver and the objects of SetUp, and destroyed
    // after the driver.
    World world;
    driver::Driver driver;
    GameObject* canvas = nullptr;
    GameObject* play = nullptr;
    GameObject* covered = nullptr;
    std::vector<std::string> clicks, log;
};

} // namespace

// Sends the same tap twice, by name and by position, and expects one click for each.
TEST_F(DriverTest, TapByNameClicksTheButtonThroughTheEventSystem) {
    int before = world.clock().frameCount;
    json reply = Send({{"cmd", "tap"}, {"name", "Play"}, {"id", 4}});
    ASSERT_TRUE(reply["ok"]) << reply.dump();
    EXPECT_EQ(reply["hit"], "Canvas/Play") << "the label under the finger passes the press to its button";
    EXPECT_EQ(reply["target"], "Canvas/Play");
    // The point is the button's centre in pixels from the top left, the same numbers SetUp was
    // given.
    EXPECT_EQ(reply["point"], json::array({540.0, 1940.0}));
    // The id of a command comes back in its reply, so a client can match the two.
    EXPECT_EQ(reply["id"], 4);
    EXPECT_EQ(reply["frame"], before + 2) << "press in one frame, release in the next";
    EXPECT_EQ(clicks, std::vector<std::string>{"Play"});

    reply = Send({{"cmd", "tap"}, {"x", 540}, {"y", 1940}});
    EXPECT_EQ(reply["hit"], "Canvas/Play");
    EXPECT_EQ(clicks.size(), 2u);
}

TEST_F(DriverTest, ATapOnAnOverlayButtonPressesItAndHitsNoObject) {
    // A tap without the overlay first, so the count of one click at the end is known to come from
    // here.
    ASSERT_EQ(Send({{"cmd", "tap"}, {"name", "Play"}})["hit"], "Canvas/Play");
    int pressed = 0;
    OverlayItem item;
    item.kind = "signIn";
    item.rect = {0, 1000, 1080, 400};
    // The button spans x 100 to 400 and y 1100 to 1240, so its centre is (250, 1170). That y is
    // counted from the bottom and the command's from the top; at half the screen height both are
    // 1170.
    item.buttons.push_back({"guest", "guest", {100, 1100, 300, 140}, [&] { ++pressed; }});
    Overlay::Current().Show(std::move(item));
    json reply = Send({{"cmd", "tap"}, {"x", 250}, {"y", 2340 - 1170}});
    ASSERT_TRUE(reply["ok"]) << reply.dump();
    // An overlay button is no scene object, so the tap succeeds while hit stays null.
    EXPECT_TRUE(reply["hit"].is_null()) << reply.dump();
    EXPECT_EQ(pressed, 1);
    EXPECT_EQ(clicks.size(), 1u) << "nothing under the overlay was clicked";
}

// Being covered is no error for a tap: the reply is ok, and only hit tells that something else
// received it.
TEST_F(DriverTest, ACoveredButtonDoesNotGetTheTap) {
    json reply = Send({{"cmd", "tap"}, {"name", "Covered"}});
    ASSERT_TRUE(reply["ok"]) << reply.dump();
    EXPECT_EQ(reply["hit"], "Canvas/Cover");
    EXPECT_TRUE(clicks.empty());

    covered->GetComponent<Button>()->interactable = false;
    // The flag is read from the button itself; being covered plays no part in it.
    EXPECT_EQ(Send({{"cmd", "find"}, {"name", "Covered"}})["interactable"], false);
}

TEST_F(DriverTest, FindReportsWhereAnObjectIsAndWhatItShows) {
    json play = Send({{"cmd", "find"}, {"name", "Play"}});
    // Compared as text, so the order of the keys counts as well; the ordered JSON type keeps it.
    // The rectangle starts at the top left corner: 540 - 150 = 390 and 1940 - 50 = 1890.
    EXPECT_EQ(play.dump(),
              R"({"ok":true,"path":"Canvas/Play","active":true,"rect":[390.0,1890.0,300.0,100.0],)"
              R"("interactable":true})");
    EXPECT_EQ(Send({{"cmd", "find"}, {"name", "Title"}})["text"], "Level 3");
    EXPECT_EQ(Send({{"cmd", "find"}, {"name", "Bar"}})["fill"], 0.25);

    // A path finds inactive objects too; a name finds active ones only.
    json gone = Send({{"cmd", "find"}, {"path", "Canvas/Play/Gone"}});
    EXPECT_EQ(gone["active"], false);
    EXPECT_EQ(gone["text"], "hidden");
    EXPECT_FALSE(Send({{"cmd", "find"}, {"name", "Gone"}})["ok"]);
}

TEST_F(DriverTest, TextsListsWhatIsVisibleTopToBottom) {
    json reply = Send({{"cmd", "texts"}});
    // Three labels exist, but the inactive one does not count as visible.
    ASSERT_EQ(reply["texts"].size(), 2u) << reply.dump();
    // The title at height 240 comes before Play at 1940, although SetUp made Play's label first.
    EXPECT_EQ(reply["texts"][0]["path"], "Canvas/Bar/Title");
    EXPECT_EQ(reply["texts"][1]["text"], "Play");

    play->transform()->SetLocalScale({0, 0, 0}); // a popped-in bubble at scale 0 is not seen
    // The scale of the button applies to its label too, so only the title remains.
    EXPECT_EQ(Send({{"cmd", "texts"}})["texts"].size(), 1u);
}

TEST_F(DriverTest, AScrollViewShowsOnlyWhatItsMaskLetsThrough) {
    // A list 200 pixels high; its content runs below it, past the mask's edge.
    GameObject* list = Widget("List", {540, 700}, {400, 200});
    // The list is centred at 700 and 200 high, so the mask lets through the pixels from 600 to
    // 800.
    list->AddComponent<RectMask2D>();
    auto row = [&](const char* name, float y) {
        GameObject* go = Label(list, name, name);
        static_cast<RectTransform*>(go->transform())->SetAnchoredPosition({0, y});
        return go;
    };
    // Rows are 50 high, and a negative offset goes down the screen. This one is centred at 700 and
    // fully visible, the next at 800 lies half outside, and the last at 1000 is beyond the edge.
    row("Shown", 0);
    row("HalfShown", -100);
    row("ScrolledAway", -300);
    std::vector<std::string> seen;
    const json texts = Send({{"cmd", "texts"}});
    for (const auto& t : texts["texts"])
        seen.push_back(t["text"]);
    EXPECT_EQ(seen, (std::vector<std::string>{"Level 3", "Shown", "HalfShown", "Play"}));

    json hidden = Send({{"cmd", "tap"}, {"name", "ScrolledAway"}});
    // Unlike a tap on a covered button, this one is refused: no part of the row is on view to aim
    // at.
    EXPECT_EQ(hidden["ok"], false);
    EXPECT_NE(hidden["error"].get<std::string>().find("scrolled out of sight"), std::string::npos) << hidden;
    json half = Send({{"cmd", "tap"}, {"name", "HalfShown"}});
    // The row spans 775 to 825 and the mask ends at 800. The visible part is 775 to 800, with its
    // middle at 787.5.
    EXPECT_EQ(half["point"], json::array({540.0, 787.5})) << "the finger aims at the part inside the mask";
}

TEST_F(DriverTest, AButtonScaledToNothingTakesNoTap) {
    // Hidden by scale, as a start button is while a battle runs: a tap where it stood
    // and anywhere else reaches what lies there, or nothing.
    play->transform()->SetLocalScale({0, 0, 0});
    // The first point is the old centre of the button, the second a place where nothing ever was.
    for (Vector2 p : {Vector2{540, 1940}, Vector2{100, 2200}}) {
        json reply = Send({{"cmd", "tap"}, {"x", p.x}, {"y", p.y}});
        // Touching nothing still counts as a successful tap, with a null hit.
        ASSERT_EQ(reply["ok"], true) << reply;
        EXPECT_TRUE(reply["hit"].is_null()) << reply;
    }
    EXPECT_TRUE(clicks.empty());
}

TEST_F(DriverTest, BadCommandsAnswerWithAnErrorAndTheSessionGoesOn) {
    // The drag rows need a board. With its three cells the valid numbers are 0 to 2, so 3 and -1
    // test both ends of the range.
    Board();
    struct Case {
        const char* line;
        const char* error;
    } cases[] = {
        {"not json", "bad JSON"},
        {"[1,2]", "a command is a JSON object"},
        {R"({"frames":3})", "needs a \"cmd\""},
        {R"({"cmd":"fly"})", "unknown command 'fly'"},
        {R"({"cmd":"step","frames":-1})", "whole number of frames"},
        {R"({"cmd":"step","frames":"ten"})", "whole number of frames"},
        {R"({"cmd":"find","name":"NoSuchThing"})", "no active object named \"NoSuchThing\""},
        {R"({"cmd":"find","path":"Canvas/Nope"})", "no object at path"},
        {R"({"cmd":"tap","name":"NoSuchThing"})", "no active object named"},
        {R"({"cmd":"tap","x":5000,"y":10})", "off the 1080x2340 screen"},
        {R"({"cmd":"tap"})", "needs numbers"},
        {R"({"cmd":"drag","from":0,"to":3})", "cell 3 is out of range (the board has 3 cells)"},
        {R"({"cmd":"drag","from":-1,"to":1})", "cell -1 is out of range"},
        {R"({"cmd":"drag","from":"a","to":1})", "needs a cell number"},
        {R"({"cmd":"pointer","action":"wiggle","x":1,"y":1})", "unknown pointer action"},
        {R"({"cmd":"until","panel":"NoPanel"})", "unknown panel"},
        {R"({"cmd":"until","gameState":"Dancing"})", "unknown game state"},
        {R"({"cmd":"until"})", "needs a \"panel\" or a \"gameState\""},
        {R"({"cmd":"screenshot"})", "needs a \"file\""},
        {R"({"cmd":"find","name":7})", "must be a text"},
    };
    for (const Case& c : cases) {
        // SendLine also checks that no refused line leaves the driver busy, which would block the
        // row after it.
        json reply = SendLine(c.line);
        EXPECT_EQ(reply["ok"], false) << c.line;
        ASSERT_TRUE(reply["error"].is_string()) << c.line;
        EXPECT_NE(reply["error"].get<std::string>().find(c.error), std::string::npos)
            << c.line << " -> " << reply["error"];
    }
    EXPECT_TRUE(driver.TakeReply() == std::nullopt) << "each reply is handed out once";
    EXPECT_EQ(Send({{"cmd", "state"}})["ok"], true);
    EXPECT_EQ(Send({{"cmd", "tap"}, {"name", "Play"}})["ok"], true);
    // Only the valid tap clicked: none of the refused taps in the table reached a button.
    EXPECT_EQ(clicks.size(), 1u);
}

// Lines built to exhaust the stack or to blow up the replies. The driver must refuse them early
// and quote at most a short piece of the value.
TEST_F(DriverTest, HostileLinesAreRefusedWithoutWalkingOrEchoingThem) {
    // Writes depth opening brackets and as many closing ones between head and tail. The command
    // object itself is a level too: depth 31 makes 32 levels and passes, while depth 33 makes 34
    // and is refused.
    auto nested = [](const std::string& head, int depth, const std::string& tail) {
        return head + std::string(depth, '[') + std::string(depth, ']') + tail;
    };
    const std::string longName(100000, 'n');
    struct Case {
        // An owned string, unlike in the table above, because these lines are put together at run
        // time.
        std::string line;
        const char* error; // empty: the line is a good command
    } cases[] = {
        // Deep enough to overflow a recursive copy or text of the value.
        {nested(R"({"cmd":"state","id":)", 60000, "}"), "nested too deep (more than 32 levels"},
        {nested(R"({"cmd":"until","panel":)", 60000, "}"), "nested too deep"},
        {nested(R"({"cmd":"until","gameState":)", 33, "}"), "nested too deep"},
        {nested(R"({"cmd":"state","id":)", 31, "}"), ""},
        {R"({"cmd":"until","panel":[1,2,3]})", "unknown panel (an array)"},
        {R"({"cmd":"until","gameState":{"a":1}})", "unknown game state (an object)"},
        // Brackets inside a text are no nesting.
        {R"({"cmd":"find","name":")" + std::string(40, '[') + R"("})", "no active object named \"[[["},
        {R"({"cmd":")" + longName + R"("})", "unknown command 'nnnn"},
        {R"({"cmd":"find","name":")" + longName + R"("})", "nnn...\""},
        {R"({"cmd":"pointer","action":")" + longName + R"(","x":1,"y":1})", "unknown pointer action 'nnn"},
    };
    for (const Case& c : cases) {
        json reply = SendLine(c.line);
        // Cut short so that a failure does not print a line of 100000 characters.
        const std::string what = c.line.substr(0, 60);
        if (!*c.error) {
            EXPECT_EQ(reply["ok"], true) << what << " -> " << reply.dump().substr(0, 200);
            continue;
        }
        EXPECT_EQ(reply["ok"], false) << what;
        ASSERT_TRUE(reply["error"].is_string()) << what;
        const std::string error = reply["error"];
        EXPECT_NE(error.find(c.error), std::string::npos) << what << " -> " << error.substr(0, 200);
        // Holds for the long names too: 100000 characters come in and fewer than 200 go out.
        EXPECT_LT(error.size(), 200u) << what << ": values are quoted cut short";
    }
    EXPECT_EQ(Send({{"cmd", "step"}, {"frames", 1}})["ok"], true) << "the session went on";
}

TEST_F(DriverTest, StepAndUntilCountFrames) {
    int start = world.clock().frameCount;
    json reply = Send({{"cmd", "step"}, {"frames", 5}});
    EXPECT_EQ(reply["frame"], start + 5);
    // The clock moves by a fixed 1/60 second per frame, so five frames give about 0.0833 seconds,
    // however long they really took.
    EXPECT_NEAR(reply["time"].get<double>(), 5 / 60.0, 1e-4);
    // A step of zero frames is valid and answers with the unchanged count.
    EXPECT_EQ(Send({{"cmd", "step"}, {"frames", 0}})["frame"], start + 5);

    // No battle exists in this small world, so the game state is None from the start.
    json now = Send({{"cmd", "until"}, {"gameState", "None"}});
    EXPECT_EQ(now["ok"], true);
    EXPECT_EQ(now["frames"], 0) << "a condition that holds needs no frame";

    json late = Send({{"cmd", "until"}, {"panel", "GamePanel"}, {"max_frames", 3}});
    EXPECT_EQ(late["ok"], false);
    EXPECT_EQ(late["error"], "no panel GamePanel open after 3 frames");
    // The five frames stepped before and the three spent waiting: a wait that fails has still
    // moved the clock.
    EXPECT_EQ(late["frame"], start + 8);
}

TEST_F(DriverTest, ACommandWhileAnotherRunsIsRefusedWithItsOwnId) {
    // Submitted directly and not through Send, which would run the frames until the answer was
    // there.
    driver.Submit({{"cmd", "step"}, {"frames", 2}, {"id", "a"}});
    ASSERT_TRUE(driver.Busy());
    driver.Submit({{"cmd", "state"}, {"id", "b"}});
    // The refusal is ready at once, while the first command is still waiting for its frames.
    auto busy = driver.TakeReply();
    ASSERT_TRUE(busy);
    EXPECT_EQ((*busy)["ok"], false);
    EXPECT_EQ((*busy)["id"], "b");
    world.Step();
    driver.AfterFrame();
    world.Step();
    driver.AfterFrame();
    auto done = driver.TakeReply();
    // The refusal neither replaced this reply nor cut the step short: two frames later it arrives
    // under its own id.
    ASSERT_TRUE(done);
    EXPECT_EQ((*done)["ok"], true);
    EXPECT_EQ((*done)["id"], "a");
}

TEST_F(DriverTest, PointerCommandsArePressMoveAndRelease) {
    json down = Send({{"cmd", "pointer"}, {"action", "down"}, {"x", 540}, {"y", 1940}});
    EXPECT_EQ(down["hit"], "Canvas/Play");
    // The press outlasts its command; the button stays held until a later command lets go.
    EXPECT_TRUE(EventSystem::Current().IsPrimaryButtonHeld());
    // A click needs the release as well, so nothing is recorded yet.
    EXPECT_TRUE(clicks.empty());
    Send({{"cmd", "pointer"}, {"action", "up"}, {"x", 540}, {"y", 1940}});
    EXPECT_FALSE(EventSystem::Current().IsPrimaryButtonHeld());
    EXPECT_EQ(clicks, std::vector<std::string>{"Play"});

    // Pressed on Play, released over the cover: no click, as for a finger.
    Send({{"cmd", "pointer"}, {"action", "down"}, {"x", 540}, {"y", 1940}});
    Send({{"cmd", "pointer"}, {"action", "move"}, {"x", 540}, {"y", 1140}});
    Send({{"cmd", "pointer"}, {"action", "up"}, {"x", 540}, {"y", 1140}});
    // Still the one click from before: the press began on Play, but the release was not over it.
    EXPECT_EQ(clicks.size(), 1u);
}

TEST_F(DriverTest, DragPressesACellMovesAcrossFramesAndReleasesOverTheOther) {
    Board();
    // The middle cell appears at the screen centre, (540, 1170), which Cover overlaps from 1040 to
    // 1240. With the canvas active, the UI could take pointer events meant for the cells.
    canvas->SetActive(false);
    int start = world.clock().frameCount;
    json reply = Send({{"cmd", "drag"}, {"from", 0}, {"to", 2}});
    ASSERT_TRUE(reply["ok"]) << reply.dump();
    EXPECT_EQ(reply["hit"], "Scene/MonsterPlatform/c0");
    // The two frames beyond the moves are the press and the release.
    EXPECT_EQ(reply["frame"], start + driver::Driver::kDragMoveFrames + 2);
    EXPECT_EQ(log, (std::vector<std::string>{"c0:enter", "c0:down", "c1:enter", "c2:enter", "c0:up"}))
        << "the press and its release belong to the first cell; the others are entered on the way";
}

// The driver cannot draw by itself. Until a hook is installed, as in a headless run, the command
// is refused.
TEST_F(DriverTest, ScreenshotGoesThroughTheInstalledHookOnly) {
    json headless = Send({{"cmd", "screenshot"}, {"file", "shot.png"}});
    EXPECT_EQ(headless["ok"], false);
    EXPECT_NE(headless["error"].get<std::string>().find("front end"), std::string::npos);

    std::string written;
    // The hook only notes the name and reports success, so no picture is written. It holds written
    // by reference, which must therefore live as long as the hook may be called.
    ScreenCapture::Current().Install([&](const std::string& file, std::string&) {
        written = file;
        return true;
    });
    EXPECT_EQ(Send({{"cmd", "screenshot"}, {"file", "shot.png"}})["ok"], true);
    EXPECT_EQ(written, "shot.png");
    // The user who started the game names any path.
    EXPECT_EQ(Send({{"cmd", "screenshot"}, {"file", "/tmp/sub/shot.png"}})["ok"], true);
    EXPECT_EQ(written, "/tmp/sub/shot.png");
}

TEST_F(DriverTest, AConfinedScreenshotIsAPlainPngNameInItsFolder) {
    testing_support::TempDir dir;
    std::string written;
    ScreenCapture::Current().Install([&](const std::string& file, std::string&) {
        written = file;
        return true;
    });
    // From here on a name is no longer taken as a path: it must be a plain file name, and the hook
    // gets it joined to this folder.
    driver.ConfineScreenshots(dir.str());
    dir.Write("victim.png", "");
    // A plain name that passes every spelling rule but is a link to another file. It is refused
    // although its target lies in the same folder.
    ASSERT_EQ(::symlink((dir.str() + "/victim.png").c_str(), (dir.str() + "/link.png").c_str()), 0);
    // A directory with a picture's name, which has to be refused as well.
    ASSERT_EQ(::mkdir((dir.str() + "/folder.png").c_str(), 0700), 0);
    struct Case {
        // Allowed are a name with a space and the ending in capitals. Refused are path parts, a
        // leading dot, other endings and a line break inside the name.
        const char* file;
        bool ok;
    } cases[] = {
        {"shot.png", true},       {"Shot 2.PNG", true},       {"../shot.png", false},
        {"/tmp/shot.png", false}, {"sub/shot.png", false},    {".hidden.png", false},
        {".png", false},          {"shot.txt", false},        {"PlayerPrefs.sqlite", false},
        {"drive.token", false},   {"line\nbreak.png", false}, {"link.png", false},
        {"folder.png", false},
    };
    for (const Case& c : cases) {
        // Emptied for each row, so a name left by the row before cannot hide that the hook was
        // called or not called.
        written.clear();
        json reply = Send({{"cmd", "screenshot"}, {"file", c.file}});
        EXPECT_EQ(reply["ok"], c.ok) << c.file << " -> " << reply;
        // For a refused name this stays empty, which shows that the check comes before the hook
        // and not after it.
        EXPECT_EQ(written, c.ok ? dir.str() + "/" + c.file : "") << c.file;
        if (c.ok) {
            // The reply gives the full path, because the client sent only the bare name.
            EXPECT_EQ(reply["file"], dir.str() + "/" + c.file);
        }
    }
}

TEST(DriveLinesTest, LongLinesAreDroppedWholeAndLineEndsTrimmed) {
    // The limit of 8 lets ab through, while the ten digits go over it.
    driver::LineBuffer lines(8);
    lines.Append("ab\r\n0123456789");
    auto first = lines.Next();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->text, "ab");
    auto tooLong = lines.Next();
    ASSERT_TRUE(tooLong);
    // Reported before its line end has arrived; the buffer does not wait for the rest of a line it
    // will drop anyway.
    EXPECT_TRUE(tooLong->tooLong);
    lines.Append("more of the same line\nok\n");
    auto next = lines.Next();
    ASSERT_TRUE(next) << "the rest of the long line is skipped";
    EXPECT_EQ(next->text, "ok");
    lines.Append("last");
    // Without a line end the text is not a line yet, so Next gives none; Rest hands out what is
    // left.
    EXPECT_FALSE(lines.Next());
    EXPECT_EQ(lines.Rest()->text, "last");
}

// Feeds in far more than the limit of 64 and watches how much the buffer keeps. The size held has
// to depend on the limit and the waiting lines, not on what was sent.
TEST(DriveLinesTest, WhatAStreamMakesItHoldIsBounded) {
    struct Case {
        const char* what;
        std::string chunk;
        int chunks;
        // The most that buffered() may report after an Append. Line ends can count: 64 characters
        // with theirs make 65, and ten chunks of four blank lines make 40.
        size_t heldAtMost;
        size_t lines; // lines waiting at the end, too-long reports included
    } cases[] = {
        {"a flood without line ends", std::string(4096, 'x'), 1000, 64, 1},
        {"a line exactly at the limit", std::string(64, 'x') + "\n", 1, 65, 1},
        {"blank lines", "\n\n\n\n", 10, 40, 40},
        {"a flood after a line", "ok\n" + std::string(4096, 'y'), 2, 64 + 6, 2 + 1},
    };
    // In the last row the first chunk gives ok and one too-long report. The second chunk's ok is
    // still the tail of the dropped line and vanishes with it; its flood makes a second report, so
    // three entries wait. The first row is one endless line and gives one report for all 1000
    // chunks.
    for (const Case& c : cases) {
        driver::LineBuffer lines(64);
        size_t most = 0;
        for (int i = 0; i < c.chunks; ++i) {
            lines.Append(c.chunk);
            // Measured after every chunk and not just at the end, so a peak that later shrinks is
            // caught too.
            most = std::max(most, lines.buffered());
        }
        EXPECT_LE(most, c.heldAtMost) << c.what;
        size_t n = 0;
        // Too-long reports come out of Next like ordinary lines, so they are part of the count.
        while (lines.Next())
            ++n;
        EXPECT_EQ(n, c.lines) << c.what;
        EXPECT_EQ(lines.buffered(), 0u) << c.what << ": a line in the middle of being skipped holds nothing";
    }

    // A stream that ends inside a line: the part read so far is its last line.
    driver::LineBuffer lines(64);
    lines.Append("one\ntwo");
    // Turns the unfinished two into a proper line that Next can deliver, so the reader needs no
    // special case for the end of the stream.
    lines.Finish();
    EXPECT_EQ(lines.Next()->text, "one");
    EXPECT_EQ(lines.Next()->text, "two");
    EXPECT_FALSE(lines.Next());
}

// Covers the token from its making through its comparison to its storage in a file.
TEST(DriveTokenTest, TokensAreFreshComparedWholeAndStoredForTheOwnerOnly) {
    std::string error;
    auto a = driver::NewToken(error), b = driver::NewToken(error);
    ASSERT_TRUE(a && b) << error;
    // 64 hexadecimal digits carry 32 bytes.
    EXPECT_EQ(a->size(), 64u);
    EXPECT_EQ(a->find_first_not_of("0123456789abcdef"), std::string::npos);
    EXPECT_NE(*a, *b);

    EXPECT_TRUE(driver::TokensEqual(*a, *a));
    EXPECT_FALSE(driver::TokensEqual(*a, *b));
    // The first 63 characters match, and that is not enough: the lengths must agree too.
    EXPECT_FALSE(driver::TokensEqual(*a, a->substr(0, 63)));
    EXPECT_FALSE(driver::TokensEqual("", ""));

    testing_support::TempDir dir;
    const std::string file = dir.str() + "/sub/drive.token";
    // The file is there beforehand and is then made readable for all. Permissions given at
    // creation do not change an existing file, so writing the token has to tighten them or replace
    // the file.
    dir.Write("sub/drive.token", "old");
    ::chmod(file.c_str(), 0644);
    ASSERT_TRUE(driver::WriteTokenFile(file, *a, error)) << error;
    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}
