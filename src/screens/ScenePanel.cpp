/*
 * Builds one list entry for each scene record and keeps the entries in step with the saved
 * ownership and selection. A tap on an entry stores the scene id in the user data, broadcasts the
 * change and then calls back into the panel, which makes all entries read the user data again.
 * Entries hold no ownership flag of their own. The panel owns them through shared pointers, while
 * button and reward callbacks hold them weakly, so a late callback cannot reach a destroyed entry.
 */
#include "screens/ScenePanel.h"

#include <fmt/format.h>

#include "config/ConfigData.h"
#include "core/GameTools.h"
#include "core/MessageCtrl.h"
#include "player/UserdataCtrl.h"
#include "screens/PopupTools.h"
#include "services/ADManager.h"
#include "services/AtlasCtrl.h"
#include "services/AudioCtrl.h"

// -- entries ----------------------------------------------------------------------------------

SceneItem::SceneItem(engine::GameObject* obj, const SceneConfig& config, CallBack callBack)
    : itemObj(obj), sceneID(config.sceneId), clickCallBack(std::move(callBack)) {
    if (!obj) return;
    PanelContainer* c = obj->GetComponent<PanelContainer>();
    // Without the registry the handles stay empty. The entry still goes into the list, which works
    // because the later methods test each handle before using it.
    if (!c) {
        engine::Debug::LogError("the item has no parts registry" + obj->name());
        return;
    }
    c->PackDic();
    adBtn = c->Get<engine::Button>("ADBtn");
    itemBtn = obj->GetComponent<engine::Button>();
    frameImage = obj->GetComponent<engine::Image>();
    lockObj = c->Get<engine::GameObject>("Lock");
    equipBtn = c->Get<engine::Button>("EquipBtn");
    sceneIconImage = c->Get<engine::Image>("Icon");
    infoText = c->Get<engine::Text>("SceneInfo");
    sceneNameText = c->Get<engine::Text>("SceneName");
    equipText = c->Get<engine::Text>("EquipText");
    if (sceneNameText) sceneNameText->SetText(config.sceneName);
    if (sceneIconImage) {
        sceneIconImage->SetSprite(AtlasCtrl::Instance()->LoadSprite("Scenes", config.sceneIcon));
        sceneIconImage->SetNativeSize();
    }
    if (infoText) infoText->SetText(InfoText(config.attributeType, config.attributeValue));
}

// Must run on an entry that a shared_ptr already owns. In the constructor weak_from_this would
// still be empty, and each click would then be dropped without a sign.
void SceneItem::Bind() {
    std::weak_ptr<SceneItem> self = weak_from_this();
    auto call = [self](void (SceneItem::*fn)()) {
        return [self, fn] {
            // The locked pointer keeps the entry alive until the handler returns, even if the
            // panel clears its list during the call.
            if (auto item = self.lock()) ((*item).*fn)();
        };
    };
    if (adBtn) adBtn->onClick().AddListener(call(&SceneItem::OnHandleADBtn));
    if (itemBtn) itemBtn->onClick().AddListener(call(&SceneItem::OnHandleItemBtn));
    if (equipBtn) equipBtn->onClick().AddListener(call(&SceneItem::OnHandleEquipBtn));
    RrefreshItemState();
}

// The value is a whole percentage and is inserted unchanged: type 2 with value 15 gives "血量 +15%".
std::string SceneItem::InfoText(int attributeType, int attributeValue) {
    switch (attributeType) {
    case 1:
        return fmt::format("金币掉落 +{0}%", attributeValue);
    case 2:
        return fmt::format("血量 +{0}%", attributeValue);
    case 3:
        return fmt::format("攻击力 +{0}%", attributeValue);
    default:
        return "";
    }
}

void SceneItem::RrefreshItemState() {
    UserdataCtrl* user = UserdataCtrl::Instance();
    const bool owned = user->IsExistScene(sceneID);
    if (adBtn) adBtn->gameObject()->SetActive(!owned);
    if (equipBtn) equipBtn->gameObject()->SetActive(owned);
    // Ownership is part of the test, so a saved id of a scene that is not owned never shows as in
    // use.
    const bool inUse = owned && user->SceneId() == sceneID;
    if (owned && equipText) equipText->SetText(inUse ? kInUseText : kUseText);
    AtlasCtrl* atlas = AtlasCtrl::Instance();
    if (frameImage)
        frameImage->SetSprite(atlas->LoadSprite("Game", owned ? "UI_CardFrame" : "UI_CardFrameLocked"));
    if (lockObj) lockObj->SetActive(!owned);
    // The scene in use reads as settled, the others invite a tap.
    if (auto* look = equipBtn ? equipBtn->gameObject()->GetComponent<engine::Image>() : nullptr)
        look->SetSprite(atlas->LoadSprite("Game", inUse ? "UI_BtnGray" : "UI_BtnGreen"));
}

void SceneItem::OnHandleEquipBtn() {
    // A tap on the scene already in use ends here, with no sound, no save and no broadcast.
    if (UserdataCtrl::Instance()->SceneId() == sceneID) return;
    AudioCtrl::Instance()->PlayAudio("compose");
    Equip();
}

void SceneItem::OnHandleADBtn() {
    PopupTools::PlayBtn();
    // The id is copied so that the reward can be stored without the entry.
    const int id = sceneID;
    std::weak_ptr<SceneItem> self = weak_from_this();
    ADManager::Instance()->ShowRewardVideo(CallBack([id, self] {
        // The unlock is the reward: it is kept even when the panel went away meanwhile.
        UserdataCtrl::Instance()->AddScene(id);
        // Equip also refreshes the panel, so it is used only while the entry still exists.
        if (auto item = self.lock()) {
            item->Equip();
            return;
        }
        // With the entry gone, the same save and broadcast are done directly; there is no list
        // left to refresh through it.
        UserdataCtrl::Instance()->UpdateSceneId(id);
        MessageCtrl::BroadMessage("OnHandleRefreshScene");
    }));
}

void SceneItem::Equip() {
    // The id is saved before the broadcast and the callback, because the entries read it back from
    // the user data when they refresh.
    UserdataCtrl::Instance()->UpdateSceneId(sceneID);
    MessageCtrl::BroadMessage("OnHandleRefreshScene");
    // Held: the refresh may replace this entry's callback value.
    CallBack callBack = clickCallBack;
    if (callBack) callBack();
}

// -- panel ------------------------------------------------------------------------------------

void ScenePanel::Awaken() {
    PanelContainer* c = panelContainer.Get();
    if (!c) return;
    closeBtn = c->Get<engine::Button>("CloseBtn");
    itemScroll = c->Get<engine::ScrollRect>("SceneList");
    itemContent = c->Get<engine::RectTransform>("Content");
    maskObj = c->Get<engine::GameObject>("Mask");
    BindClose(closeBtn.Get(), maskObj.Get());
}

void ScenePanel::Init() {
    BasePanel::Init();
    // Dropping the old entries lets their weak pointers expire. A video reward that arrives
    // afterwards takes the path without an entry.
    itemArr.clear();
    if (!itemContent) return;
    // All entries share this callback: equipping one must also repaint the one that was in use
    // before, or two would carry the in-use caption.
    CallBack refresh = CallBack::Bind(this, &ScenePanel::OnHandleCallBack);
    for (const auto& config : ConfigData::Instance()->GetSceneConfigArr()) {
        engine::GameObject* obj = GameTools::ResourceLoadRect(itemPath, itemContent.Get());
        // A prefab that fails to load costs only its own entry; the rest of the list is still
        // built.
        if (!obj) continue;
        auto item = std::make_shared<SceneItem>(obj, *config, refresh);
        item->Bind();
        itemArr.push_back(std::move(item));
    }
}

void ScenePanel::OnHandleCallBack() {
    for (const auto& item : itemArr)
        item->RrefreshItemState();
}
