#include "screens/MonsterPanel.h"

#include <string>

#include "battle/RegionItem.h"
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
    if (continueBtn) continueBtn->onClick().AddListener([this] { OnHandleContinueBtn(); });
    PopupTools::OnMaskClick(maskObj, [this] { OnHandleClick(); });
}

void MonsterPanel::Init() {
    BasePanel::Init();
    MessageCtrl::AddListen("OnHandleMonster", Delegate<int>::Bind(this, &MonsterPanel::OnHandleMonster));
    listening_ = true;
}

MonsterPanel::~MonsterPanel() {
    StopListening();
}

void MonsterPanel::Dispose() {
    StopListening();
    BasePanel::Dispose();
}

void MonsterPanel::StopListening() {
    if (!listening_) return;
    listening_ = false;
    if (MessageCtrl::IsExist("OnHandleMonster"))
        MessageCtrl::RemoveListener("OnHandleMonster",
                                    Delegate<int>::Bind(this, &MonsterPanel::OnHandleMonster));
}

void MonsterPanel::OnHandleMonster(int monsterId) {
    auto config = ConfigData::Instance()->GetMonsterConfigByID(monsterId);
    if (!config) {
        engine::Debug::LogError("the monster config is not exist" + std::to_string(monsterId));
        return;
    }
    if (monsterBloodText) monsterBloodText->SetText(std::to_string(config->bloodValue));
    if (monsterAttackText) monsterAttackText->SetText(std::to_string(config->reduceValue));
    if (monsterNameText) monsterNameText->SetText(config->monsterIconName);
    if (monsterIconImage)
        monsterIconImage->SetSprite(AtlasCtrl::Instance()->LoadSprite("Monsters", config->iconName));
}

void MonsterPanel::Open() {
    PopupTools::ShowBanner(true);
    RegionItem::SetIsOverUI(true);
    PlayOpenAnimation(CallBack([] { AudioCtrl::Instance()->PlayAudio("compose_03"); }));
    BasePanel::Open();
}

void MonsterPanel::Close() {
    if (closing()) return;
    PopupTools::ShowBanner(false);
    RegionItem::SetIsOverUI(false);
    PlayCloseAnimation();
}

void MonsterPanel::OnHandleContinueBtn() {
    PopupTools::PlayBtn();
    Close();
}

void MonsterPanel::OnHandleClick() {
    OnHandleContinueBtn();
}
