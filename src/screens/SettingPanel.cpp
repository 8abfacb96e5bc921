/*
 * Connects the popup's buttons to the switches in the user data and shows their current values.
 * Each switch handler stores the flipped value, reads it back, applies it to the audio or
 * vibration service and then repaints the buttons through RefreshBtnState. The panel keeps no copy
 * of a switch, so the images follow what is stored. Refresh paints the same images and also fills
 * in the version.
 */
#include "screens/SettingPanel.h"

#include <fmt/format.h>

#include "battle/GameCtrl.h"
#include "engine/Browser.h"
#include "engine/Settings.h"
#include "player/UserdataCtrl.h"
#include "screens/PopupTools.h"
#include "services/AtlasCtrl.h"
#include "services/AudioCtrl.h"
#include "services/VibrateTools.h"

#ifndef DRAGONS_VERSION
// Used only when the build does not define the macro itself.
#define DRAGONS_VERSION "0.1"
#endif

namespace {
/// 1 for a stored 0, 0 for anything else (a stored 2 counts as on).
int Flipped(int state) {
    // Repeated flips settle on 0 and 1: a stored 2 goes to 0, then to 1, and 2 is not written
    // again.
    return state == 0 ? 1 : 0;
}

/// The battle music plays from the start button until the result screen closes.
bool BattleUnderWay() {
    GameState s = GameCtrl::Instance()->GameStating();
    // Any other state, such as Ready, counts as no battle, so switching music on there passes
    // false to PlayBGM.
    return s == GameState::Start || s == GameState::Runing || s == GameState::Over;
}
} // namespace

void SettingPanel::Awaken() {
    PanelContainer* c = panelContainer.Get();
    if (!c) return;
    closeBtn = c->Get<engine::Button>("CloseBtn");
    musicBtn = c->Get<engine::Button>("MusicBtn");
    vibBtn = c->Get<engine::Button>("VibBtn");
    soundBtn = c->Get<engine::Button>("SoundBtn");
    privacyBtn = c->Get<engine::Button>("PrivacyBtn");
    maskObj = c->Get<engine::GameObject>("Mask");
    versionText = c->Get<engine::Text>("VersionText");
    // A button missing from the prefab is skipped, and the others still work. The listeners
    // capture the panel by plain pointer, so they must not fire after it is destroyed.
    auto bind = [this](const engine::Handle<engine::Button>& b, void (SettingPanel::*fn)()) {
        if (b) b->onClick().AddListener([this, fn] { (this->*fn)(); });
    };
    bind(musicBtn, &SettingPanel::OnHandleMusicBtn);
    bind(vibBtn, &SettingPanel::OnHandleVibBtn);
    bind(soundBtn, &SettingPanel::OnHandleSoundBtn);
    bind(privacyBtn, &SettingPanel::OnHandlePrivacyBtn);
    BindClose(closeBtn.Get(), maskObj.Get());
}

void SettingPanel::Refresh() {
    RefreshBtnState();
    // The pattern is checked when this runs, not at compile time, and a malformed one throws
    // fmt::format_error. Version "0.1" gives "版本:0.1".
    if (versionText) versionText->SetText(fmt::format(fmt::runtime(kVersionFormat), Version()));
}

void SettingPanel::OnHandlePrivacyBtn() {
    PopupTools::PlayBtn();
    engine::Browser::OpenURL(engine::Settings::Get(kPrivacyUrlKey, kPrivacyUrlDefault));
}

void SettingPanel::OnHandleMusicBtn() {
    PopupTools::PlayBtn();
    UserdataCtrl* user = UserdataCtrl::Instance();
    user->UpdateMusicState(Flipped(user->MusicState()));
    // PlayBGM pauses while the switch is off; switched on, music resumes only where a
    // battle would be playing it.
    AudioCtrl::Instance()->PlayBGM(user->MusicState() != 0 && BattleUnderWay());
    RefreshBtnState();
}

void SettingPanel::OnHandleVibBtn() {
    PopupTools::PlayBtn();
    UserdataCtrl* user = UserdataCtrl::Instance();
    user->UpdateVibState(Flipped(user->VibState()));
    // The state is read after the flip, so 0 means vibration has just been switched off and a
    // running one has to end now.
    if (user->VibState() == 0) VibrateTools::Instance()->Cancel();
    RefreshBtnState();
}

void SettingPanel::OnHandleSoundBtn() {
    UserdataCtrl* user = UserdataCtrl::Instance();
    user->UpdateSoundState(Flipped(user->SoundState()));
    // Both sources are stopped at once, each only if it exists. Switching sound on again does not
    // resume what was cut off.
    if (user->SoundState() == 0) {
        AudioCtrl* audio = AudioCtrl::Instance();
        if (engine::AudioSource* s = audio->ClipAudioSource()) s->Stop();
        if (engine::AudioSource* s = audio->BGAudioSource()) s->Stop();
    }
    RefreshBtnState();
    // After the flip: switching effects off is silent, switching them on is heard.
    PopupTools::PlayBtn();
}

void SettingPanel::RefreshBtnState() {
    UserdataCtrl* user = UserdataCtrl::Instance();
    SetSwitchImage(musicBtn.Get(), user->MusicState());
    SetSwitchImage(soundBtn.Get(), user->SoundState());
    SetSwitchImage(vibBtn.Get(), user->VibState());
}

// Any non-zero state shows the on image, which matches Flipped: a stored 2 looks on and the next
// tap turns it off. A missing button or image is skipped.
void SettingPanel::SetSwitchImage(engine::Button* btn, int state) {
    if (!btn) return;
    auto* image = btn->gameObject()->GetComponent<engine::Image>();
    if (!image) return;
    image->SetSprite(AtlasCtrl::Instance()->LoadSprite("Setting", state != 0 ? "SE_On_001" : "SE_Off_001"));
}

std::string SettingPanel::Version() {
    // The "Version" setting comes first; the compiled-in macro is the default passed for when it
    // is absent.
    return engine::Settings::Get("Version", DRAGONS_VERSION);
}
