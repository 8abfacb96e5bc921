/*
 * Keeps a stack of panels above the game, routes pointer presses to them, and runs GUI handlers
 * whose calls are recorded for a painter. PaintGUI moves the queued input into a local Paint and
 * publishes it through paint_; the GUI and GUILayout calls reach it through the current world and
 * append to its record. The finished record replaces guiCalls_, and its indexes identify controls
 * until the next paint, so a click found in one record is answered while building the next.
 * PointerDown stores what a press hit and PointerUp acts only if the release hits the same target.
 */
#include "engine/Overlay.h"

#include <algorithm>
#include <exception>
#include <string>
#include <utility>

#include "engine/Application.h"
#include "engine/Debug.h"

namespace engine {

/// The state of the paint running now.
struct Overlay::Paint {
    std::vector<GUICall> calls;
    Color contentColor = Color::white();
    /// Scroll views the running handler has opened and not closed.
    int openScrollViews = 0;
    std::vector<Vector2> clicks;
    std::vector<int> controlClicks;
    std::vector<std::pair<int, Vector2>> scrolls;
};

namespace {
// All four edges count as inside: x 10 with width 20 accepts 10 through 30.
bool Inside(const Rect& r, Vector2 p) {
    return p.x >= r.x && p.x <= r.x + r.width && p.y >= r.y && p.y <= r.y + r.height;
}
} // namespace

Overlay::Overlay(World& world) : world_(world) {
    renderHook_ = world_.AddPhaseHook(FramePhase::Render, [this] { PaintGUI(); });
}

Overlay::~Overlay() = default;

Overlay& Overlay::Current() {
    return World::Current().GetService<Overlay>();
}

int Overlay::Show(OverlayItem item) {
    // Ids start at 1, which leaves 0 free to mean no item in pressedItem_.
    item.id = nextId_++;
    int id = item.id;
    items_.push_back(std::move(item));
    return id;
}

OverlayItem* Overlay::Find(int id) {
    for (auto& i : items_)
        if (i.id == id) return &i;
    return nullptr;
}

bool Overlay::Close(int id) {
    auto before = items_.size();
    std::erase_if(items_, [id](const OverlayItem& i) { return i.id == id; });
    // Forgets a press the closed item had taken, so its release runs nothing.
    if (pressedItem_ == id) pressedItem_ = 0;
    return items_.size() != before;
}

const OverlayItem* Overlay::FindKind(std::string_view kind) const {
    for (auto it = items_.rbegin(); it != items_.rend(); ++it)
        if (it->kind == kind) return &*it;
    return nullptr;
}

bool Overlay::Covers(Vector2 p) const {
    for (const auto& i : items_)
        if (i.modal || Inside(i.rect, p)) return true;
    return ToggleAt(p) >= 0;
}

// Flips y before testing: on a screen 600 high, a point at y 100 is tested at GUI y 500. The
// earliest recorded toggle wins where several overlap.
int Overlay::ToggleAt(Vector2 p) const {
    // GUI rectangles are measured from the top of the screen.
    const Vector2 gui(p.x, static_cast<float>(Screen::height()) - p.y);
    for (size_t i = 0; i < guiCalls_.size(); ++i)
        if (guiCalls_[i].type == GUICallType::Toggle && guiCalls_[i].rect.Contains(gui))
            return static_cast<int>(i);
    return -1;
}

bool Overlay::PointerDown(Vector2 p) {
    pressedItem_ = 0;
    pressedButton_.clear();
    pressedToggle_ = -1;
    // Walks from the top item down. A modal item ends the walk even when no button is hit;
    // pressedButton_ then stays empty and the release does nothing.
    for (auto it = items_.rbegin(); it != items_.rend(); ++it) {
        if (!it->modal && !Inside(it->rect, p)) continue;
        pressedItem_ = it->id;
        for (const auto& b : it->buttons)
            if (Inside(b.rect, p)) {
                pressedButton_ = b.id;
                break;
            }
        return true;
    }
    pressedToggle_ = ToggleAt(p);
    return pressedToggle_ >= 0;
}

void Overlay::PointerUp(Vector2 p) {
    if (pressedToggle_ >= 0) {
        int toggle = std::exchange(pressedToggle_, -1);
        // ToggleAt reads the newest record, which may have been repainted since the press. The
        // click is only queued here; the toggle flips at the next paint.
        if (ToggleAt(p) == toggle) ClickGUIControl(toggle);
        return;
    }
    int itemId = pressedItem_;
    // The press is taken out of the members before the button runs, so an action that feeds in new
    // pointer input starts from a clean state.
    std::string buttonId = std::move(pressedButton_);
    pressedItem_ = 0;
    pressedButton_.clear();
    if (!itemId || buttonId.empty()) return;
    // Looked up again by id, because the item may have been closed or moved within the vector
    // since the press.
    OverlayItem* item = Find(itemId);
    if (!item) return;
    for (const auto& b : item->buttons)
        if (b.id == buttonId && Inside(b.rect, p)) {
            // Returns at once, since the action may have changed items_ and left this loop's
            // iterators dangling.
            PressButton(itemId, buttonId);
            return;
        }
}

bool Overlay::PressButton(int itemId, std::string_view buttonId) {
    OverlayItem* item = Find(itemId);
    if (!item) return false;
    for (const auto& b : item->buttons)
        if (b.id == buttonId) {
            // The button may close its own item: run a copy.
            auto fn = b.onClick;
            if (fn) fn();
            return true;
        }
    return false;
}

// -- immediate-mode GUI -------------------------------------------------------------------

Color GUICall::TextColor() const {
    // Multiplies channel by channel: a red of 0.5 under a tint of 0.5 gives 0.25, and a white tint
    // changes nothing.
    const Color& t = style.textColor;
    return {t.r * contentColor.r, t.g * contentColor.g, t.b * contentColor.b, t.a * contentColor.a};
}

Connection Overlay::AddGUIHandler(std::function<void()> handler) {
    return guiHandlers_.Add(std::move(handler));
}

void Overlay::RemoveGUIHandler(const Connection& handler) {
    guiHandlers_.Remove(handler.id());
}

void Overlay::ClickGUI(Vector2 guiPoint) {
    guiClicks_.push_back(guiPoint);
}

void Overlay::ClickGUIControl(int callIndex) {
    guiControlClicks_.push_back(callIndex);
}

void Overlay::ScrollGUI(int callIndex, Vector2 scrollPosition) {
    guiScrolls_.emplace_back(callIndex, scrollPosition);
}

bool Overlay::ShowDiagnostics(bool shown) {
    if (!diagnosticsSwitch_) return false;
    // The action may install another one: run a copy.
    auto action = diagnosticsSwitch_;
    action(shown);
    return true;
}

void Overlay::PaintGUI() {
    if (paint_) {
        Debug::LogError("the GUI is painting already; not painting again from PaintGUI");
        return;
    }
    Paint paint;
    // Takes the queues before any handler runs, so input queued during this paint waits for the
    // next one. Entries no control claims are dropped with the local Paint.
    paint.clicks = std::move(guiClicks_);
    paint.controlClicks = std::move(guiControlClicks_);
    paint.scrolls = std::move(guiScrolls_);
    guiClicks_.clear();
    guiControlClicks_.clear();
    guiScrolls_.clear();
    paint_ = &paint;
    // Handlers may add or remove handlers: walk the list as it stood, skipping those
    // removed meanwhile.
    auto handlers = guiHandlers_.Snapshot();
    for (size_t i = 0; handlers && i < handlers->size(); ++i) {
        const auto& [id, handler] = (*handlers)[i];
        auto now = guiHandlers_.Snapshot();
        bool live =
            now && std::any_of(now->begin(), now->end(), [id = id](const auto& h) { return h.id == id; });
        if (!live || !handler) continue;
        // Each handler starts with a white tint and no open views, whatever the one before it
        // left.
        paint.contentColor = Color::white();
        paint.openScrollViews = 0;
        // An exception is logged and stops here, so the remaining handlers still run and paint_ is
        // reset below.
        try {
            handler();
        } catch (const std::exception& e) {
            Debug::LogException(e.what());
        } catch (...) {
            Debug::LogException("unknown exception");
        }
        if (paint.openScrollViews > 0) {
            Debug::LogError("a GUI handler left a scroll view open; closed by the overlay");
            // Adds the missing ends so that begins and ends stay paired and the next handler's
            // controls do not land inside this one's view. Two views left open add two end calls.
            while (paint.openScrollViews > 0) {
                GUICall end;
                end.type = GUICallType::EndScrollView;
                end.contentColor = paint.contentColor;
                paint.calls.push_back(std::move(end));
                --paint.openScrollViews;
            }
        }
    }
    // Must be cleared before the local Paint goes out of scope.
    paint_ = nullptr;
    guiCalls_ = std::move(paint.calls);
    ++guiPaints_;
}

namespace {

GUICall MakeCall(GUICallType type, Color contentColor) {
    GUICall c;
    c.type = type;
    c.contentColor = contentColor;
    return c;
}

/// The running paint, or an error line naming the call.
Overlay::Paint* Painting(const char* call) {
    // Null covers three cases alike: no current world, no overlay in it, or no paint running.
    Overlay* overlay = World::HasCurrent() ? World::Current().FindService<Overlay>() : nullptr;
    Overlay::Paint* paint = overlay ? overlay->paint() : nullptr;
    if (!paint) Debug::LogError(std::string("GUI calls are only answered inside a GUI handler: ") + call);
    return paint;
}

} // namespace

void GUI::Label(const Rect& position, std::string_view text, const GUIStyle& style) {
    Overlay::Paint* p = Painting("GUI.Label");
    if (!p) return;
    GUICall c = MakeCall(GUICallType::Label, p->contentColor);
    c.rect = position;
    c.text = text;
    c.style = style;
    p->calls.push_back(std::move(c));
}

bool GUI::Toggle(const Rect& position, bool value, std::string_view text, const GUIStyle& style) {
    Overlay::Paint* p = Painting("GUI.Toggle");
    if (!p) return value;
    // The index this call will get in the record, matched against clicks on the last record. A
    // toggle after one label has index 1 in both paints, so a handler should issue its calls in a
    // stable order. The caller must keep the returned state and pass it in next time, or the flip
    // lasts for one paint.
    const int index = static_cast<int>(p->calls.size());
    bool clicked = false;
    if (auto it = std::find(p->controlClicks.begin(), p->controlClicks.end(), index);
        it != p->controlClicks.end()) {
        p->controlClicks.erase(it);
        clicked = true;
    } else if (auto at = std::find_if(p->clicks.begin(), p->clicks.end(),
                                      [&](Vector2 c) { return position.Contains(c); });
               at != p->clicks.end()) {
        // One click flips one toggle: the first one under it.
        p->clicks.erase(at);
        clicked = true;
    }
    bool shown = clicked ? !value : value;
    GUICall c = MakeCall(GUICallType::Toggle, p->contentColor);
    c.rect = position;
    c.text = text;
    c.style = style;
    c.value = shown;
    p->calls.push_back(std::move(c));
    return shown;
}

namespace {

Vector2 OpenScrollView(Overlay::Paint* p, const Rect& rect, bool layout, Vector2 scroll) {
    // Matched by record index like a toggle. A queued scroll replaces the caller's position, so
    // the caller has to store the returned one for it to last.
    const int index = static_cast<int>(p->calls.size());
    for (auto it = p->scrolls.begin(); it != p->scrolls.end(); ++it)
        if (it->first == index) {
            scroll = it->second;
            p->scrolls.erase(it);
            break;
        }
    // A scroll view never shows space before its content.
    scroll.x = std::max(0.0f, scroll.x);
    // A y of -5 becomes 0; no upper limit is applied here.
    scroll.y = std::max(0.0f, scroll.y);
    GUICall c = MakeCall(GUICallType::BeginScrollView, p->contentColor);
    c.rect = rect;
    c.layout = layout;
    c.scroll = scroll;
    p->calls.push_back(std::move(c));
    ++p->openScrollViews;
    return scroll;
}

void CloseScrollView(Overlay::Paint* p, const char* call) {
    // An end without a begin is refused, which keeps the count from going below zero and the
    // record paired.
    if (p->openScrollViews == 0) {
        Debug::LogError(std::string("no scroll view is open to close: ") + call);
        return;
    }
    --p->openScrollViews;
    p->calls.push_back(MakeCall(GUICallType::EndScrollView, p->contentColor));
}

} // namespace

Vector2 GUI::BeginScrollView(const Rect& position, Vector2 scrollPosition) {
    Overlay::Paint* p = Painting("GUI.BeginScrollView");
    if (!p) return scrollPosition;
    return OpenScrollView(p, position, false, scrollPosition);
}

void GUI::EndScrollView() {
    if (Overlay::Paint* p = Painting("GUI.EndScrollView")) CloseScrollView(p, "GUI.EndScrollView");
}

Color GUI::contentColor() {
    // Reading the tint outside a paint quietly gives white, while setting it there logs an error.
    Overlay* overlay = World::HasCurrent() ? World::Current().FindService<Overlay>() : nullptr;
    return overlay && overlay->paint() ? overlay->paint()->contentColor : Color::white();
}

void GUI::SetContentColor(Color color) {
    if (Overlay::Paint* p = Painting("GUI.contentColor")) p->contentColor = color;
}

void GUILayout::Label(std::string_view text, const GUIStyle& style) {
    Overlay::Paint* p = Painting("GUILayout.Label");
    if (!p) return;
    GUICall c = MakeCall(GUICallType::Label, p->contentColor);
    // The rectangle keeps its default, as the painter chooses the place.
    c.layout = true;
    c.text = text;
    c.style = style;
    p->calls.push_back(std::move(c));
}

Vector2 GUILayout::BeginScrollView(Vector2 scrollPosition, float width, float height) {
    Overlay::Paint* p = Painting("GUILayout.BeginScrollView");
    if (!p) return scrollPosition;
    // Only the size matters here; a negative width or height becomes 0.
    return OpenScrollView(p, Rect(0, 0, std::max(0.0f, width), std::max(0.0f, height)), true, scrollPosition);
}

void GUILayout::EndScrollView() {
    // Shares one open count with GUI, so either class can close a view the other opened.
    if (Overlay::Paint* p = Painting("GUILayout.EndScrollView"))
        CloseScrollView(p, "GUILayout.EndScrollView");
}

} // namespace engine
