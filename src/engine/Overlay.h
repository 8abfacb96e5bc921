#pragma once
// Engine overlay items: full-screen or boxed panels that SDKs show above the game
// (advertisements, the sign-in dialog). They are plain data the front end draws on top
// of every canvas; headless runs simply keep them in the list. An item takes the
// pointer before the event system does: a modal item takes every press, any other
// only presses inside its rectangle, and a press released over the same button of the
// item runs the button.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/ListenerList.h"
#include "engine/Math.h"
#include "engine/World.h"

namespace engine {

struct OverlayButton {
    std::string id;
    std::string label;
    /// Screen pixels, origin bottom-left.
    Rect rect;
    std::function<void()> onClick;
};

// -- immediate-mode GUI -----------------------------------------------------------------

/// The text look of a GUI control.
struct GUIStyle {
    Color textColor{1, 1, 1, 1};
    /// Pixels; 0 leaves the painter's default size.
    int fontSize = 0;
};

enum class GUICallType { Label, Toggle, BeginScrollView, EndScrollView };

/// One GUI call of a paint, as recorded.
struct GUICall {
    GUICallType type = GUICallType::Label;
    /// GUI coordinates: screen pixels, origin top-left. Controls placed by the layout
    /// (layout is true) leave x and y to the painter; a layout scroll view keeps its size.
    Rect rect;
    bool layout = false;
    std::string text;
    GUIStyle style;
    /// The content colour in force at the call.
    Color contentColor{1, 1, 1, 1};
    /// Toggle: the state it shows, which the call returned.
    bool value = false;
    /// Scroll view: the scroll position it shows, which the call returned.
    Vector2 scroll;

    /// The colour the text is painted in: the style's text colour tinted by the content colour.
    Color TextColor() const;
};

/// Controls placed by rectangle. Call only from a GUI handler while the overlay paints;
/// elsewhere a call writes an error line and does nothing.
class GUI {
public:
    static void Label(const Rect& position, std::string_view text, const GUIStyle& style = {});
    /// Returns the toggle's state: value, or its opposite when it was clicked since the last paint.
    static bool Toggle(const Rect& position, bool value, std::string_view text, const GUIStyle& style = {});
    /// Returns the scroll position: scrollPosition, or where input scrolled it since the last paint.
    static Vector2 BeginScrollView(const Rect& position, Vector2 scrollPosition);
    static void EndScrollView();
    /// The tint of the text of the following controls; white at the start of each handler.
    static Color contentColor();
    static void SetContentColor(Color color);
};

/// Controls placed one below the other by the painter, inside the open scroll view or
/// from the top-left corner of the screen. Same rules as GUI.
class GUILayout {
public:
    static void Label(std::string_view text, const GUIStyle& style = {});
    /// A scroll view of the given size at the layout's place.
    static Vector2 BeginScrollView(Vector2 scrollPosition, float width, float height);
    static void EndScrollView();
};

struct OverlayItem {
    /// Assigned by Show; 0 until then.
    int id = 0;
    /// What the item is ("splash", "banner", "rewardVideo", "fullScreenVideo", "signIn").
    std::string kind;
    std::string title;
    std::string body;
    /// Screen pixels, origin bottom-left.
    Rect rect;
    /// A modal item takes every pointer press while shown.
    bool modal = true;
    /// 0..1, for a video's playback or a countdown.
    float progress = 0;
    Color background{0, 0, 0, 0.85f};
    std::vector<OverlayButton> buttons;
};

class Overlay : public WorldService {
public:
    /// Paints the GUI in the world's render phase.
    explicit Overlay(World& world);
    ~Overlay() override;
    Overlay(const Overlay&) = delete;
    Overlay& operator=(const Overlay&) = delete;

    /// The overlay of the current world (created on first use).
    static Overlay& Current();

    /// Shows the item above the others; returns its id.
    int Show(OverlayItem item);
    /// The live item with the id, or null (valid until the next Show or Close).
    OverlayItem* Find(int id);
    /// Removes the item; false if it was not shown.
    bool Close(int id);
    /// Items from bottom to top.
    const std::vector<OverlayItem>& items() const { return items_; }
    /// The top-most item of the kind, or null.
    const OverlayItem* FindKind(std::string_view kind) const;

    // -- pointer routing (the event system calls these) -------------------------------------
    // Items come first; then the toggles of the last GUI paint take presses inside their
    // rectangles, and a release inside the same toggle clicks it.
    /// Whether an item or a GUI toggle takes a press at the screen point.
    bool Covers(Vector2 screenPoint) const;
    /// A press: true when an item takes it (remembering the button under it).
    bool PointerDown(Vector2 screenPoint);
    /// The release of a press an item took: runs the button if still over it.
    void PointerUp(Vector2 screenPoint);
    /// Runs a button of a shown item as a tap would; false if there is none.
    bool PressButton(int itemId, std::string_view buttonId);

    // -- immediate-mode GUI -------------------------------------------------------------
    /// Adds a handler called at every paint, after those added before it. Keep the
    /// connection in a Subscription (or pass it to RemoveGUIHandler) to remove it. A
    /// handler added during a paint is first called at the next; one removed during a
    /// paint is not called again.
    Connection AddGUIHandler(std::function<void()> handler);
    void RemoveGUIHandler(const Connection& handler);
    /// Calls the handlers and records their calls (done by the render phase each frame).
    void PaintGUI();
    /// The calls of the last paint, in order.
    const std::vector<GUICall>& guiCalls() const { return guiCalls_; }
    /// Paints so far; a painter compares it to know the record is new.
    long guiPaintCount() const { return guiPaints_; }
    /// A click at a GUI point (origin top-left): at the next paint the first toggle
    /// whose rectangle holds it flips.
    void ClickGUI(Vector2 guiPoint);
    /// A click on the control at the index of the last paint's record: at the next
    /// paint the call at that index flips, if it is still a toggle.
    void ClickGUIControl(int callIndex);
    /// Input scrolled the scroll view at the index of the last paint's record.
    void ScrollGUI(int callIndex, Vector2 scrollPosition);
    /// The diagnostics switch of a window front end (a key): the installed action shows
    /// or hides the game's diagnostics.
    void SetDiagnosticsSwitch(std::function<void(bool shown)> action) {
        diagnosticsSwitch_ = std::move(action);
    }
    /// Runs the diagnostics action; false when none is installed.
    bool ShowDiagnostics(bool shown);

    /// The paint running now, for GUI and GUILayout; null outside a paint.
    struct Paint;
    Paint* paint() const { return paint_; }

private:
    World& world_;
    Subscription renderHook_;
    ListenerList<std::function<void()>> guiHandlers_;
    std::vector<GUICall> guiCalls_;
    long guiPaints_ = 0;
    Paint* paint_ = nullptr;
    // Input since the last paint, applied by the next one.
    std::vector<Vector2> guiClicks_;
    std::vector<int> guiControlClicks_;
    std::vector<std::pair<int, Vector2>> guiScrolls_;
    std::function<void(bool)> diagnosticsSwitch_;

    std::vector<OverlayItem> items_;
    int nextId_ = 1;
    int pressedItem_ = 0;
    std::string pressedButton_;
    int pressedToggle_ = -1; // record index of the GUI toggle a press took

    /// The record index of the last paint's first toggle under the screen point, or -1.
    int ToggleAt(Vector2 screenPoint) const;
};

} // namespace engine
