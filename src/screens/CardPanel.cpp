/*
 * Fills catalogue entries from unit records and switches between two tabs whose containers are
 * both kept built. Awaken has to find the containers first, because Init asks ContentFor for one
 * per record and builds a CardItem under it. Tab presses only flip visibility in RefreshCardList
 * and build nothing. Progress reaches the screen through IsReached, read for an entry when Init
 * builds it and again in CardPanel::Refresh; SetReached turns the answer into a look.
 */
#include "screens/CardPanel.h"

#include <string>

#include "battle/RegionCtrl.h"
#include "config/ConfigData.h"
#include "core/GameTools.h"
#include "screens/PopupTools.h"
#include "services/AtlasCtrl.h"

// -- entries --------------------------------------------------------------------------------

CardItem::CardItem(engine::GameObject* obj, const MonsterConfig& config)
    : itemObj(obj), recordId(config.id), recordAttackType(config.attackType) {
    // Without an object the handles stay empty and only the record id and attack type are kept, so
    // SetReached then does nothing.
    if (!obj) return;
    itemTrans = obj->transform();
    frameImage = obj->GetComponent<engine::Image>();
    container = obj->GetComponent<PanelContainer>();
    if (!container) {
        // The frame image is looked up before this point, so an entry without a registry can still
        // change its frame in SetReached; its texts, picture and lock are skipped.
        engine::Debug::LogError("the item has no parts registry" + obj->name());
        return;
    }
    container->PackDic();
    monsterImage = container->Get<engine::Image>("Icon");
    monsterNameText = container->Get<engine::Text>("IconName");
    bloodText = container->Get<engine::Text>("BloodValue");
    attackText = container->Get<engine::Text>("AttackValue");
    lockObj = container->Get<engine::GameObject>("Lock");
    if (bloodText) bloodText->SetText(std::to_string(config.bloodValue));
    if (attackText) attackText->SetText(std::to_string(config.reduceValue));
    if (monsterNameText) monsterNameText->SetText(config.monsterIconName);
    if (monsterImage) monsterImage->SetSprite(AtlasCtrl::Instance()->LoadSprite("Monsters", config.iconName));
}

void CardItem::SetReached(bool reached) {
    if (frameImage)
        frameImage->SetSprite(
            AtlasCtrl::Instance()->LoadSprite("Game", reached ? "UI_CardFrame" : "UI_CardFrameLocked"));
    if (lockObj) lockObj->SetActive(!reached);
    // Both colours are written out, so a picture darkened earlier returns to white once its unit
    // is reached.
    if (monsterImage)
        monsterImage->SetColor(reached ? engine::Color{1, 1, 1, 1} : engine::Color{0.16f, 0.17f, 0.22f, 1});
}

bool CardItem::IsReached(const MonsterConfig& config) {
    RegionCtrl* region = RegionCtrl::Instance();
    // Attack type 1 is measured against the dragon level, any other value against the warrior
    // level. With DragonLv 3, dragon ids up to 3 are reached and id 4 is not.
    return config.id <= (config.attackType == 1 ? region->DragonLv() : region->WarriorLv());
}

// -- shared tabs ------------------------------------------------------------------------------

void CardListPanel::Awaken() {
    PanelContainer* c = panelContainer.Get();
    // Without a registry no button is bound and ContentFor returns null, so Init builds no
    // entries.
    if (!c) return;
    closeBtn = c->Get<engine::Button>("CloseBtn");
    dragonBtn = c->Get<engine::Button>("DinosaursBtn");
    warriorBtn = c->Get<engine::Button>("WarriorsBtn");
    dragonText = c->Get<engine::Text>("DinosaurText");
    warriorText = c->Get<engine::Text>("WarriorText");
    dragonImage = c->Get<engine::Image>("DinosaurLine");
    warriorImage = c->Get<engine::Image>("WarriorsLine");
    itemScroll = c->Get<engine::ScrollRect>("CardList");
    dragonContent = c->Get<engine::RectTransform>("DinosaurContent");
    warriorContent = c->Get<engine::RectTransform>("WarriorContent");
    maskObj = c->Get<engine::GameObject>("Mask");
    if (warriorBtn) warriorBtn->onClick().AddListener([this] { OnHandleWarriorBtn(); });
    if (dragonBtn) dragonBtn->onClick().AddListener([this] { OnHandleDragonBtn(); });
    BindClose(closeBtn.Get(), maskObj.Get());
}

void CardListPanel::OnHandleDragonBtn() {
    PopupTools::PlayBtn();
    RefreshCardList(kDragonTab);
}

void CardListPanel::OnHandleWarriorBtn() {
    PopupTools::PlayBtn();
    RefreshCardList(kWarriorTab);
}

void CardListPanel::RefreshCardList(int btnType) {
    const bool dragons = btnType == kDragonTab;
    // Any value other than kDragonTab selects the warriors: passing 0 stores 2.
    selectedTab_ = dragons ? kDragonTab : kWarriorTab;
    const engine::Color white{1, 1, 1, 1};
    if (dragonText) dragonText->SetColor(dragons ? white : UnselectedColor());
    if (warriorText) warriorText->SetColor(dragons ? UnselectedColor() : white);
    if (dragonImage) dragonImage->SetEnabled(dragons);
    if (warriorImage) warriorImage->SetEnabled(!dragons);
    if (dragonContent) dragonContent->gameObject()->SetActive(dragons);
    if (warriorContent) warriorContent->gameObject()->SetActive(!dragons);
    // The scroll view has to follow the visible container, or dragging would move the hidden list.
    if (itemScroll) itemScroll->SetContent(dragons ? dragonContent.Get() : warriorContent.Get());
}

engine::RectTransform* CardListPanel::ContentFor(const MonsterConfig& config) const {
    return config.attackType == 1 ? dragonContent.Get() : warriorContent.Get();
}

// -- catalogue --------------------------------------------------------------------------------

void CardPanel::Init() {
    BasePanel::Init();
    // Drops the CardItem wrappers, not the scene objects under the containers, so this build is
    // meant to run once.
    itemArr.clear();
    for (const auto& config : ConfigData::Instance()->GetMonsterConfigArr()) {
        engine::RectTransform* parent = ContentFor(*config);
        if (!parent) continue;
        engine::GameObject* obj = GameTools::ResourceLoadRect(itemPath, parent);
        if (!obj) continue;
        itemArr.push_back(std::make_unique<CardItem>(obj, *config));
        itemArr.back()->SetReached(CardItem::IsReached(*config));
    }
    RefreshCardList(kDragonTab);
}

void CardPanel::Refresh() {
    BasePanel::Refresh();
    for (const auto& item : itemArr) {
        // The entry keeps no record, only its id, so the record is fetched again. If none is
        // found, the entry keeps its last look.
        auto config = ConfigData::Instance()->GetMonsterConfigByID(item->recordId);
        if (config) item->SetReached(CardItem::IsReached(*config));
    }
}
