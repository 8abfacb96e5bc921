#pragma once
// The synchronous message bus keyed by message name, one per engine world.
//
// Handlers under one name share one payload signature: the ordered static types of
// zero to three values, each enumeration a type of its own; a text literal travels as
// a std::string. A broadcast calls the handlers as they stood when it began, in
// registration order, before it returns; handlers may broadcast further messages
// (delivered completely first).
//
// AddListen returns a Connection for the listener's owner to keep in an
// engine::Subscription (or Subscriptions): the handler goes when its owner does.
// RemoveListener still removes a handler by its callback.

#include <memory>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <typeindex>
#include <unordered_map>

#include "core/CallBack.h"
#include "engine/Debug.h"
#include "engine/ListenerList.h"

namespace message_detail {
/// The payload type a broadcast value travels as: text pointers become strings.
template <class T>
struct PayloadOf {
    using type = T;
};
template <>
struct PayloadOf<const char*> {
    using type = std::string;
};
template <>
struct PayloadOf<char*> {
    using type = std::string;
};
template <class T>
using Payload = typename PayloadOf<T>::type;
} // namespace message_detail

class MessageCtrl {
public:
    using CallBack = Delegate<>;
    template <class... Args>
    using Handler = Delegate<Args...>;

    template <class... Args>
    [[nodiscard]] static engine::Connection AddListen(std::string_view messageName,
                                                      const Handler<Args...>& callBack);

    /// Publishes with the static types of the values as the payload signature.
    template <class... Args>
    static void BroadMessage(std::string_view messageName, Args... values) {
        Deliver<message_detail::Payload<Args>...>(messageName,
                                                  message_detail::Payload<Args>(std::move(values))...);
    }

    /// Removes the most recent registration equal to the callback.
    template <class... Args>
    static void RemoveListener(std::string_view messageName, const Handler<Args...>& callBack);

    /// Whether the name has at least one handler.
    static bool IsExist(std::string_view messageName);
    static void ClearAllMessage();

private:
    template <class... Args>
    using List = engine::ListenerList<Handler<Args...>>;
    struct Entry {
        std::type_index signature = typeid(void);
        std::shared_ptr<void> handlers; // List<Args...>
        size_t (*count)(const void*) = nullptr;
        bool Empty() const { return !handlers || count(handlers.get()) == 0; }
    };
    struct Hash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    struct Dic {
        std::unordered_map<std::string, Entry, Hash, std::equal_to<>> entries;
    };
    static Dic& messageDic();
    static Entry* Find(std::string_view name);
    template <class... Args>
    static std::type_index SignatureOf() {
        return typeid(std::tuple<Args...>);
    }
    template <class... Args>
    static void Deliver(std::string_view messageName, Args... values);
};

template <class... Args>
engine::Connection MessageCtrl::AddListen(std::string_view messageName, const Handler<Args...>& callBack) {
    auto& dic = messageDic().entries;
    auto it = dic.find(messageName);
    if (it == dic.end()) it = dic.emplace(std::string(messageName), Entry{}).first;
    Entry& e = it->second;
    if (!e.Empty() && e.signature != SignatureOf<Args...>()) {
        engine::Debug::LogError("the messageName is exist" + std::string(messageName));
        return {};
    }
    if (!e.handlers || e.signature != SignatureOf<Args...>()) {
        e.signature = SignatureOf<Args...>();
        e.handlers = std::make_shared<List<Args...>>();
        e.count = [](const void* p) { return static_cast<const List<Args...>*>(p)->size(); };
    }
    return static_cast<List<Args...>*>(e.handlers.get())->Add(callBack);
}

template <class... Args>
void MessageCtrl::Deliver(std::string_view messageName, Args... values) {
    Entry* e = Find(messageName);
    if (!e || e->Empty()) {
        engine::Debug::LogError("the message name is not exist" + std::string(messageName));
        return;
    }
    if (e->signature != SignatureOf<Args...>()) {
        engine::Debug::LogError("the call Back is null, the callBack type is not same" +
                                std::string(messageName));
        return;
    }
    // Hold the list (and the snapshot): a handler may remove the name's last handler.
    std::shared_ptr<void> keep = e->handlers;
    static_cast<const List<Args...>*>(keep.get())->Invoke(values...);
}

template <class... Args>
void MessageCtrl::RemoveListener(std::string_view messageName, const Handler<Args...>& callBack) {
    Entry* e = Find(messageName);
    if (!e || e->Empty()) {
        engine::Debug::LogError("the message name is not exist" + std::string(messageName));
        return;
    }
    if (e->signature != SignatureOf<Args...>()) return;
    static_cast<List<Args...>*>(e->handlers.get())->RemoveLast([&callBack](const Handler<Args...>& h) {
        return h == callBack;
    });
}
