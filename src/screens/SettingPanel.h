#pragma once
// The settings popup: the sound, music and vibration switches of the player record,
// the privacy-policy link and the application's version. Switches take effect at
// once: music off pauses the battle music (on resumes it while a battle runs),
// sound off silences the effect channels, vibration off cancels a running vibration.

#include <string>

#include "engine/Button.h"
#include "engine/Text.h"
#include "screens/PopupPanel.h"
#include "ui/BaseLogic.h"

class SettingLogic : public Base::BaseLogic {
public:
    void SetLogicId() override { btnType = PanelBtnType::SettingPanelBtn; }
    void BtnCallBack(PanelBtnType) override {}
    void InitPanel() override {}
};

class SettingPanel : public PopupPanel {
public:
    /// Settings keys of the two web addresses and their neutral defaults.
    static constexpr const char* kPrivacyUrlKey = "PrivacyPolicyUrl";
    static constexpr const char* kPrivacyUrlDefault = "https://example.com/dragons/privacy";
    /// The version format of "VersionText".
    static constexpr const char* kVersionFormat = "版本:{0}";

    void Awaken() override;
    void Refresh() override;

    // -- handlers ------------------------------------------------------------------------
    void OnHandlePrivacyBtn();
    void OnHandleMusicBtn();
    void OnHandleVibBtn();
    void OnHandleSoundBtn();
    /// Each switch image shows "SE_On_001" for a non-zero switch, else "SE_Off_001".
    void RefreshBtnState();

    /// The build's version name.
    static std::string Version();

    engine::Handle<engine::Button> closeBtn;
    engine::Handle<engine::Button> musicBtn;
    engine::Handle<engine::Button> vibBtn;
    engine::Handle<engine::Button> soundBtn;
    engine::Handle<engine::Button> privacyBtn;
    engine::Handle<engine::GameObject> maskObj;
    engine::Handle<engine::Text> versionText;

private:
    static void SetSwitchImage(engine::Button* btn, int state);
};
