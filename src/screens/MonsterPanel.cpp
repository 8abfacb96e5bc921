/*
 * Fills a popup with one unit's picture, name and two values when a message delivers the unit's
 * id. Awaken finds the parts and hands closing to the popup base; the subscription lasts from Init
 * to Dispose, not from open to close.
 */
#include "screens/MonsterPanel.h"

#include <string>

#include "config/ConfigData.h"
#include "core/MessageCtrl.h"
#include "engine/Debug.h"
#include "screens/PopupTools.h"
#include "services/AtlasCtrl.h"
#include "services/AudioCtrl.h"

void MonsterPanel::Awaken() {
    PanelContainer* c = panelContainer.Get();
    if (!c) return;
    continueBtn = c->Get<engine::Button>("ContinueBtn");
    maskObj = c->Get<engine::GameObject>("Mask");
    monsterIconImage = c->Get<engine::Image>("Icon");
    monsterNameText = c->Get<engine::Text>("IconName");
    monsterBloodText = c->Get<engine::Text>("BloodValue");
    monsterAttackText = c->Get<engine::Text>("AttackValue");
    BindClose(continueBtn.Get(), maskObj.Get());
}

void MonsterPanel::Init() {
    BasePanel::Init();
    monsterMessage_ =
        MessageCtrl::AddListen("OnHandleMonster", Delegate<int>::Bind(this, &MonsterPanel::OnHandleMonster));
}

MonsterPanel::~MonsterPanel() = default;

void MonsterPanel::Dispose() {
    monsterMessage_.Reset();
    BasePanel::Dispose();
}

void MonsterPanel::OnHandleMonster(int monsterId) {
    auto config = ConfigData::Instance()->GetMonsterConfigByID(monsterId);
    if (!config) {
        engine::Debug::LogError("the monster config is not exist" + std::to_string(monsterId));
        return;
    }
    // The attack text shows the record's reduceValue. Parts are checked one by one, so a missing
    // one does not keep the others from being filled.
    if (monsterBloodText) monsterBloodText->SetText(std::to_string(config->bloodValue));
    if (monsterAttackText) monsterAttackText->SetText(std::to_string(config->reduceValue));
    if (monsterNameText) monsterNameText->SetText(config->monsterIconName);
    if (monsterIconImage)
        monsterIconImage->SetSprite(AtlasCtrl::Instance()->LoadSprite("Monsters", config->iconName));
}

// PopupPanel::Open passes this to the scale-in, so the sound plays at its end, or at once when
// there is no anchor.
CallBack MonsterPanel::OpenDone() const {
    return CallBack([] { AudioCtrl::Instance()->PlayAudio("compose_03"); });
}
