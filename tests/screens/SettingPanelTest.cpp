// The settings popup played through taps: switches, their images and their effect,
// the privacy link, the version and closing.

#include "screens/SettingPanel.h"
#include "SideWorld.h"
#include "battle/RegionCtrl.h"
#include "player/JsonTools.h"
#include "services/AudioCtrl.h"
#include "services/VibrateTools.h"

namespace {

// Drives the settings popup with simulated taps and checks what a tap leaves in the player record,
// on the switch images, in the audio log and on the recording vibrator. SetUp boots the game to
// Ready, opens the popup through the main screen's shortcut and discards the sounds made on the
// way, so a test starts with an empty sound log. The tests alternate taps with TakeClips, which
// also empties the log, so an expected clip list covers only what was played since the last take.
class SettingScreenTest : public SideWorld {
protected:
    void SetUp() override {
        SideWorld::SetUp();
        BootToReady();
        Tap(GamePart<engine::Button>("SettingBtn"));
        Seconds(0.6f);
        panel = ViewOf<SettingPanel>(PanelType::SettingPanel);
        ASSERT_NE(panel, nullptr);
        TakeSounds();
    }
    SettingPanel* panel = nullptr;
};

} // namespace

TEST_F(SettingScreenTest, OpensFromTheMainScreenOverAStillBoard) {
    EXPECT_TRUE(IsOpen(panel));
    // This flag is what keeps the board still under a popup; ExpectClosesBothWays checks that
    // closing drops it again.
    EXPECT_TRUE(RegionItem::IsOverUI());
    EXPECT_EQ(panel->versionText->text(), "版本:" + SettingPanel::Version());
    for (engine::Button* b : {panel->soundBtn.Get(), panel->musicBtn.Get(), panel->vibBtn.Get()})
        EXPECT_EQ(SpriteOf(b), "SE_On_001");
}

TEST_F(SettingScreenTest, SoundSwitchOffIsSilentAndQuietsEffectsOnIsHeard) {
    UserdataCtrl* user = UserdataCtrl::Instance();
    // An effect must be running before the tap, or the later check that the channel is not playing
    // would pass without the switch doing anything.
    AudioCtrl::Instance()->PlayAudio("victory");
    ASSERT_TRUE(CommonCtrl::ClipAudioSource()->isPlaying());
    TakeSounds();
    Tap(panel->soundBtn);
    EXPECT_EQ(user->SoundState(), 0);
    EXPECT_EQ(SpriteOf(panel->soundBtn), "SE_Off_001");
    EXPECT_TRUE(TakeClips().empty());
    EXPECT_FALSE(CommonCtrl::ClipAudioSource()->isPlaying()) << "a running effect stops at once";
    EXPECT_FALSE(CommonCtrl::BGAudioSource()->isPlaying());
    Tap(panel->musicBtn); // the other switches click only while sound is on
    EXPECT_TRUE(TakeClips().empty());
    Tap(panel->soundBtn);
    EXPECT_EQ(user->SoundState(), 1);
    EXPECT_EQ(SpriteOf(panel->soundBtn), "SE_On_001");
    // Only the tap that turns sound on clicks, so the state changes before the click is played.
    EXPECT_EQ(TakeClips(), std::vector<std::string>{"btn"});
}

TEST_F(SettingScreenTest, MusicSwitchPausesTheBattleMusicAndResumesItOnlyInABattle) {
    UserdataCtrl* user = UserdataCtrl::Instance();
    engine::AudioSource* bgm = CommonCtrl::BGMAudioSource();
    AudioCtrl::Instance()->PlayBGM(true);
    ASSERT_TRUE(bgm->isPlaying());
    Tap(panel->musicBtn);
    EXPECT_EQ(user->MusicState(), 0);
    EXPECT_EQ(SpriteOf(panel->musicBtn), "SE_Off_001");
    EXPECT_FALSE(bgm->isPlaying());
    Tap(panel->musicBtn); // between battles nothing plays the music
    EXPECT_EQ(user->MusicState(), 1);
    EXPECT_FALSE(bgm->isPlaying());
    Tap(panel->musicBtn);
    // The state is the difference from the second tap: that one turned music on in Ready and the
    // channel stayed silent, this one finds Runing and resumes it.
    GameCtrl::Instance()->SetGameStating(GameState::Runing);
    Tap(panel->musicBtn);
    EXPECT_TRUE(bgm->isPlaying());
    std::vector<std::string> clicks;
    // The music channel writes to the same log, so its clip is filtered out and only the button
    // clicks are counted.
    for (const auto& c : TakeClips())
        if (c != "bgm") clicks.push_back(c);
    // Four taps give four clicks, including the two that switch music off, because the click
    // depends on the sound switch alone.
    EXPECT_EQ(clicks, (std::vector<std::string>{"btn", "btn", "btn", "btn"}));
}

TEST_F(SettingScreenTest, VibrationSwitchOffCancelsAndSilencesVibration) {
    UserdataCtrl* user = UserdataCtrl::Instance();
    Tap(panel->vibBtn);
    EXPECT_EQ(user->VibState(), 0);
    EXPECT_EQ(SpriteOf(panel->vibBtn), "SE_Off_001");
    EXPECT_EQ(vibrator->cancels, 1);
    VibrateTools::Instance()->StartVibrate(50);
    EXPECT_TRUE(vibrator->vibrations.empty());
    Tap(panel->vibBtn);
    EXPECT_EQ(user->VibState(), 1);
    VibrateTools::Instance()->StartVibrate(50);
    // The list holds a single 50, so the request made while the switch was off was dropped, not
    // kept for later.
    EXPECT_EQ(vibrator->vibrations, std::vector<int64_t>{50});
    EXPECT_EQ(TakeClips(), (std::vector<std::string>{"btn", "btn"}));
}

TEST_F(SettingScreenTest, EveryFlipIsInTheSavedRecordAtOnce) {
    Tap(panel->soundBtn);
    Tap(panel->musicBtn);
    Tap(panel->vibBtn);
    // Reads the record back from storage, not from the controller's memory, so a flip that had not
    // been written yet would fail here.
    const UserData saved = JsonTools::ReadJson<UserData>(UserdataCtrl::Instance()->fileName);
    EXPECT_EQ(saved.soundState, 0);
    EXPECT_EQ(saved.musicState, 0);
    EXPECT_EQ(saved.vibState, 0);
    Tap(panel->musicBtn);
    EXPECT_EQ(JsonTools::ReadJson<UserData>(UserdataCtrl::Instance()->fileName).musicState, 1);
}

TEST_F(SettingScreenTest, AStoredTwoCountsAsOnAndFlipsToZero) {
    UserdataCtrl::Instance()->UpdateSoundState(2);
    UserdataCtrl::Instance()->UpdateVibState(2);
    // The values were changed through the controller, not by a tap, so the panel has to redraw
    // before its images say anything about them.
    panel->Refresh();
    EXPECT_EQ(SpriteOf(panel->soundBtn), "SE_On_001");
    EXPECT_EQ(SpriteOf(panel->vibBtn), "SE_On_001");
    Tap(panel->soundBtn);
    Tap(panel->vibBtn);
    // The flip turns 2 into 0, just as it turns 1 into 0; computing 1 - state would have stored
    // -1.
    EXPECT_EQ(UserdataCtrl::Instance()->SoundState(), 0);
    EXPECT_EQ(UserdataCtrl::Instance()->VibState(), 0);
}

TEST_F(SettingScreenTest, PrivacyLinkOpensTheAddressOfTheSettingsFile) {
    const std::string packaged = engine::Settings::Get(SettingPanel::kPrivacyUrlKey, "");
    EXPECT_TRUE(engine::Browser::IsWebAddress(packaged)) << packaged;
    // The popup is already open, so the tap finds the new address only if it reads the setting at
    // that moment.
    engine::Settings::Set(SettingPanel::kPrivacyUrlKey, "https://example.org/p");
    engine::LogCapture log;
    Tap(panel->privacyBtn);
    EXPECT_EQ(engine::Browser::lastOpenedURL(), "https://example.org/p");
    EXPECT_TRUE(log.Contains("open the url in the browser:https://example.org/p"));
    EXPECT_EQ(TakeClips(), std::vector<std::string>{"btn"});
}

TEST_F(SettingScreenTest, CloseButtonAndBackgroundCloseWithAClickAndGiveTheBoardBack) {
    ExpectClosesBothWays(panel, panel->closeBtn, "SettingBtn", {"btn"});
}
