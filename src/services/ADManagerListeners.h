/*
 * Connects the SDK's listener interfaces to one ADManager through a common base that holds the
 * back reference. Load listeners hand a finished ad to the manager, and interaction listeners
 * follow the ad while it is on screen. The manager owns the listeners by shared pointer and they
 * refer back by handle, so neither side keeps the other alive in a cycle. Events with an empty
 * body are ignored on purpose of the interface, which still requires them.
 */
#pragma once
// The advertising SDK's listener objects of ADManager, one per ad kind and event
// family. Each holds a weak reference back to the manager and does nothing once the
// manager is gone.

#include "engine/Object.h"
#include "sdk/ads/AdSdk.h"

// A declaration is enough, as this header uses the class only through a pointer and a handle.
// ADManager.h declares the listeners in the same way, so neither header includes the other.
class ADManager;

/// Shared back reference.
class ADManagerListener {
public:
    // The listeners inherit this constructor, which lets MakeListeners build each of them from its
    // own this pointer.
    explicit ADManagerListener(ADManager* manager) : manager_(manager) {}

protected:
    // Null once the manager is gone, so handlers fetch it once per event and test it before use.
    ADManager* manager() const { return manager_.Get(); }

private:
    engine::Handle<ADManager> manager_;
};

// The ad itself comes with the render event, not with load success, so the splash is stored and
// shown from there.
class SplashAdListener : public ADManagerListener, public sdk::ads::ISplashAdListener {
public:
    using ADManagerListener::ADManagerListener;
    void OnSplashLoadSuccess() override;
    void OnSplashLoadFail(int code, const std::string& message) override;
    void OnSplashRenderSuccess(std::shared_ptr<sdk::ads::SplashAd> ad) override;
    void OnSplashRenderFail(int code, const std::string& message) override {}
};

// OnAdDidShow and OnAdClose belong together: the first stops time and the second starts it again.
class SplashAdInteractionListener : public ADManagerListener, public sdk::ads::ISplashAdInteractionListener {
public:
    using ADManagerListener::ADManagerListener;
    void OnAdWillShow() override {}
    /// The splash pauses all scaled time while it is shown.
    void OnAdDidShow() override;
    void OnAdClicked() override {}
    void OnAdClose() override;
};

class ExpressBannerAdListener : public ADManagerListener, public sdk::ads::IExpressBannerAdListener {
public:
    using ADManagerListener::ADManagerListener;
    // A failed load leaves the manager's banner null, as the loader cleared it beforehand. There
    // is no retry until something calls the loader again.
    void OnError(int code, const std::string& message) override {}
    void OnBannerAdLoad(std::shared_ptr<sdk::ads::ExpressBannerAd> ad) override;
};

// Attached to each loaded banner but reacts to nothing. A banner closed on screen therefore leaves
// bannerShowing unchanged.
class ExpressBannerInteractionListener : public ADManagerListener,
                                         public sdk::ads::IExpressBannerInteractionListener {
public:
    using ADManagerListener::ADManagerListener;
    void OnAdShow() override {}
    void OnAdClicked() override {}
    void OnAdClose() override {}
    void OnAdRemoved() override {}
    void OnRenderSuccess(float width, float height) override {}
    void OnRenderFail(int code, const std::string& message) override {}
};

class RewardVideoAdListener : public ADManagerListener, public sdk::ads::IRewardVideoAdListener {
public:
    using ADManagerListener::ADManagerListener;
    // After a failed load rewardAd stays null, and the next ShowRewardVideo gives the tip and
    // loads again.
    void OnError(int code, const std::string& message) override {}
    void OnRewardVideoAdLoad(std::shared_ptr<sdk::ads::RewardVideoAd> ad) override;
    // The video counts as ready from OnRewardVideoAdLoad on; the cached events change nothing.
    void OnRewardVideoCached() override {}
    void OnRewardVideoCached(std::shared_ptr<sdk::ads::RewardVideoAd> ad) override {}
};

class RewardAdInteractionListener : public ADManagerListener, public sdk::ads::IRewardAdInteractionListener {
public:
    using ADManagerListener::ADManagerListener;
    void OnAdShow() override {}
    void OnAdVideoBarClick() override {}
    void OnAdClose() override;
    // Watching to the end does not pay the reward; the game's callback waits for OnRewardArrived.
    void OnVideoComplete() override {}
    void OnVideoSkip() override {}
    void OnVideoError() override {}
    /// Runs the game's callback whatever validity and reward type are reported.
    void OnRewardArrived(bool isRewardValid, int rewardType, const std::string& extraInfo) override;
};

class FullScreenVideoAdListener : public ADManagerListener, public sdk::ads::IFullScreenVideoAdListener {
public:
    using ADManagerListener::ADManagerListener;
    // After a failed load the next ShowInterstitial runs its callback at once and requests another
    // ad.
    void OnError(int code, const std::string& message) override {}
    void OnFullScreenVideoAdLoad(std::shared_ptr<sdk::ads::FullScreenVideoAd> ad) override;
    void OnFullScreenVideoCached() override {}
    void OnFullScreenVideoCached(std::shared_ptr<sdk::ads::FullScreenVideoAd> ad) override {}
};

// Close, completion, skip and error all end in OnHandleDone, so the game's callback runs however
// the showing finishes.
class FullScreenAdInteractionListener : public ADManagerListener,
                                        public sdk::ads::IFullScreenVideoAdInteractionListener {
public:
    using ADManagerListener::ADManagerListener;
    void OnAdShow() override;
    void OnAdVideoBarClick() override {}
    void OnAdClose() override;
    void OnVideoComplete() override;
    void OnSkippedVideo() override;
    void OnVideoError() override;
    /// The end of a showing: forget the video, run the pending callback once, load the next.
    void OnHandleDone();
};
