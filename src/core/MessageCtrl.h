#pragma once
// The process-wide synchronous message bus keyed by message name.
//
// Handlers under one name share one payload signature: the ordered static types of
// zero to three values, each enumeration a type of its own. A broadcast calls the
// handlers as they stood when it began, in registration order, before it returns;
// handlers may broadcast further messages (delivered completely first).

#include <memory>
#include <string>
#include <string_view>
#include <tuple>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "core/CallBack.h"
#include "engine/Debug.h"

class MessageCtrl {
public:
    using CallBack = Delegate<>;
    template <class... Args>
    using Handler = Delegate<Args...>;

    template <class... Args>
    static void AddListen(std::string_view messageName, const Handler<Args...>& callBack);

    /// Publishes with the static types of the values as the payload signature.
    template <class... Args>
    static void BroadMessage(std::string_view messageName, Args... values);

    template <class... Args>
    static void RemoveListener(std::string_view messageName, const Handler<Args...>& callBack);

    static bool IsExist(std::string_view messageName);
    static void ClearAllMessage();

private:
    struct Entry {
        std::type_index signature = typeid(void);
        bool hasHandlers = false;
        std::shared_ptr<const void> handlers; // const std::vector<Handler<Args...>>
    };
    struct Hash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    using Dic = std::unordered_map<std::string, Entry, Hash, std::equal_to<>>;
    static Dic& messageDic();
    static Entry* Find(std::string_view name);
    template <class... Args>
    static std::type_index SignatureOf() {
        return typeid(std::tuple<Args...>);
    }
};

template <class... Args>
void MessageCtrl::AddListen(std::string_view messageName, const Handler<Args...>& callBack) {
    using List = std::vector<Handler<Args...>>;
    auto& dic = messageDic();
    auto it = dic.find(messageName);
    if (it == dic.end()) it = dic.emplace(std::string(messageName), Entry{}).first;
    Entry& e = it->second;
    if (e.hasHandlers && e.signature != SignatureOf<Args...>()) {
        engine::Debug::LogError("the messageName is exist" + std::string(messageName));
        return;
    }
    auto next = e.hasHandlers ? std::make_shared<List>(*std::static_pointer_cast<const List>(e.handlers))
                              : std::make_shared<List>();
    next->push_back(callBack);
    e.signature = SignatureOf<Args...>();
    e.handlers = std::move(next);
    e.hasHandlers = true;
}

template <class... Args>
void MessageCtrl::BroadMessage(std::string_view messageName, Args... values) {
    using List = std::vector<Handler<Args...>>;
    Entry* e = Find(messageName);
    if (!e) {
        engine::Debug::LogError("the message name is not exist" + std::string(messageName));
        return;
    }
    if (!e->hasHandlers || e->signature != SignatureOf<Args...>()) {
        engine::Debug::LogError("the call Back is null, the callBack type is not same" + std::string(messageName));
        return;
    }
    // Hold the list as it stood: handlers added meanwhile wait for the next broadcast.
    auto held = std::static_pointer_cast<const List>(e->handlers);
    for (const auto& h : *held) h(values...);
}

template <class... Args>
void MessageCtrl::RemoveListener(std::string_view messageName, const Handler<Args...>& callBack) {
    using List = std::vector<Handler<Args...>>;
    auto& dic = messageDic();
    auto it = dic.find(messageName);
    if (it == dic.end()) {
        engine::Debug::LogError("the message name is not exist" + std::string(messageName));
        return;
    }
    Entry& e = it->second;
    if (e.hasHandlers && e.signature == SignatureOf<Args...>()) {
        const auto& list = *std::static_pointer_cast<const List>(e.handlers);
        for (size_t i = list.size(); i-- > 0;) {
            if (list[i] == callBack) {
                auto next = std::make_shared<List>(list);
                next->erase(next->begin() + static_cast<std::ptrdiff_t>(i));
                e.hasHandlers = !next->empty();
                e.handlers = std::move(next);
                break;
            }
        }
    }
    if (!e.hasHandlers) dic.erase(it);
}
