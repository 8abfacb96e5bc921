#pragma once
// Records every broadcast of one message while it lives, for tests that assert what
// was broadcast. The payload types are the message's signature.

#include <string>
#include <tuple>
#include <type_traits>
#include <vector>

#include "core/MessageCtrl.h"
#include "engine/ListenerList.h"

namespace testing_support {

template <class... Args>
class MessageWatcher {
public:
    using Call = std::tuple<std::decay_t<Args>...>;

    explicit MessageWatcher(std::string name) : name_(std::move(name)) {
        subscription_ = MessageCtrl::AddListen(
            name_, Delegate<Args...>([this](Args... values) { calls_.emplace_back(values...); }));
    }
    MessageWatcher(const MessageWatcher&) = delete;
    MessageWatcher& operator=(const MessageWatcher&) = delete;

    const std::vector<Call>& calls() const { return calls_; }
    size_t count() const { return calls_.size(); }
    bool empty() const { return calls_.empty(); }
    const Call& last() const { return calls_.back(); }
    void Clear() { calls_.clear(); }

private:
    std::string name_;
    std::vector<Call> calls_;
    engine::Subscription subscription_;
};

} // namespace testing_support
