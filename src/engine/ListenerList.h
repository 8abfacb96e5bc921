#pragma once
// The one copy-on-write listener list behind every subscription point (the message
// bus, the frame dispatcher, the log event, UI events, callback values), and the
// tokens that end a subscription.
//
// A caller walks the list as it stood when the walk began, so a listener may add or
// remove listeners (itself included) while it runs. Adding returns a Connection, kept
// in a Subscription, which removes the listener when it is destroyed; whoever the
// listener calls into owns that Subscription, so the listener never outlives it. A
// Connection whose list is gone (its world ended) does nothing.

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace engine {

/// A shared, immutable vector replaced on every change: copies are cheap and a holder
/// of the old vector keeps walking it undisturbed.
template <class T>
class CowList {
public:
    using Snapshot = std::shared_ptr<const std::vector<T>>;

    const Snapshot& snapshot() const { return items_; }
    size_t size() const { return items_ ? items_->size() : 0; }
    bool empty() const { return size() == 0; }
    void clear() { items_.reset(); }

    void push_back(T item) {
        auto next = items_ ? std::make_shared<std::vector<T>>(*items_) : std::make_shared<std::vector<T>>();
        next->push_back(std::move(item));
        items_ = std::move(next);
    }
    void append(const CowList& other) {
        if (other.empty()) return;
        if (empty()) {
            items_ = other.items_;
            return;
        }
        auto next = std::make_shared<std::vector<T>>(*items_);
        next->insert(next->end(), other.items_->begin(), other.items_->end());
        items_ = std::move(next);
    }
    /// Removes the last item matching the predicate; true when one was removed.
    template <class Pred>
    bool erase_last(Pred&& pred) {
        if (!items_) return false;
        for (size_t i = items_->size(); i-- > 0;) {
            if (pred((*items_)[i])) {
                auto next = std::make_shared<std::vector<T>>(*items_);
                next->erase(next->begin() + static_cast<std::ptrdiff_t>(i));
                if (next->empty())
                    items_.reset();
                else
                    items_ = std::move(next);
                return true;
            }
        }
        return false;
    }

private:
    Snapshot items_;
};

namespace detail {
struct ListenerOwner {
    virtual ~ListenerOwner() = default;
    virtual void Disconnect(uint64_t id) = 0;
    virtual bool Contains(uint64_t id) const = 0;
};
} // namespace detail

/// Names one listener in one list.
class Connection {
public:
    Connection() = default;
    Connection(std::weak_ptr<detail::ListenerOwner> owner, uint64_t id) : owner_(std::move(owner)), id_(id) {}

    /// Removes the listener if its list still has it.
    void Disconnect() {
        if (auto o = owner_.lock()) o->Disconnect(id_);
        owner_.reset();
    }
    bool Connected() const {
        auto o = owner_.lock();
        return o && o->Contains(id_);
    }
    uint64_t id() const { return id_; }

private:
    std::weak_ptr<detail::ListenerOwner> owner_;
    uint64_t id_ = 0;
};

/// Owns one subscription: destroying or resetting it removes the listener.
class Subscription {
public:
    Subscription() = default;
    Subscription(Connection c) : connection_(std::move(c)) {}
    Subscription& operator=(Connection c) {
        Reset();
        connection_ = std::move(c);
        return *this;
    }
    Subscription(Subscription&& o) noexcept : connection_(std::exchange(o.connection_, {})) {}
    Subscription& operator=(Subscription&& o) noexcept {
        if (this != &o) {
            Reset();
            connection_ = std::exchange(o.connection_, {});
        }
        return *this;
    }
    Subscription(const Subscription&) = delete;
    Subscription& operator=(const Subscription&) = delete;
    ~Subscription() { Reset(); }

    void Reset() { std::exchange(connection_, {}).Disconnect(); }
    /// Lets the listener live on without this owner.
    Connection Release() { return std::exchange(connection_, {}); }
    bool Connected() const { return connection_.Connected(); }

private:
    Connection connection_;
};

/// The owner's end for one-shot callbacks of services that hand back no connection (a
/// timer's or a sign-in's completion): a callback wrapped by Guard does nothing once
/// End has run or the Lifetime is destroyed; a callback that must act either way (pay
/// a reward whether or not its screen still stands) asks a Watch. Listeners use
/// Subscription instead.
class Lifetime {
public:
    /// Tells whether the Lifetime it came from still runs.
    class Watch {
    public:
        bool Alive() const { return !life_.expired(); }

    private:
        friend class Lifetime;
        explicit Watch(std::weak_ptr<const char> life) : life_(std::move(life)) {}
        std::weak_ptr<const char> life_;
    };

    Lifetime() = default;
    Lifetime(const Lifetime&) = delete;
    Lifetime& operator=(const Lifetime&) = delete;

    template <class F>
    auto Guard(F fn) const {
        return [life = std::weak_ptr<const char>(token_), fn = std::move(fn)](auto&&... args) {
            if (life.lock()) fn(std::forward<decltype(args)>(args)...);
        };
    }
    Watch Observe() const { return Watch(token_); }
    void End() { token_.reset(); }
    bool Ended() const { return !token_; }

private:
    std::shared_ptr<const char> token_ = std::make_shared<const char>('\0');
};

/// The subscriptions of one owner (a component, a manager), ended together.
class Subscriptions {
public:
    Subscriptions& operator+=(Connection c) {
        list_.emplace_back(std::move(c));
        return *this;
    }
    void Clear() { list_.clear(); }
    size_t size() const { return list_.size(); }

private:
    std::vector<Subscription> list_;
};

/// Listeners of one event, called in the order they were added.
template <class Fn>
class ListenerList {
public:
    struct Item {
        uint64_t id;
        Fn fn;
    };

    ListenerList() : state_(std::make_shared<State>()) {}
    /// A copy gets the same listeners; connections keep naming the original's.
    ListenerList(const ListenerList& o) : state_(std::make_shared<State>(*o.state_)) {}
    ListenerList& operator=(const ListenerList& o) {
        if (this != &o) state_ = std::make_shared<State>(*o.state_);
        return *this;
    }

    Connection Add(Fn fn) {
        uint64_t id = ++state_->nextId;
        state_->items.push_back(Item{id, std::move(fn)});
        return Connection(state_, id);
    }
    bool Remove(uint64_t id) {
        return state_->items.erase_last([id](const Item& i) { return i.id == id; });
    }
    /// Removes the most recent listener whose function matches.
    template <class Pred>
    bool RemoveLast(Pred&& pred) {
        return state_->items.erase_last([&pred](const Item& i) { return pred(i.fn); });
    }
    void Clear() { state_->items.clear(); }
    size_t size() const { return state_->items.size(); }
    bool empty() const { return state_->items.empty(); }

    /// The list as it stands now; walking it is unaffected by later changes.
    typename CowList<Item>::Snapshot Snapshot() const { return state_->items.snapshot(); }

    /// Calls every listener of the list as it stood when the call began.
    template <class... A>
    void Invoke(A&&... args) const {
        auto held = state_->items.snapshot();
        if (!held) return;
        for (const Item& i : *held)
            if (i.fn) i.fn(args...);
    }

private:
    struct State : detail::ListenerOwner {
        CowList<Item> items;
        uint64_t nextId = 0;
        void Disconnect(uint64_t id) override {
            items.erase_last([id](const Item& i) { return i.id == id; });
        }
        bool Contains(uint64_t id) const override {
            auto s = items.snapshot();
            if (!s) return false;
            for (const Item& i : *s)
                if (i.id == id) return true;
            return false;
        }
    };
    std::shared_ptr<State> state_;
};

} // namespace engine
