#include "screens/CardADPanel.h"

#include "battle/BoardInputLock.h"
#include "battle/RegionCtrl.h"
#include "config/ConfigData.h"
#include "core/GameTools.h"
#include "screens/PopupTools.h"
#include "services/ADManager.h"

// -- entries ----------------------------------------------------------------------------------

CardADItem::CardADItem(engine::GameObject* obj, const MonsterConfig& config) : CardItem(obj, config) {
    monsterId = config.id;
    if (!container) return;
    adBtn = container->Get<engine::Button>("ADBtn");
    if (adBtn) adBtn->onClick().AddListener([this] { OnHandleADBtn(); });
}

void CardADItem::OnHandleADBtn() {
    PopupTools::PlayBtn();
    // A full board would swallow the reward (nothing can be placed), so the video is
    // not offered then.
    if (!PopupTools::BoardHasFreeCell()) {
        PopupTools::ShowTip(kBoardFullTip);
        return;
    }
    // The entry may be rebuilt before the reward arrives: keep only the id.
    const int id = monsterId;
    ADManager::Instance()->ShowRewardVideo(CallBack([id] {
        if (!PopupTools::BoardHasFreeCell()) {
            PopupTools::ShowTip(kBoardFullTip);
            return;
        }
        RegionCtrl::Instance()->AppendMonster(1, id);
    }));
}

// -- advertisement catalogue -------------------------------------------------------------------

void CardADPanel::Open() {
    PlayOpenAnimation();
    BoardInputLock::SetLocked(true);
    BasePanel::Open();
    PopupTools::ShowBanner(true);
}

void CardADPanel::Refresh() {
    BasePanel::Refresh();
    itemList.clear();
    // At once, not at the end of the frame: the new entries must be the only ones.
    for (engine::RectTransform* content : {dragonContent.Get(), warriorContent.Get()}) {
        if (!content) continue;
        for (int i = content->childCount(); i-- > 0;)
            engine::Object::DestroyImmediate(content->GetChild(i)->gameObject());
    }
    RegionCtrl* region = RegionCtrl::Instance();
    for (const auto& config : ConfigData::Instance()->GetMonsterConfigArr()) {
        if (config->attackType == 1 && config->id > region->DragonLv()) continue;
        if (config->attackType != 1 && config->id > region->WarriorLv()) continue;
        engine::RectTransform* parent = ContentFor(*config);
        if (!parent) continue;
        engine::GameObject* obj = GameTools::ResourceLoadRect(itemPath, parent);
        if (!obj) continue;
        itemList.push_back(std::make_unique<CardADItem>(obj, *config));
    }
    RefreshCardList(kDragonTab);
}
