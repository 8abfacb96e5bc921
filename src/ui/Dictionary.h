#pragma once
// A map that iterates in insertion order as long as nothing is removed; a removal
// leaves a hole that the next insertion fills, so a key added after a removal takes
// the removed key's place in the order. The panel manager and the button router
// depend on that order (disposal order, first matching button group).

#include <optional>
#include <utility>
#include <vector>

template <class K, class V>
class Dictionary {
public:
    V* Find(const K& key) {
        for (auto& e : slots_)
            if (e && e->first == key) return &e->second;
        return nullptr;
    }
    const V* Find(const K& key) const { return const_cast<Dictionary*>(this)->Find(key); }
    bool ContainsKey(const K& key) const { return Find(key) != nullptr; }

    /// Adds a new key (filling the most recent hole first); false if it is present.
    bool Add(const K& key, V value) {
        if (ContainsKey(key)) return false;
        if (!free_.empty()) {
            slots_[free_.back()].emplace(key, std::move(value));
            free_.pop_back();
        } else {
            slots_.emplace_back(std::in_place, key, std::move(value));
        }
        ++count_;
        return true;
    }
    /// Sets the value of a key, adding it when missing.
    void Set(const K& key, V value) {
        if (V* v = Find(key))
            *v = std::move(value);
        else
            Add(key, std::move(value));
    }
    bool Remove(const K& key) {
        for (size_t i = 0; i < slots_.size(); ++i)
            if (slots_[i] && slots_[i]->first == key) {
                slots_[i].reset();
                free_.push_back(i);
                --count_;
                return true;
            }
        return false;
    }
    void Clear() {
        slots_.clear();
        free_.clear();
        count_ = 0;
    }
    size_t Count() const { return count_; }

    /// Keys in iteration order.
    std::vector<K> Keys() const {
        std::vector<K> out;
        for (const auto& e : slots_)
            if (e) out.push_back(e->first);
        return out;
    }

private:
    std::vector<std::optional<std::pair<K, V>>> slots_;
    std::vector<size_t> free_;
    size_t count_ = 0;
};
