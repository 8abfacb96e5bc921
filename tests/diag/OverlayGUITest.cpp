// The engine overlay's immediate-mode GUI as the diagnostics overlay uses it: the
// record of a paint, the input applied at the next paint, and the misuse lines.

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/Debug.h"
#include "engine/Overlay.h"
#include "engine/World.h"

using namespace engine;

namespace {

// Reduces a record to the kinds of its calls, so a whole paint can be compared in order.
std::vector<GUICallType> Types(const std::vector<GUICall>& calls) {
    std::vector<GUICallType> out;
    for (const auto& c : calls)
        out.push_back(c.type);
    return out;
}

} // namespace

TEST(OverlayGUITest, PaintsHandlersInOrderOnceAFrameInTheRenderPhase) {
    World world;
    std::vector<std::string> order;
    auto& overlay = Overlay::Current();
    overlay.AddGUIHandler([&] {
        order.push_back("a");
        GUI::Label(Rect(1, 2, 3, 4), "first");
    });
    // A Connection is just a handle: the one returned for the first handler was dropped, and that
    // handler still runs in both paints. A Subscription, in contrast, removes its handler when it
    // goes.
    Connection b = overlay.AddGUIHandler([&] {
        order.push_back("b");
        GUI::Label(Rect(5, 6, 7, 8), "second");
    });
    world.Step();
    EXPECT_EQ(order, (std::vector<std::string>{"a", "b"}));
    ASSERT_EQ(overlay.guiCalls().size(), 2u);
    EXPECT_EQ(overlay.guiCalls()[1].text, "second");
    // Counts paints and not handlers, so two handlers in one frame add one.
    EXPECT_EQ(overlay.guiPaintCount(), 1);
    overlay.RemoveGUIHandler(b);
    world.Step();
    EXPECT_EQ(overlay.guiCalls().size(), 1u);
    EXPECT_EQ(overlay.guiPaintCount(), 2);
}

TEST(OverlayGUITest, ContentColourTintsTheFollowingControlsAndResetsPerHandler) {
    World world;
    auto& overlay = Overlay::Current();
    overlay.AddGUIHandler([] {
        GUIStyle half;
        half.textColor = Color(1, 1, 1, 0.5f);
        GUI::SetContentColor(Color(0, 1, 0, 1));
        GUI::Label(Rect(), "green", half);
        EXPECT_EQ(GUI::contentColor(), Color(0, 1, 0, 1));
    });
    // Sets no colour of its own, so white text here shows that the green did not carry over.
    overlay.AddGUIHandler([] { GUILayout::Label("plain"); });
    world.Step();
    ASSERT_EQ(overlay.guiCalls().size(), 2u);
    // Tint and style colour are multiplied channel by channel: (0, 1, 0, 1) times (1, 1, 1, 0.5)
    // gives (0, 1, 0, 0.5).
    EXPECT_EQ(overlay.guiCalls()[0].TextColor(), Color(0, 1, 0, 0.5f));
    EXPECT_EQ(overlay.guiCalls()[1].TextColor(), Color::white());
    EXPECT_TRUE(overlay.guiCalls()[1].layout);
}

TEST(OverlayGUITest, InputFromBetweenPaintsChangesTheNextPaintsAnswers) {
    World world;
    auto& overlay = Overlay::Current();
    bool a = false, b = false;
    Vector2 scroll;
    overlay.AddGUIHandler([&] {
        // The overlay keeps no toggle state: the call takes the current value and returns it,
        // flipped if a click is waiting. The handler has to store the answer for the next paint.
        a = GUI::Toggle(Rect(0, 0, 100, 100), a, "a");
        // Shares the square from 50 to 100 with the first toggle, so the point (75, 75) hits both.
        b = GUI::Toggle(Rect(50, 50, 100, 100), b, "b");
        scroll = GUI::BeginScrollView(Rect(0, 200, 100, 100), scroll);
        GUI::EndScrollView();
    });
    world.Step();
    // A point over both toggles flips the first one only.
    overlay.ClickGUI({75, 75});
    world.Step();
    EXPECT_TRUE(a);
    EXPECT_FALSE(b);
    // By index, as a painter reports it; a stale index that is no toggle does nothing.
    overlay.ClickGUIControl(1);
    // The record runs toggle, toggle, scroll view, end of view, so index 2 is the scroll view. It
    // ignores the click but takes the scroll sent to the same index.
    overlay.ClickGUIControl(2);
    overlay.ScrollGUI(2, {0, 40});
    world.Step();
    EXPECT_TRUE(a);
    EXPECT_TRUE(b);
    EXPECT_EQ(scroll, Vector2(0, 40));
    EXPECT_TRUE(overlay.guiCalls()[1].value);
    // Input is used once; a negative scroll is held at the start.
    overlay.ScrollGUI(2, {-5, -5});
    // The vector is a position and not a step: moving by -5 from 40 would leave 35, while the
    // result is 0.
    world.Step();
    EXPECT_TRUE(a);
    EXPECT_EQ(scroll, Vector2(0, 0));
}

TEST(OverlayGUITest, MisuseWritesOneErrorLineAndDoesNothing) {
    World world;
    LogCapture log;
    GUI::Label(Rect(), "outside");
    // The value passed in comes back, so a caller that stores the answer keeps its state.
    EXPECT_TRUE(GUI::Toggle(Rect(), true, "outside"));
    EXPECT_EQ(log.Errors(),
              (std::vector<std::string>{"GUI calls are only answered inside a GUI handler: GUI.Label",
                                        "GUI calls are only answered inside a GUI handler: GUI.Toggle"}));
    log.Clear();

    auto& overlay = Overlay::Current();
    overlay.AddGUIHandler([] {
        GUILayout::EndScrollView();
        GUILayout::BeginScrollView({}, 10, 10);
        GUILayout::Label("left open");
    });
    // The label drawn before the exception stays in the record, the exception's text becomes the
    // error line, and the next handler still runs.
    overlay.AddGUIHandler([] {
        GUI::Label(Rect(), "before the throw");
        throw std::runtime_error("handler failed");
    });
    overlay.AddGUIHandler([] { GUI::Label(Rect(), "after the throw"); });
    world.Step();
    EXPECT_EQ(log.Errors(),
              (std::vector<std::string>{"no scroll view is open to close: GUILayout.EndScrollView",
                                        "a GUI handler left a scroll view open; closed by the overlay",
                                        "handler failed"}));
    // The stray EndScrollView leaves no call. The EndScrollView in third place was added by the
    // overlay after the first handler returned, before the labels of the other two.
    EXPECT_EQ(Types(overlay.guiCalls()),
              (std::vector<GUICallType>{GUICallType::BeginScrollView, GUICallType::Label,
                                        GUICallType::EndScrollView, GUICallType::Label, GUICallType::Label}));
    EXPECT_EQ(overlay.guiCalls().back().text, "after the throw");
}

TEST(OverlayGUITest, HandlersAddedOrRemovedDuringAPaint) {
    World world;
    auto& overlay = Overlay::Current();
    // Declared ahead of the first handler, which captures it by reference, and assigned before the
    // first step runs that handler.
    Connection second;
    int late = 0, laterCalls = 0;
    Subscription kept;
    overlay.AddGUIHandler([&] {
        // Runs before the second handler's turn, which has to be skipped although the paint has
        // already begun. Later paints repeat the call on a handler that is gone, without effect.
        overlay.RemoveGUIHandler(second);
        // Adds the extra handler in the first paint alone; without the guard each paint would
        // replace the subscription.
        if (!late) {
            kept = overlay.AddGUIHandler([&] { ++laterCalls; });
            late = 1;
        }
    });
    second = overlay.AddGUIHandler([] { FAIL() << "removed earlier in the same paint"; });
    world.Step();
    // A handler added during a paint waits for the next one.
    EXPECT_EQ(laterCalls, 0);
    world.Step();
    EXPECT_EQ(laterCalls, 1);
    // A subscription that goes takes its handler with it.
    kept.Reset();
    world.Step();
    EXPECT_EQ(laterCalls, 1);
}

TEST(OverlayGUITest, TheDiagnosticsSwitchRunsItsAction) {
    World world;
    auto& overlay = Overlay::Current();
    // The result tells whether an action is installed and not whether the overlay is shown: it is
    // false here, and true below for hiding too.
    EXPECT_FALSE(overlay.ShowDiagnostics(true));
    std::vector<bool> asked;
    overlay.SetDiagnosticsSwitch([&](bool shown) { asked.push_back(shown); });
    EXPECT_TRUE(overlay.ShowDiagnostics(true));
    EXPECT_TRUE(overlay.ShowDiagnostics(false));
    EXPECT_EQ(asked, (std::vector<bool>{true, false}));
}
