#pragma once
// The rating prompt: five stars to tap (for show only), a rate button that opens the
// game's store page and stops every later prompt, and a close button.

#include <vector>

#include "engine/Button.h"
#include "engine/RectTransform.h"
#include "screens/PopupPanel.h"
#include "ui/BaseLogic.h"

class RatePanel;

class RateLogic : public Base::BaseLogic {
public:
    void SetLogicId() override { btnType = PanelBtnType::RatePanelBtn; }
    void BtnCallBack(PanelBtnType) override {}
    void InitPanel() override { ratePanel = PanelAs<RatePanel>(); }

    RatePanel* ratePanel = nullptr;
};

class RatePanel : public PopupPanel {
public:
    static constexpr const char* kStoreUrlKey = "StoreUrl";
    static constexpr const char* kStoreUrlDefault = "https://example.com/dragons/store";
    static constexpr int kStarCount = 5;

    void Awaken() override;
    /// btnArr: every button on an active object below "StarTrans" (itself included),
    /// depth first; the first five get the star handlers.
    void Init() override;

    void OnHandleRateBtn();
    void OnHandleBtn1() { SetBtnImage(1); }
    void OnHandleBtn2() { SetBtnImage(2); }
    void OnHandleBtn3() { SetBtnImage(3); }
    void OnHandleBtn4() { SetBtnImage(4); }
    void OnHandleBtn5() { SetBtnImage(5); }
    /// Lights the first k stars ("RA_Star_001b"), the others show "RA_Star_001a".
    void SetBtnImage(int k);

    engine::Handle<engine::Button> closeBtn;
    engine::Handle<engine::Button> rateBtn;
    std::vector<engine::Button*> btnArr;
    engine::Handle<engine::RectTransform> starTrans;
    engine::Handle<engine::GameObject> maskObj;
};
