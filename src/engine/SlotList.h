#pragma once
// A list of non-owned pointers walked every frame, with O(1) removal that is safe while
// the list is being walked: a removed entry leaves a hole (null) that Compact fills
// later, at a moment when nobody walks the list. Each element remembers its index in a
// member named by `Slot` (-1 while not listed).

#include <cstddef>
#include <vector>

namespace engine {

template <class T, int T::*Slot>
class SlotList {
public:
    void Add(T* item) {
        if (item->*Slot >= 0) return;
        item->*Slot = static_cast<int>(items_.size());
        items_.push_back(item);
    }
    void Remove(T* item) {
        int slot = item->*Slot;
        if (slot >= 0 && static_cast<size_t>(slot) < items_.size() &&
            items_[static_cast<size_t>(slot)] == item) {
            items_[static_cast<size_t>(slot)] = nullptr;
            ++holes_;
        }
        item->*Slot = -1;
    }
    /// Closes the holes once there are more than `minHoles` and they make up more than
    /// 1/`fraction` of the list.
    void CompactIfSparse(size_t minHoles = 16, size_t fraction = 4) {
        if (holes_ <= minHoles || holes_ * fraction <= items_.size()) return;
        size_t w = 0;
        for (T* item : items_)
            if (item) {
                item->*Slot = static_cast<int>(w);
                items_[w++] = item;
            }
        items_.resize(w);
        holes_ = 0;
    }

    /// Entries by index; null where one left. Read size() again each step of a walk to
    /// see entries added during it.
    size_t size() const { return items_.size(); }
    T* operator[](size_t i) const { return items_[i]; }
    const std::vector<T*>& items() const { return items_; }

private:
    std::vector<T*> items_;
    size_t holes_ = 0;
};

} // namespace engine
