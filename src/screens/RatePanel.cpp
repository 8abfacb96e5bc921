/*
 * Looks up the popup's controls in Awaken, then wires the star buttons in Init, which needs the
 * star container found there. A star tap only repaints the row through SetBtnImage and stores
 * nothing; the rate button alone writes the rate state.
 */
#include "screens/RatePanel.h"

#include "engine/Browser.h"
#include "engine/Debug.h"
#include "engine/Settings.h"
#include "player/UserdataCtrl.h"
#include "screens/PopupTools.h"
#include "services/AtlasCtrl.h"

void RatePanel::Awaken() {
    PanelContainer* c = panelContainer.Get();
    if (!c) return;
    closeBtn = c->Get<engine::Button>("CloseBtn");
    rateBtn = c->Get<engine::Button>("RateBtn");
    starTrans = c->Get<engine::RectTransform>("StarTrans");
    maskObj = c->Get<engine::GameObject>("Mask");
    BindClose(closeBtn.Get(), maskObj.Get());
    if (rateBtn) rateBtn->onClick().AddListener([this] { OnHandleRateBtn(); });
}

void RatePanel::Init() {
    btnArr.clear();
    if (starTrans) btnArr = starTrans->gameObject()->GetComponentsInChildren<engine::Button>();
    // A short row is only logged; the stars that do exist still get handlers.
    if (btnArr.size() < kStarCount) {
        engine::Debug::LogError("the star buttons are fewer than five" + std::to_string(btnArr.size()));
    }
    void (RatePanel::*handlers[kStarCount])() = {&RatePanel::OnHandleBtn1, &RatePanel::OnHandleBtn2,
                                                 &RatePanel::OnHandleBtn3, &RatePanel::OnHandleBtn4,
                                                 &RatePanel::OnHandleBtn5};
    // Both bounds are needed: btnArr may hold fewer or more buttons than the five handlers. With
    // seven buttons the last two get none.
    for (size_t i = 0; i < btnArr.size() && i < kStarCount; ++i)
        btnArr[i]->onClick().AddListener([this, fn = handlers[i]] { (this->*fn)(); });
}

void RatePanel::OnHandleRateBtn() {
    PopupTools::PlayBtn();
    UserdataCtrl::Instance()->UpdateRateState(1);
    Close();
    // After Close this uses only static constants, no panel members.
    engine::Browser::OpenURL(engine::Settings::Get(kStoreUrlKey, kStoreUrlDefault));
}

void RatePanel::SetBtnImage(int k) {
    PopupTools::PlayBtn();
    // Every star is repainted, so a lower choice also clears stars. For k = 3, indices 0 to 2 are
    // lit and 3 and 4 are not.
    for (size_t i = 0; i < btnArr.size(); ++i) {
        auto* image = btnArr[i]->gameObject()->GetComponent<engine::Image>();
        if (!image) continue;
        image->SetSprite(AtlasCtrl::Instance()->LoadSprite(
            "Setting", static_cast<int>(i) < k ? "RA_Star_001b" : "RA_Star_001a"));
    }
}
