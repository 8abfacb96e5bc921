#pragma once
// The game's only gateway to the advertising SDK: starts it, shows one splash at
// launch, keeps one banner, one rewarded video and one full-screen video ready, and
// offers ShowBanner, ShowRewardVideo and ShowInterstitial. Every SDK callback arrives
// on the main thread.
//
// The ids, the display name, the placeholder segment values and the mediation
// configuration text are deployment settings (see the settings file).

#include <functional>
#include <memory>
#include <string>

#include "core/CallBack.h"
#include "core/MonoSingleton.h"
#include "engine/Coroutine.h"
#include "sdk/ads/AdSdk.h"

class SplashAdListener;
class SplashAdInteractionListener;
class ExpressBannerAdListener;
class ExpressBannerInteractionListener;
class RewardVideoAdListener;
class RewardAdInteractionListener;
class FullScreenVideoAdListener;
class FullScreenAdInteractionListener;

class ADManager : public MonoSingleton<ADManager> {
public:
    static constexpr const char* kTypeName = "ADManager";

    ADManager();
    ADManager(const ADManager& other);
    ~ADManager() override;

    // -- the game's operations -----------------------------------------------------------------
    /// Shows (true) or hides (false) the express banner; a repeated state is ignored.
    void ShowBanner(bool state);
    /// Plays the rewarded video; callBack runs when the reward is granted. Without a
    /// ready video: the tip "广告还在准备中!", no reward, and a new load.
    void ShowRewardVideo(const CallBack& callBack);
    /// Plays the full-screen video; callBack runs once when it is over, or at once when
    /// none is ready.
    void ShowInterstitial(const CallBack& callBack);

    /// Whether the player is past the loading screen (the loading screen's GameStart);
    /// installed by the screens into the current world (without a world: ignored).
    /// Unset, the game counts as not started.
    static void SetGameStartQuery(std::function<bool()> query);
    static bool GameStart();
    /// Registers the component type for scene files.
    static void RegisterComponent();

    // -- internal steps (public for the listeners and tests) -----------------------------------
    void InitSDK();
    sdk::ads::MediationConfig GetMediationConfig() const;
    sdk::ads::PrivacyConfiguration GetPrivacyConfiguration() const;
    void SdkInitCallback(bool success, const std::string& message);
    engine::Coroutine LoadAD();
    void LoadAndShowSplashAd();
    void LoadExpressBannerAd(bool showState);
    void LoadReward();
    void LoadFullScreenVideoAd();

    // -- state ---------------------------------------------------------------------------------
    std::string appId;
    std::string splashId;
    std::string bannerId;
    std::string videoId;
    std::string interstitialId;
    float waitTime = 0.1f;
    CallBack interCallBack;
    CallBack videoCallBack;
    bool bannerShowState = false;
    std::shared_ptr<sdk::ads::RewardVideoAd> rewardAd;
    std::shared_ptr<sdk::ads::ExpressBannerAd> mExpressBannerAd;
    std::shared_ptr<sdk::ads::SplashAd> splashAd;
    std::shared_ptr<sdk::ads::FullScreenVideoAd> fullScreenVideoAd;
    bool bannerShowing = false;

    // The listeners, each with a weak reference back to this manager.
    std::shared_ptr<SplashAdListener> splashAdListener;
    std::shared_ptr<SplashAdInteractionListener> splashAdInteractionListener;
    std::shared_ptr<ExpressBannerAdListener> expressBannerAdListener;
    std::shared_ptr<ExpressBannerInteractionListener> expressBannerInteractionListener;
    std::shared_ptr<RewardVideoAdListener> rewardVideoAdListener;
    std::shared_ptr<RewardAdInteractionListener> rewardAdInteractionListener;
    std::shared_ptr<FullScreenVideoAdListener> fullScreenVideoAdListener;
    std::shared_ptr<FullScreenAdInteractionListener> fullScreenAdInteractionListener;

    /// Displays the loaded banner at the bottom of the screen.
    void DisplayBanner();

protected:
    /// Stores itself as the instance, so a later Instance() finds this manager even
    /// while it is inactive (never a second SDK start).
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    void MakeListeners();
};
