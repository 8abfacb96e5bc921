/*
 * Receives the SDK's answers and turns them into changes of the manager's state. A load answer
 * stores the ad and attaches the interaction listener for its kind; the events of a showing then
 * pause or resume time, run the game's pending callback, and dispose the used ad. The two video
 * kinds request their next ad when a showing is over, while the splash does not.
 */
#include "services/ADManagerListeners.h"

#include "engine/Debug.h"
#include "engine/Time.h"
#include "services/ADManager.h"

namespace {
/// A load answered after a newer one replaced it must not leave an ad behind.
template <class T>
void Store(std::shared_ptr<T>& slot, std::shared_ptr<T> ad) {
    // If two loads answer with A and then B, A is disposed and B kept. The comparison protects an
    // ad that is reported twice from being disposed while it stays stored.
    if (slot && slot != ad) slot->Dispose();
    slot = std::move(ad);
}
} // namespace

// -- splash ------------------------------------------------------------------------------------

void SplashAdListener::OnSplashLoadSuccess() {
    engine::Debug::Log("splash load success");
}

void SplashAdListener::OnSplashLoadFail(int code, const std::string& message) {
    ADManager* m = manager();
    if (!m) return;
    // A failed splash is not requested again here.
    if (m->splashAd) m->splashAd->Dispose();
    m->splashAd.reset();
}

void SplashAdListener::OnSplashRenderSuccess(std::shared_ptr<sdk::ads::SplashAd> ad) {
    ADManager* m = manager();
    if (!m || !ad) return;
    Store(m->splashAd, ad);
    // Attached before ShowSplashAd, so that the show event which pauses time is not missed.
    ad->SetSplashInteractionListener(m->splashAdInteractionListener);
    // Only before the player is past the loading screen.
    if (!ADManager::GameStart()) ad->ShowSplashAd();
}

void SplashAdInteractionListener::OnAdDidShow() {
    // Time stops only while a manager exists, because OnAdClose returns early without one and
    // would leave the scale at 0.
    if (manager()) engine::Time::SetTimeScale(0);
}

void SplashAdInteractionListener::OnAdClose() {
    ADManager* m = manager();
    if (!m) return;
    // Sets the scale to 1 whatever it was before the splash.
    engine::Time::SetTimeScale(1);
    if (m->splashAd) m->splashAd->Dispose();
    m->splashAd.reset();
}

// -- banner ------------------------------------------------------------------------------------

void ExpressBannerAdListener::OnBannerAdLoad(std::shared_ptr<sdk::ads::ExpressBannerAd> ad) {
    ADManager* m = manager();
    if (!m || !ad) return;
    Store(m->mExpressBannerAd, ad);
    ad->SetSlideIntervalTime(30000);
    ad->SetExpressInteractionListener(m->expressBannerInteractionListener);
    // The two flags can differ: after ShowBanner(true) and then ShowBanner(false) during the load,
    // bannerShowState is still true but bannerShowing is false, and the banner stays hidden.
    if (m->bannerShowState && m->bannerShowing) m->DisplayBanner();
}

// -- rewarded video ----------------------------------------------------------------------------

void RewardVideoAdListener::OnRewardVideoAdLoad(std::shared_ptr<sdk::ads::RewardVideoAd> ad) {
    ADManager* m = manager();
    if (!m || !ad) return;
    Store(m->rewardAd, ad);
    ad->SetRewardAdInteractionListener(m->rewardAdInteractionListener);
}

void RewardAdInteractionListener::OnRewardArrived(bool isRewardValid, int rewardType,
                                                  const std::string& extraInfo) {
    ADManager* m = manager();
    // Without a pending callback the event is ignored, so a repeated reward event for one showing
    // pays once.
    if (!m || !m->videoCallBack) return;
    // Cleared before it runs: the reward may start another video with a new callback.
    CallBack cb = m->videoCallBack;
    m->videoCallBack = {};
    cb();
}

// Closing grants nothing by itself; videoCallBack is run by OnRewardArrived alone. The next video
// is requested here, since an ad is used for one showing.
void RewardAdInteractionListener::OnAdClose() {
    ADManager* m = manager();
    if (!m) return;
    if (m->rewardAd) m->rewardAd->Dispose();
    m->rewardAd.reset();
    m->LoadReward();
}

// -- full-screen video -------------------------------------------------------------------------

void FullScreenVideoAdListener::OnFullScreenVideoAdLoad(std::shared_ptr<sdk::ads::FullScreenVideoAd> ad) {
    ADManager* m = manager();
    if (!m || !ad) return;
    Store(m->fullScreenVideoAd, ad);
    ad->SetFullScreenVideoAdInteractionListener(m->fullScreenAdInteractionListener);
}

void FullScreenAdInteractionListener::OnAdShow() {
    engine::Debug::Log("ad show");
}

void FullScreenAdInteractionListener::OnAdClose() {
    engine::Debug::LogError("the ad close");
    OnHandleDone();
}

void FullScreenAdInteractionListener::OnVideoComplete() {
    engine::Debug::Log("video complete");
    OnHandleDone();
}

void FullScreenAdInteractionListener::OnSkippedVideo() {
    engine::Debug::Log("skipped");
    OnHandleDone();
}

void FullScreenAdInteractionListener::OnVideoError() {
    OnHandleDone();
}

// Several end events can reach this for one showing. If completion is followed by a close, the
// first runs the callback and the second finds it empty, so the game continues once.
void FullScreenAdInteractionListener::OnHandleDone() {
    ADManager* m = manager();
    if (!m) return;
    if (m->fullScreenVideoAd) m->fullScreenVideoAd->Dispose();
    // Emptied before the callback, so a callback that calls ShowInterstitial finds no ad and does
    // not replay the finished one.
    m->fullScreenVideoAd.reset();
    if (m->interCallBack) {
        CallBack cb = m->interCallBack;
        // Cleared before the call, so that a new callback set while cb runs is not wiped
        // afterwards.
        m->interCallBack = {};
        cb();
    }
    m->LoadFullScreenVideoAd();
}
