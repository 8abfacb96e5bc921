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
    /// Whether an item takes a press at the screen point.
    bool Covers(Vector2 screenPoint) const;
    /// A press: true when an item takes it (remembering the button under it).
    bool PointerDown(Vector2 screenPoint);
    /// The release of a press an item took: runs the button if still over it.
    void PointerUp(Vector2 screenPoint);
    /// Runs a button of a shown item as a tap would; false if there is none.
    bool PressButton(int itemId, std::string_view buttonId);

private:
    std::vector<OverlayItem> items_;
    int nextId_ = 1;
    int pressedItem_ = 0;
    std::string pressedButton_;
};

} // namespace engine
