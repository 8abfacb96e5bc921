#pragma once
// Callback values holding an ordered list of functions; each entry is a target object
// and a function, and two entries are equal when both are the same. Invoking calls the
// entries in order. The entry list is the engine's copy-on-write list, so copying a
// value is cheap and an entry may change or drop the value that is calling it.

#include <array>
#include <cstring>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "engine/ListenerList.h"

template <class... Args>
class Delegate {
public:
    using Function = std::function<void(Args...)>;

    Delegate() = default;
    Delegate(std::nullptr_t) {}

    /// A free function: its identity is the function pointer.
    Delegate(void (*fn)(Args...)) {
        if (fn) Push(Entry{nullptr, KeyOf(fn), Function(fn)});
    }

    /// A lambda or other callable: identity is unique to this construction, so only
    /// copies of this value compare equal to it.
    template <class F, class = std::enable_if_t<std::is_invocable_v<F&, Args...> &&
                                                !std::is_same_v<std::decay_t<F>, Delegate> &&
                                                !std::is_pointer_v<std::decay_t<F>>>>
    Delegate(F&& f) {
        static int uniqueCounter = 0;
        Key key{};
        int id = ++uniqueCounter;
        std::memcpy(key.data(), &id, sizeof id);
        const void* tag = &uniqueCounter;
        Push(Entry{tag, key, Function(std::forward<F>(f))});
    }

    /// A member function of a target object: equal to every other binding of the same
    /// object and member.
    template <class T>
    static Delegate Bind(T* target, void (T::*fn)(Args...)) {
        Delegate d;
        d.Push(Entry{target, KeyOf(fn), [target, fn](Args... args) { (target->*fn)(args...); }});
        return d;
    }

    /// Appends the other value's entries (the `+=` of combined callbacks).
    Delegate& operator+=(const Delegate& other) {
        entries_.append(other.entries_);
        return *this;
    }

    /// Removes the last entry equal to each of the other value's entries.
    Delegate& operator-=(const Delegate& other) {
        auto theirs = other.entries_.snapshot();
        if (!theirs) return *this;
        for (const auto& e : *theirs)
            entries_.erase_last([&e](const Entry& mine) { return mine.SameAs(e); });
        return *this;
    }

    void operator()(Args... args) const {
        // Hold the list: an entry may reassign or destroy this value while it runs.
        auto entries = entries_.snapshot();
        if (!entries) return;
        for (const auto& e : *entries)
            e.fn(args...);
    }
    void Invoke(Args... args) const { (*this)(args...); }

    explicit operator bool() const { return !entries_.empty(); }
    bool IsEmpty() const { return entries_.empty(); }
    size_t Count() const { return entries_.size(); }

    /// Whether both values hold the same entries in the same order (with one entry
    /// each, the identity test used when removing registrations).
    friend bool operator==(const Delegate& a, const Delegate& b) {
        if (a.Count() != b.Count()) return false;
        auto x = a.entries_.snapshot();
        auto y = b.entries_.snapshot();
        for (size_t i = 0; i < a.Count(); ++i)
            if (!(*x)[i].SameAs((*y)[i])) return false;
        return true;
    }
    friend bool operator==(const Delegate& a, std::nullptr_t) { return a.IsEmpty(); }

private:
    using Key = std::array<unsigned char, 2 * sizeof(void*)>;
    struct Entry {
        const void* target;
        Key key;
        Function fn;
        bool SameAs(const Entry& o) const { return target == o.target && key == o.key; }
    };

    template <class P>
    static Key KeyOf(P p) {
        static_assert(sizeof(P) <= sizeof(Key));
        Key key{};
        std::memcpy(key.data(), &p, sizeof(P));
        return key;
    }

    void Push(Entry e) { entries_.push_back(std::move(e)); }

    engine::CowList<Entry> entries_;
};

/// The parameterless callback used by the frame dispatcher, timers, panels and ads.
using CallBack = Delegate<>;
using IntCallBack = Delegate<int>;
