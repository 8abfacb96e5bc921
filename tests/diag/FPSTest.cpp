/*
 * Checks the FPS overlay component through the record of GUI calls that a world step paints. The
 * fixture adds one component to a world with a fixed screen and steps once, so a test begins with
 * a finished paint. Input or state changed after that shows in Calls() only once another step has
 * run. With the log closed a paint holds the rate label and then the toggle; opening it adds a
 * scroll view with two labels per captured entry. Entries arrive through Debug or, where a test
 * needs its own trace text, straight through HandleLog.
 */
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <string>
#include <vector>

#include "diag/FPS.h"
#include "engine/Application.h"
#include "engine/Debug.h"
#include "engine/EventSystem.h"
#include "engine/Overlay.h"
#include "engine/World.h"

using namespace engine;

namespace {

constexpr Color kRed{1, 0, 0, 1};
constexpr Color kYellow{1, 0.92156863f, 0.015686275f, 1};
constexpr Color kBlue{0, 0, 1, 1};
constexpr Color kWhite{1, 1, 1, 1};

/// A world with the screen of the reference phone and one FPS component in its scene.
class FPSTest : public ::testing::Test {
protected:
    void SetUp() override {
        Debug::SetEcho(false);
        // The size is set before the component is added because its rectangles depend on the
        // screen width: 1080 / 2 gives the 540 that the tests expect.
        Screen::SetSize(1080, 2340);
        fps = FPS::AddToScene();
        world.Step();
    }

    // Find and LogLabels hand out pointers into this vector, so they have to be fetched again
    // after a step that paints.
    const std::vector<GUICall>& Calls() { return Overlay::Current().guiCalls(); }

    // Gives the first match, or null when the paint has no such call, which is how the tests see
    // that the log view is closed.
    const GUICall* Find(GUICallType type) {
        for (const auto& c : Calls())
            if (c.type == type) return &c;
        return nullptr;
    }

    /// The labels inside the log view, in order.
    std::vector<const GUICall*> LogLabels() {
        std::vector<const GUICall*> out;
        // The rate is a label too but lies outside the scroll view; the flag keeps it out of the
        // result.
        bool inside = false;
        for (const auto& c : Calls()) {
            if (c.type == GUICallType::BeginScrollView) inside = true;
            if (c.type == GUICallType::EndScrollView) inside = false;
            if (inside && c.type == GUICallType::Label) out.push_back(&c);
        }
        return out;
    }

    /// Clicks the middle of the toggle, as a pointer on the painted overlay would.
    void ClickToggle() {
        // The click waits for the next paint, hence the step. For a toggle at (540, 50) sized 150
        // by 150 the point is (615, 125), which the rate label also covers without taking the
        // click.
        Overlay::Current().ClickGUI(fps->toggleRect.center());
        world.Step();
    }

    World world;
    // Not owned here: a test that destroys the component's game object must not use this pointer
    // afterwards.
    FPS* fps = nullptr;
};

// Compares channel by channel with float tolerance, because a drawn colour can be the product of a
// tint and a style colour. The text in what tells which case failed.
void ExpectColor(const Color& actual, const Color& expected, const std::string& what) {
    EXPECT_FLOAT_EQ(actual.r, expected.r) << what;
    EXPECT_FLOAT_EQ(actual.g, expected.g) << what;
    EXPECT_FLOAT_EQ(actual.b, expected.b) << what;
    EXPECT_FLOAT_EQ(actual.a, expected.a) << what;
}

} // namespace

TEST_F(FPSTest, DrawsTheRateAndTheToggleAtTheTopCentreInRed) {
    ASSERT_EQ(Calls().size(), 2u);
    const GUICall& label = Calls()[0];
    EXPECT_EQ(label.type, GUICallType::Label);
    EXPECT_EQ(label.rect, Rect(540, 100, 150, 60));
    EXPECT_EQ(label.style.fontSize, 20);
    ExpectColor(label.TextColor(), kRed, "rate");
    const GUICall& toggle = Calls()[1];
    EXPECT_EQ(toggle.type, GUICallType::Toggle);
    EXPECT_EQ(toggle.text, "Log");
    EXPECT_EQ(toggle.rect, Rect(540, 50, 150, 150));
    EXPECT_FALSE(toggle.value);
    EXPECT_EQ(toggle.style.fontSize, 20);
    ExpectColor(toggle.TextColor(), kRed, "toggle");
}

TEST_F(FPSTest, ScreenWidthIsHalvedByIntegerDivision) {
    Screen::SetSize(1081, 2340);
    // A new component is needed because the fixture's one got 540 from a width of 1080. Here 1081
    // / 2 also has to give 540, where a float division would give 540.5.
    FPS* odd = FPS::AddToScene();
    world.Step();
    EXPECT_EQ(odd->fpsRect.x, 540);
    EXPECT_EQ(odd->toggleRect.x, 540);
}

TEST_F(FPSTest, RateIsZeroUntilTheFirstHalfSecondThenTheWindowsMean) {
    // 60 frames a second: the first window closes on the frame after half a second.
    for (int frame = 1; frame < 30; ++frame) {
        world.Step();
        ASSERT_EQ(Calls()[0].text, "FPS:0.00") << "frame " << frame;
    }
    // With the step in SetUp, 30 frames or about half a second have run by now; three more are
    // sure to cross the end of the window.
    world.StepFrames(3);
    const std::string first = Calls()[0].text;
    ASSERT_NE(first, "FPS:0.00");
    // One frame too many in a half-second window moves the rate by about 2, which the tolerance
    // allows.
    EXPECT_NEAR(fps->fps, 60.0f, 2.5f);
    EXPECT_EQ(first, fmt::format("FPS:{:.2f}", fps->fps));

    // The rate holds through a window and is measured anew from the next one's frames.
    world.SetFrameTime(1.0f / 20.0f);
    // Five frames of 1/20 s are a quarter of a second, too short to close the window. The 40 after
    // them last two seconds, so the window with mixed frame lengths is over and a later one holds
    // slow frames alone.
    world.StepFrames(5);
    EXPECT_EQ(Calls()[0].text, first);
    world.StepFrames(40);
    EXPECT_NEAR(fps->fps, 20.0f, 1.5f);
}

TEST_F(FPSTest, TheToggleOpensAndClosesTheLogView) {
    Debug::Log("hello");
    ClickToggle();
    EXPECT_TRUE(fps->isShowLog);
    EXPECT_TRUE(Calls()[1].value);
    const GUICall* view = Find(GUICallType::BeginScrollView);
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->layout);
    EXPECT_EQ(view->rect.size(), Vector2(1080, 2340));
    // An entry draws its message and then its trace, and the trace of this line is empty, so one
    // message gives two labels.
    ASSERT_EQ(LogLabels().size(), 2u);
    EXPECT_EQ(LogLabels()[0]->text, "hello");
    EXPECT_EQ(LogLabels()[1]->text, "");

    // A click outside the toggle changes nothing; one on it closes the view.
    Overlay::Current().ClickGUI({10, 10});
    world.Step();
    EXPECT_TRUE(fps->isShowLog);
    ClickToggle();
    EXPECT_FALSE(fps->isShowLog);
    EXPECT_EQ(Find(GUICallType::BeginScrollView), nullptr);
}

TEST_F(FPSTest, ScaleSizesTheLogView) {
    // Half of 1080 by 2340 is 540 by 1170. The toggle keeps its own rectangle, so ClickToggle
    // still hits it.
    fps->scale = 0.5f;
    ClickToggle();
    const GUICall* view = Find(GUICallType::BeginScrollView);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->rect.size(), Vector2(540, 1170));
}

TEST_F(FPSTest, EntriesAreColouredBySeverityAndAssertsAndExceptionsKeepThePreviousColour) {
    struct Row {
        LogType type;
        const char* text;
        Color expected;
    };
    // The order matters, since asserts and exceptions take the colour of the entry before them.
    // The last assert follows an exception that was itself drawn in blue, so a colour has to carry
    // through more than one such entry.
    const std::vector<Row> rows = {
        {LogType::Assert, "assert first", kWhite}, // nothing before it: the default colour
        {LogType::Error, "error", kRed},
        {LogType::Exception, "exception after error", kRed},
        {LogType::Warning, "warning", kYellow},
        {LogType::Assert, "assert after warning", kYellow},
        {LogType::Log, "log", kBlue},
        {LogType::Exception, "exception after log", kBlue},
        {LogType::Assert, "assert after exception", kBlue},
    };
    // Calling HandleLog directly gives each entry a trace of its own, so that message and trace
    // labels can be told apart.
    for (const Row& r : rows)
        fps->HandleLog(r.text, std::string("trace of ") + r.text, r.type);
    ClickToggle();
    auto labels = LogLabels();
    ASSERT_EQ(labels.size(), rows.size() * 2);
    // Entry i owns labels 2i and 2i + 1: the warning at index 3 is drawn as labels 6 and 7.
    for (size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(labels[2 * i]->text, rows[i].text);
        EXPECT_EQ(labels[2 * i + 1]->text, std::string("trace of ") + rows[i].text);
        ExpectColor(labels[2 * i]->TextColor(), rows[i].expected, rows[i].text);
        ExpectColor(labels[2 * i + 1]->TextColor(), rows[i].expected,
                    std::string("trace of ") + rows[i].text);
    }
    // The colour starts afresh at every paint: the first assert stays white.
    world.Step();
    // The previous paint ended in blue, so a colour kept from it would turn this label blue.
    ExpectColor(LogLabels()[0]->TextColor(), kWhite, "assert first, next paint");
}

TEST_F(FPSTest, CapturesTheEngineLogWithItsSeverity) {
    Debug::LogWarning("low gold");
    // The two adjacent literals join into one string without a space, so this is a single entry
    // and the count below stays at five.
    Debug::LogError("the message name is not exist"
                    "OnHandleX");
    Debug::Log("plain");
    Debug::LogAssert("held");
    Debug::LogException("thrown");
    // No step has run since the lines were logged: entries are stored at once and do not wait for
    // a paint.
    ASSERT_EQ(fps->logList.size(), 5u);
    EXPECT_EQ(fps->logList[0].log, "low gold");
    const LogType expected[] = {LogType::Warning, LogType::Error, LogType::Log, LogType::Assert,
                                LogType::Exception};
    for (size_t i = 0; i < 5; ++i)
        EXPECT_EQ(fps->logList[i].logType, expected[i]) << i;
}

TEST_F(FPSTest, AWarningFollowedByAnAssertDrawsBothInYellow) {
    Debug::LogWarning("careful");
    Debug::LogAssert("it held");
    ClickToggle();
    auto labels = LogLabels();
    ASSERT_EQ(labels.size(), 4u);
    EXPECT_EQ(labels[2]->text, "it held");
    // The loop covers the trace labels as well, so a whole entry has to share one colour.
    for (const GUICall* c : labels)
        ExpectColor(c->TextColor(), kYellow, c->text);
}

TEST_F(FPSTest, MessagesLoggedWhileDisabledAreNotCaptured) {
    // Opened before the component is disabled; the view has to be still open after it is enabled
    // again, or LogLabels would find nothing.
    ClickToggle();
    Debug::Log("before");
    fps->SetEnabled(false);
    Debug::Log("while disabled");
    world.Step();
    EXPECT_TRUE(Calls().empty()) << "a disabled component draws nothing";
    fps->SetEnabled(true);
    Debug::Log("after");
    world.Step();
    std::vector<std::string> shown;
    // The empty traces are left out so that only the messages are compared.
    for (const GUICall* c : LogLabels())
        if (!c->text.empty()) shown.push_back(c->text);
    EXPECT_EQ(shown, (std::vector<std::string>{"before", "after"}));
}

TEST_F(FPSTest, TheLogListKeepsTheNewestMessagesUpToItsBound) {
    const size_t extra = 7;
    // Numbering starts at 0, so with 7 messages too many, numbers 0 to 6 are dropped and "message
    // 7" becomes the oldest one kept.
    for (size_t i = 0; i < FPS::kMaxLogCount + extra; ++i)
        Debug::Log("message " + std::to_string(i));
    ASSERT_EQ(fps->logList.size(), FPS::kMaxLogCount);
    EXPECT_EQ(fps->logList.front().log, "message " + std::to_string(extra));
    EXPECT_EQ(fps->logList.back().log, "message " + std::to_string(FPS::kMaxLogCount + extra - 1));
}

TEST_F(FPSTest, ScrollingMovesTheLogViewFromTheNextPaint) {
    for (int i = 0; i < 5; ++i)
        Debug::Log("line");
    ClickToggle();
    // ScrollGUI addresses a control by its index in the record, which is the distance from the
    // first call. Both pointers have to come from the same paint.
    int index = static_cast<int>(Find(GUICallType::BeginScrollView) - Calls().data());
    Overlay::Current().ScrollGUI(index, {0, 300});
    world.Step();
    EXPECT_EQ(fps->scrollPos, Vector2(0, 300));
    EXPECT_EQ(Find(GUICallType::BeginScrollView)->scroll, Vector2(0, 300));
    world.Step();
    EXPECT_EQ(fps->scrollPos, Vector2(0, 300)) << "the position is kept between paints";
}

TEST_F(FPSTest, ShowInSceneSwitchesTheComponentAndAddsOneOnlyToShow) {
    FPS::ShowInScene(false);
    EXPECT_FALSE(fps->enabled());
    world.Step();
    EXPECT_TRUE(Calls().empty());
    FPS::ShowInScene(true);
    EXPECT_TRUE(fps->enabled());
    world.Step();
    EXPECT_EQ(Calls().size(), 2u);

    Object::Destroy(fps->gameObject());
    // Lets the destruction finish, so that ShowInScene does not meet the old component.
    world.Step();
    FPS::ShowInScene(false);
    world.Step();
    EXPECT_EQ(world.FindObjectOfType<FPS>(true), nullptr) << "hiding adds nothing";
    FPS::ShowInScene(true);
    world.Step();
    EXPECT_NE(world.FindObjectOfType<FPS>(), nullptr);
    EXPECT_EQ(Calls().size(), 2u);
}

TEST_F(FPSTest, ACloneCapturesOnItsOwn) {
    GameObject* copy = Object::Instantiate(fps->gameObject());
    FPS* other = copy->GetComponent<FPS>();
    ASSERT_NE(other, nullptr);
    // Logged before any step, so the clone has to be listening by the time Instantiate returns.
    Debug::Log("once");
    EXPECT_EQ(fps->logList.size(), 1u);
    EXPECT_EQ(other->logList.size(), 1u);
    Object::Destroy(fps->gameObject());
    world.Step();
    // The copy must have a subscription of its own: the original's ended with its game object.
    Debug::Log("twice");
    EXPECT_EQ(other->logList.size(), 2u);
}

TEST_F(FPSTest, ATapOnTheToggleFlipsItAndIsNotTheScenes) {
    auto& events = EventSystem::Current();
    // Event positions are measured from the bottom of the screen, GUI ones from the top.
    const Vector2 centre = fps->toggleRect.center();
    // With the centre at y = 125 on a screen 2340 high, the event position is y = 2215.
    const Vector2 tap(centre.x, static_cast<float>(Screen::height()) - centre.y);
    events.QueuePointerDown(tap);
    world.Step();
    EXPECT_TRUE(events.IsPointerOverGameObject());
    EXPECT_FALSE(fps->isShowLog) << "a toggle flips on release";
    events.QueuePointerUp(tap);
    world.Step();
    // The second step makes sure that a paint follows the handling of the release.
    world.Step();
    EXPECT_TRUE(fps->isShowLog);

    // A press that slides off the toggle before its release does nothing.
    events.QueuePointerDown(tap);
    world.Step();
    events.QueuePointerUp({10, 10});
    world.Step();
    world.Step();
    EXPECT_TRUE(fps->isShowLog);
}
