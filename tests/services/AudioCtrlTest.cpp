/*
 * Checks how sounds are routed over the scene's audio channels and how the player's sound and
 * music switches affect them. A recording backend replaces the real output and notes each play and
 * pause as text, so tests compare the order of events. Short sounds go to the Clip channel, or to
 * BG while Clip is busy, and music runs on BGM. The scene and the player's save come from the base
 * fixture, which has to be set up first.
 */
#include <memory>
#include <string>
#include <vector>

#include "core/CommonCtrl.h"
#include "engine/AudioBackend.h"
#include "engine/AudioDecode.h"
#include "player/UserdataCtrl.h"
#include "services/AudioCtrl.h"
#include "services/ServiceWorld.h"

using namespace engine;

namespace {

/// Which channel played which clip.
struct ChannelLog : AudioBackend {
    // Entries read "channel:clip" or "channel:pause", in the order the backend was called.
    std::vector<std::string> plays;
    void OnPlay(AudioSource& s, const AudioClip& c, float) override {
        plays.push_back(s.name() + ":" + c.name());
    }
    void OnPause(AudioSource& s) override { plays.push_back(s.name() + ":pause"); }
};

class AudioCtrlTest : public ServiceWorld {
protected:
    void SetUp() override {
        ServiceWorld::SetUp();
        // A new log per test means plays starts empty.
        log = std::make_shared<ChannelLog>();
        AudioBackend::Set(log);
    }
    std::shared_ptr<ChannelLog> log;
};

} // namespace

TEST_F(AudioCtrlTest, CommonCtrlFindsAndCachesTheChannels) {
    AudioSource* clip = CommonCtrl::ClipAudioSource();
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->name(), "Clip");
    EXPECT_EQ(CommonCtrl::BGAudioSource()->name(), "BG");
    EXPECT_EQ(CommonCtrl::BGMAudioSource()->name(), "BGM");
    EXPECT_EQ(CommonCtrl::ClipAudioSource(), clip);
    // A destroyed channel is looked up again.
    Transform* parent = clip->transform()->parent();
    // The parent is fetched beforehand because the channel's transform cannot be used once its
    // object is destroyed.
    Object::DestroyImmediate(clip->gameObject());
    // The cache must notice the destroyed object and give null, not the old pointer. That null is
    // not kept either, as the replacement added below is found.
    EXPECT_EQ(CommonCtrl::ClipAudioSource(), nullptr);
    auto* again = GameObject::Create("Clip");
    again->transform()->SetParent(parent, false);
    AudioSource* fresh = again->AddComponent<AudioSource>();
    EXPECT_EQ(CommonCtrl::ClipAudioSource(), fresh);
}

TEST_F(AudioCtrlTest, TwoChannelsAndTheThirdSoundCutsTheSecond) {
    auto* audio = AudioCtrl::Instance();
    audio->PlayAudio("victory"); // 0.8 s
    audio->PlayAudio("ding");    // Clip is busy: BG
    audio->PlayAudio("coin");    // Clip still busy: replaces ding on BG
    // Only the sound on BG is cut off; victory keeps the Clip channel throughout.
    EXPECT_EQ(log->plays, (std::vector<std::string>{"Clip:victory", "BG:ding", "BG:coin"}));
    EXPECT_EQ(audio->ClipAudioSource()->clip()->name(), "victory");
    // One second outlasts the 0.8 s clip, so the next sound goes to Clip again.
    world->StepSeconds(1.0f); // victory is over: Clip is free again
    audio->PlayAudio("btn");
    EXPECT_EQ(log->plays.back(), "Clip:btn");
}

TEST_F(AudioCtrlTest, SoundSwitchOffLoadsAndPlaysNothing) {
    UserdataCtrl::Instance()->UpdateSoundState(0);
    AudioCtrl::Instance()->PlayAudio("never_heard");
    AudioCtrl::Instance()->PlayAudio("ding");
    EXPECT_TRUE(log->plays.empty());
    // The switch is tested before the clip is loaded, so even a sound that exists leaves no cache
    // entry.
    EXPECT_FALSE(AudioCtrl::Instance()->HasCachedClip("ding"));
    // Switching sound off does not stop a sound already playing.
    UserdataCtrl::Instance()->UpdateSoundState(1);
    AudioCtrl::Instance()->PlayAudio("victory");
    UserdataCtrl::Instance()->UpdateSoundState(0);
    EXPECT_TRUE(AudioCtrl::Instance()->ClipAudioSource()->isPlaying());
}

// A failed load still makes a cache entry, holding no clip. The channel is then given that empty
// clip, so it ends up silent, and no error is logged.
TEST_F(AudioCtrlTest, MissingClipIsCachedEmptyAndSilencesTheChannel) {
    LogCapture capture;
    auto* audio = AudioCtrl::Instance();
    audio->PlayAudio("no_such_sound");
    EXPECT_TRUE(audio->HasCachedClip("no_such_sound"));
    EXPECT_EQ(audio->ClipAudioSource()->clip(), nullptr);
    EXPECT_FALSE(audio->ClipAudioSource()->isPlaying());
    EXPECT_TRUE(capture.Errors().empty());
}

TEST_F(AudioCtrlTest, MusicFollowsTheMusicSwitch) {
    auto* audio = AudioCtrl::Instance();
    AudioSource* bgm = audio->BGMAudioSource();
    // The test gives the channel its clip by hand, since PlayBGM takes only an on/off flag.
    bgm->SetClip(AudioDecode::LoadClip("Audio/bgm"));
    audio->PlayBGM(true);
    EXPECT_TRUE(bgm->isPlaying());
    EXPECT_TRUE(bgm->loop());
    audio->PlayBGM(false);
    EXPECT_FALSE(bgm->isPlaying());
    // Switching off pauses the music and does not stop it, so the source still counts as paused.
    EXPECT_TRUE(bgm->isPaused());
    UserdataCtrl::Instance()->UpdateMusicState(0);
    audio->PlayBGM(true); // music off: pause instead of play
    EXPECT_FALSE(bgm->isPlaying());
}
