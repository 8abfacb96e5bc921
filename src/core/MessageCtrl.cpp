/*
 * Keeps one message table per engine world and supplies the lookups that the header's templates
 * build on.
 */
#include "core/MessageCtrl.h"

#include "engine/World.h"

MessageCtrl::Dic& MessageCtrl::messageDic() {
    return engine::WorldLocal<Dic>();
}

MessageCtrl::Entry* MessageCtrl::Find(std::string_view name) {
    auto& dic = messageDic().entries;
    auto it = dic.find(name);
    return it == dic.end() ? nullptr : &it->second;
}

bool MessageCtrl::IsExist(std::string_view name) {
    Entry* e = Find(name);
    // An entry outlives its last handler, so finding the name is not enough.
    return e && !e->Empty();
}

void MessageCtrl::ClearAllMessage() {
    messageDic().entries.clear();
}
