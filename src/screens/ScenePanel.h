#pragma once
// The scene (backdrop) selection: one entry per scene record with its picture, name
// and bonus. Owned scenes equip with one tap; locked ones unlock, and equip at once,
// through a rewarded video. Equipping saves the choice and broadcasts
// "OnHandleRefreshScene", on which the board swaps the backdrop and applies the bonus.

#include <memory>
#include <string>
#include <vector>

#include "config/SceneConfig.h"
#include "core/CallBack.h"
#include "engine/Button.h"
#include "engine/Image.h"
#include "engine/ScrollRect.h"
#include "engine/Text.h"
#include "screens/PopupPanel.h"
#include "ui/BaseLogic.h"

class SceneItem : public std::enable_shared_from_this<SceneItem> {
public:
    static constexpr const char* kInUseText = "使用中";
    static constexpr const char* kUseText = "使用";

    SceneItem(engine::GameObject* obj, const SceneConfig& config, CallBack callBack);
    /// Connects the buttons and shows the state; separate from the constructor so the
    /// reward callback can hold the entry weakly.
    void Bind();

    /// The bonus line of a scene record ("" for type 0 and unknown types).
    static std::string InfoText(int attributeType, int attributeValue);

    /// "ADBtn" only while the scene is locked, "EquipBtn" only while it is owned,
    /// captioned "使用中" for the equipped scene and "使用" otherwise; a locked scene
    /// shows the locked frame and the lock.
    void RrefreshItemState();
    void OnHandleEquipBtn();
    void OnHandleADBtn();
    void OnHandleItemBtn() {}

    engine::GameObject* itemObj = nullptr;
    engine::Button* adBtn = nullptr;
    engine::Button* itemBtn = nullptr;
    engine::Button* equipBtn = nullptr;
    engine::Image* sceneIconImage = nullptr;
    engine::Text* infoText = nullptr;
    engine::Text* sceneNameText = nullptr;
    engine::Text* equipText = nullptr;
    /// The entry's own frame and the lock shown over a scene not owned yet.
    engine::Image* frameImage = nullptr;
    engine::GameObject* lockObj = nullptr;
    int sceneID = -1;
    CallBack clickCallBack;

private:
    /// Stores the scene as the equipped one, tells the board and refreshes the panel.
    void Equip();
};

class ScenePanel : public PopupPanel {
public:
    ScenePanel() = default;

    void Awaken() override;
    /// One entry per scene record, in table order, once.
    void Init() override;
    void Open() override;
    void Close() override;

    void OnHandleCloseBtn() { Close(); }
    void OnHandleClick() { Close(); }
    /// Refreshes every entry after one of them changed the equipped scene.
    void OnHandleCallBack();

    engine::Button* closeBtn = nullptr;
    engine::ScrollRect* itemScroll = nullptr;
    engine::RectTransform* itemContent = nullptr;
    std::vector<std::shared_ptr<SceneItem>> itemArr;
    std::string itemPath = "Panel/SceneItem";
    engine::GameObject* maskObj = nullptr;
};

class SceneLogic : public Base::BaseLogic {
public:
    void SetLogicId() override { btnType = PanelBtnType::ScenePanelBtn; }
    void BtnCallBack(PanelBtnType) override {}
    void InitPanel() override {}
};
