#include "engine/Overlay.h"

namespace engine {

namespace {
bool Inside(const Rect& r, Vector2 p) {
    return p.x >= r.x && p.x <= r.x + r.width && p.y >= r.y && p.y <= r.y + r.height;
}
} // namespace

Overlay& Overlay::Current() {
    return World::Current().GetService<Overlay>();
}

int Overlay::Show(OverlayItem item) {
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
    return false;
}

bool Overlay::PointerDown(Vector2 p) {
    pressedItem_ = 0;
    pressedButton_.clear();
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
    return false;
}

void Overlay::PointerUp(Vector2 p) {
    int itemId = pressedItem_;
    std::string buttonId = std::move(pressedButton_);
    pressedItem_ = 0;
    pressedButton_.clear();
    if (!itemId || buttonId.empty()) return;
    OverlayItem* item = Find(itemId);
    if (!item) return;
    for (const auto& b : item->buttons)
        if (b.id == buttonId && Inside(b.rect, p)) {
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

} // namespace engine
