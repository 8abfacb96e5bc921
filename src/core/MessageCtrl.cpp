#include "core/MessageCtrl.h"

#include "engine/StaticReset.h"

MessageCtrl::Dic& MessageCtrl::messageDic() {
    static Dic* dic = [] {
        auto* d = new Dic();
        engine::StaticReset::Add([d] { d->clear(); });
        return d;
    }();
    return *dic;
}

MessageCtrl::Entry* MessageCtrl::Find(std::string_view name) {
    auto& dic = messageDic();
    auto it = dic.find(name);
    return it == dic.end() ? nullptr : &it->second;
}

bool MessageCtrl::IsExist(std::string_view name) { return Find(name) != nullptr; }

void MessageCtrl::ClearAllMessage() { messageDic().clear(); }
