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

    engine::Handle<engine::GameObject> itemObj;
    engine::Handle<engine::Button> adBtn;
    engine::Handle<engine::Button> itemBtn;
    engine::Handle<engine::Button> equipBtn;
    engine::Handle<engine::Image> sceneIconImage;
    engine::Handle<engine::Text> infoText;
    engine::Handle<engine::Text> sceneNameText;
    engine::Handle<engine::Text> equipText;
    /// The entry's own frame and the lock shown over a scene not owned yet.
    engine::Handle<engine::Image> frameImage;
    engine::Handle<engine::GameObject> lockObj;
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

    /// The scene list closes without the click sound.
    void OnHandleCloseBtn() override { Close(); }
    void OnHandleClick() override { Close(); }
    /// Refreshes every entry after one of them changed the equipped scene.
    void OnHandleCallBack();

    engine::Handle<engine::Button> closeBtn;
    engine::Handle<engine::ScrollRect> itemScroll;
    engine::Handle<engine::RectTransform> itemContent;
    std::vector<std::shared_ptr<SceneItem>> itemArr;
    std::string itemPath = "Panel/SceneItem";
    engine::Handle<engine::GameObject> maskObj;
};

class SceneLogic : public Base::BaseLogic {
public:
    void SetLogicId() override { btnType = PanelBtnType::ScenePanelBtn; }
    void BtnCallBack(PanelBtnType) override {}
    void InitPanel() override {}
};
