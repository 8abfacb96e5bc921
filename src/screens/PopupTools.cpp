/*
 * Static helpers that pass popup requests on to the advert, audio, panel, message and user-data
 * singletons; the class itself keeps no state.
 */
#include "screens/PopupTools.h"

#include <algorithm>

#include "core/MessageCtrl.h"
#include "player/UserdataCtrl.h"
#include "services/ADManager.h"
#include "services/AudioCtrl.h"
#include "ui/UIEventListener.h"
#include "ui/UIPanelCtrl.h"

void PopupTools::ShowBanner(bool state) {
    if (ADManager* ad = ADManager::Find()) ad->ShowBanner(state);
}

void PopupTools::PlayBtn() {
    AudioCtrl::Instance()->PlayAudio("btn");
}

void PopupTools::ShowTip(const std::string& text) {
    // TipPanel subscribes to the message in its Awaken, so a broadcast sent before its first
    // opening would reach no tip panel.
    UIPanelCtrl::Instance()->OpenPanel(PanelType::TipPanel);
    MessageCtrl::BroadMessage("OnHandleTipMessage", text);
}

bool PopupTools::BoardHasFreeCell() {
    const auto& board = UserdataCtrl::Instance()->MonsterArr();
    // A cell holding -1 is free; an empty board gives false.
    return std::find(board.begin(), board.end(), -1) != board.end();
}

void PopupTools::OnMaskClick(engine::GameObject* maskObj, std::function<void()> onClick) {
    if (!maskObj) return;
    UIEventListener::RegisterListener(maskObj)->onClick =
        [onClick = std::move(onClick)](engine::GameObject*) { onClick(); };
}
