/*
 * Starts the advertising SDK and requests, shows and discards its splash, banner, rewarded video
 * and full-screen video. Start calls InitSDK, whose answer requests the splash and, on an active
 * manager, runs LoadAD for the other three. Loaded ads come back through the listener objects,
 * which store them in the manager's ad pointers. A null pointer means that no ad of that kind is
 * ready, and the Show methods choose between playing and loading on that. Callbacks given to
 * ShowRewardVideo and ShowInterstitial wait in the manager until a listener runs them.
 */
#include "services/ADManager.h"

#include <cmath>

#include "core/MessageCtrl.h"
#include "engine/AndroidBridge.h"
#include "engine/Application.h"
#include "engine/ComponentRegistry.h"
#include "engine/Debug.h"
#include "engine/Settings.h"
#include "engine/Time.h"
#include "engine/World.h"
#include "services/ADManagerListeners.h"
#include "ui/UIPanelCtrl.h"

namespace {
// Wraps the function in a type of its own, because the per-world storage is looked up by type.
struct StartQuery {
    std::function<bool()> query;
};
// Returns a reference into the current world's storage, so SetGameStartQuery installs a query by
// plain assignment. It needs a current world, which the caller checks first.
std::function<bool()>& GameStartQuery() {
    return engine::WorldLocal<StartQuery>().query;
}

std::string Setting(std::string_view key, std::string_view fallback) {
    return engine::Settings::Get(key, fallback);
}

/// Screen density from the Android activity; off Android, from the screen's dpi.
float Density() {
    if (auto activity = engine::AndroidBridge::currentActivity()) return activity->displayDensity();
    // 160 dpi counts as density 1, so a 320 dpi screen gives 2.0. A dpi of zero or less falls back
    // to 1, which keeps the divisions in LoadAndShowSplashAd away from zero.
    return engine::Screen::dpi() > 0 ? engine::Screen::dpi() / 160.0f : 1.0f;
}
} // namespace

ADManager::ADManager() {
    MakeListeners();
}

// Loaded ads and pending callbacks are left out of the copy and start empty. The listeners are
// built anew, because those of the other manager refer back to that one.
ADManager::ADManager(const ADManager& other)
    : MonoSingleton<ADManager>(other), appId(other.appId), splashId(other.splashId), bannerId(other.bannerId),
      videoId(other.videoId), interstitialId(other.interstitialId), waitTime(other.waitTime) {
    MakeListeners();
}

// Defined here although it is defaulted, as the header only forward-declares the listener classes.
ADManager::~ADManager() = default;

// Runs from both constructors, so the ids and listeners exist before Start calls InitSDK. Each
// listener gets this manager as its back reference, so a set must not be shared between managers.
void ADManager::MakeListeners() {
    appId = Setting("AdAppId", "5431762");
    splashId = Setting("AdSplashId", "887654321");
    bannerId = Setting("AdBannerId", "948765432");
    videoId = Setting("AdVideoId", "948765433");
    interstitialId = Setting("AdInterstitialId", "948765434");
    splashAdListener = std::make_shared<SplashAdListener>(this);
    splashAdInteractionListener = std::make_shared<SplashAdInteractionListener>(this);
    expressBannerAdListener = std::make_shared<ExpressBannerAdListener>(this);
    expressBannerInteractionListener = std::make_shared<ExpressBannerInteractionListener>(this);
    rewardVideoAdListener = std::make_shared<RewardVideoAdListener>(this);
    rewardAdInteractionListener = std::make_shared<RewardAdInteractionListener>(this);
    fullScreenVideoAdListener = std::make_shared<FullScreenVideoAdListener>(this);
    fullScreenAdInteractionListener = std::make_shared<FullScreenAdInteractionListener>(this);
}

void ADManager::SetGameStartQuery(std::function<bool()> query) {
    // The query belongs to the current world; with none (a test clearing it after its
    // world ended) there is nothing to set.
    if (!engine::World::HasCurrent()) return;
    GameStartQuery() = std::move(query);
}

bool ADManager::GameStart() {
    // A missing entry and an empty query both give false. The splash listener then takes the
    // player to be still on the loading screen and shows the splash.
    const StartQuery* q = engine::FindWorldLocal<StartQuery>();
    return q && q->query ? q->query() : false;
}

void ADManager::RegisterComponent() {
    engine::ComponentRegistry::Register<ADManager>();
}

void ADManager::Awake() {
    StoreInstance(this);
}

void ADManager::Start() {
    InitSDK();
}

void ADManager::OnDestroy() {
    // The ads leave the screen with the manager; a splash on screen took the time
    // scale, and its close, which gives it back, will not come now.
    if (splashAd && splashAd->IsShowing()) engine::Time::SetTimeScale(1);
    // Kinds that are not loaded are null here and are skipped. Pending game callbacks are not run.
    for (sdk::ads::Ad* ad : std::initializer_list<sdk::ads::Ad*>{rewardAd.get(), mExpressBannerAd.get(),
                                                                 splashAd.get(), fullScreenVideoAd.get()})
        if (ad) ad->Dispose();
}

// -- start-up ----------------------------------------------------------------------------------

void ADManager::InitSDK() {
    sdk::ads::SdkConfiguration config;
    config.appId = appId;
    config.appName = Setting("AdAppName", "合成龙战士");
    config.useMediation = true;
    config.debug = true;
    config.mediationConfig = GetMediationConfig();
    config.privacyConfiguration = GetPrivacyConfiguration();
    config.ageGroup = 0;
    config.paid = false;
    config.titleBarTheme = 0;
    config.keywords = "";
    // The answer comes in a later call, when this manager may already be destroyed. The handle
    // then yields null and the answer is dropped, where a captured this would dangle.
    engine::Handle<ADManager> self(this);
    sdk::ads::AdSdk::Init(config, [self](bool success, const std::string& message) {
        if (ADManager* m = self.Get()) m->SdkInitCallback(success, message);
    });
}

// Each setting read here has a fallback, so a settings file without these keys still gives a
// filled user segment.
sdk::ads::MediationConfig ADManager::GetMediationConfig() const {
    sdk::ads::MediationConfig m;
    // Enciphered configuration of the mediation layer: passed through unread.
    m.customLocalConfig = Setting("AdMediationConfig", "");
    m.userInfo.age = 18;
    m.userInfo.gender = "male";
    m.userInfo.channel = Setting("AdUserChannel", "channel001");
    m.userInfo.subChannel = Setting("AdUserSubChannel", "sub-channel001");
    m.userInfo.userId = Setting("AdUserId", "user-001");
    m.userInfo.userValueGroup = Setting("AdUserValueGroup", "group-001");
    m.userInfo.customInfos = {{"customKey", "customValue"}};
    return m;
}

sdk::ads::PrivacyConfiguration ADManager::GetPrivacyConfiguration() const {
    sdk::ads::PrivacyConfiguration p;
    p.canUsePhoneState = false;
    p.canUseLocation = false;
    p.latitude = 39.4;
    p.longitude = 115.7;
    p.canUseOaid = true;
    p.limitPersonalAds = false;
    p.programmaticRecommend = false;
    return p;
}

// The success flag goes to the log and does not steer the loading. An inactive or disabled manager
// still requests the splash, but not the other three ads.
void ADManager::SdkInitCallback(bool success, const std::string& message) {
    engine::Debug::Log(std::string("ad sdk init: ") + (success ? "true" : "false") + " " + message);
    LoadAndShowSplashAd();
    if (isActiveAndEnabled()) StartCoroutine(LoadAD());
}

// Spaces the requests by waitTime: with the default 0.1 the banner is requested at once, the
// rewarded video after about 0.1 seconds and the full-screen video after about 0.2. Passing false
// loads the banner without asking for it to be displayed on arrival.
engine::Coroutine ADManager::LoadAD() {
    LoadExpressBannerAd(false);
    co_await engine::WaitForSeconds{waitTime};
    LoadReward();
    co_await engine::WaitForSeconds{waitTime};
    LoadFullScreenVideoAd();
}

// -- splash ------------------------------------------------------------------------------------

void ADManager::LoadAndShowSplashAd() {
    // The old splash is disposed before the pointer is dropped, so it cannot stay behind while the
    // new request is running. The other loaders follow the same order.
    if (splashAd) splashAd->Dispose();
    splashAd.reset();
    float density = Density();
    float w = static_cast<float>(engine::Screen::width()), h = static_cast<float>(engine::Screen::height());
    sdk::ads::AdSlot slot;
    slot.codeId = splashId;
    // Converts pixels to density-independent units; adding 0.5 before truncating rounds to the
    // nearest whole unit. A width of 1080 at density 2.75 gives 392.7, hence 393.
    slot.expressWidth = std::trunc(w / density + 0.5f);
    slot.expressHeight = std::trunc(h / density + 0.5f);
    slot.imageWidth = engine::Screen::width();
    slot.imageHeight = engine::Screen::height();
    slot.mediation.scenarioId = "ScenarioId";
    slot.mediation.bidNotify = true;
    sdk::ads::AdSdk::LoadSplashAd(slot, splashAdListener, 3500);
}

// -- banner ------------------------------------------------------------------------------------

void ADManager::LoadExpressBannerAd(bool showState) {
    // Kept in a field because the ad arrives later: OnBannerAdLoad reads it to decide whether to
    // display the banner.
    bannerShowState = showState;
    if (mExpressBannerAd) mExpressBannerAd->Dispose();
    mExpressBannerAd.reset();
    // Guards the division below; at the fallback of 160 one pixel equals one unit.
    float dpi = engine::Screen::dpi() > 0 ? engine::Screen::dpi() : 160;
    float width = std::trunc(static_cast<float>(engine::Screen::width()) / dpi * 160);
    sdk::ads::AdSlot slot;
    slot.codeId = bannerId;
    slot.slideIntervalTime = 30;
    slot.expressWidth = width;
    // Keeps a 5 to 1 shape. A screen 1000 pixels wide at 320 dpi gives a width of 500 and a height
    // of 100.
    slot.expressHeight = std::trunc(width / 250 * 50);
    slot.mediation.bidNotify = true;
    slot.mediation.scenarioId = Setting("AdBannerScenarioId", "banner-scenario-001");
    slot.mediation.miniAppId = Setting("AdBannerMiniAppId", "mini-app-0001");
    slot.mediation.allowShowCloseBtn = true;
    slot.mediation.muted = true;
    slot.mediation.volume = 0.7f;
    sdk::ads::AdSdk::LoadExpressBannerAd(slot, expressBannerAdListener);
}

void ADManager::DisplayBanner() {
    // Does nothing without a loaded banner. The vertical position is 200 above the screen height,
    // so a height of 1920 gives 1720.
    if (mExpressBannerAd)
        mExpressBannerAd->ShowExpressAd(0, static_cast<float>(engine::Screen::height() - 200));
}

void ADManager::ShowBanner(bool state) {
    // Also keeps a second ShowBanner(true) from starting another load while the first is still
    // running.
    if (state == bannerShowing) return;
    bannerShowing = state;
    if (state) {
        // A banner loaded ahead by LoadAD is shown at once. Otherwise the load is marked for
        // display and the listener shows the banner when it arrives.
        if (mExpressBannerAd)
            DisplayBanner();
        else
            LoadExpressBannerAd(true);
        return;
    }
    // Hiding gives the ad up, so the next ShowBanner(true) needs a new load. If a load was
    // running, its banner is still stored on arrival but stays undisplayed, because bannerShowing
    // is now false.
    if (mExpressBannerAd) mExpressBannerAd->Dispose();
    mExpressBannerAd.reset();
}

// -- rewarded video ----------------------------------------------------------------------------

void ADManager::LoadReward() {
    // Callers rely on the pointer being null until the answer arrives: ShowRewardVideo then gives
    // the tip and does not play a used ad.
    if (rewardAd) rewardAd->Dispose();
    rewardAd.reset();
    sdk::ads::AdSlot slot;
    slot.codeId = videoId;
    slot.userId = "user123";
    slot.orientation = sdk::ads::Orientation::Vertical;
    slot.rewardName = "激励";
    slot.rewardAmount = 777;
    slot.mediaExtra = "media_extra";
    slot.mediation.extraObject = {
        {Setting("AdRewardExtraKey1", "mediationExtra"), Setting("AdRewardExtraValue1", "reward-extra-001")},
        {Setting("AdRewardExtraKey2", "rewardExtra"), Setting("AdRewardExtraValue2", "reward-extra-002")}};
    slot.mediation.scenarioId = "reward-m-scenarioId";
    slot.mediation.bidNotify = true;
    slot.mediation.useSurfaceView = false;
    sdk::ads::AdSdk::LoadRewardVideoAd(slot, rewardVideoAdListener);
}

void ADManager::ShowRewardVideo(const CallBack& callBack) {
    if (rewardAd) {
        // Stored before the video starts, so the callback is in place when the reward arrives. It
        // replaces one left from an earlier showing.
        videoCallBack = callBack;
        rewardAd->ShowRewardVideoAd();
        return;
    }
    UIPanelCtrl::Instance()->OpenPanel(PanelType::TipPanel);
    MessageCtrl::BroadMessage("OnHandleTipMessage", std::string("广告还在准备中!"));
    // This request's callBack is not kept, so the video loaded here waits for the next call.
    LoadReward();
}

// -- full-screen video -------------------------------------------------------------------------

void ADManager::LoadFullScreenVideoAd() {
    // Called by LoadAD, by ShowInterstitial when nothing is ready, and by OnHandleDone after a
    // showing.
    if (fullScreenVideoAd) fullScreenVideoAd->Dispose();
    fullScreenVideoAd.reset();
    sdk::ads::AdSlot slot;
    slot.codeId = interstitialId;
    slot.orientation = sdk::ads::Orientation::Vertical;
    slot.mediation.muted = true;
    slot.mediation.volume = 0.7f;
    slot.mediation.scenarioId = "ScenarioId";
    slot.mediation.useSurfaceView = false;
    slot.mediation.bidNotify = true;
    sdk::ads::AdSdk::LoadFullScreenVideoAd(slot, fullScreenVideoAdListener);
}

void ADManager::ShowInterstitial(const CallBack& callBack) {
    if (fullScreenVideoAd) {
        // Must be set before showing, since OnHandleDone takes the callback from this field when
        // the showing ends.
        interCallBack = callBack;
        fullScreenVideoAd->ShowFullScreenVideoAd();
        return;
    }
    // The game goes on without waiting for an ad; an empty callback is allowed. The load that
    // follows prepares a later call.
    if (callBack) callBack();
    LoadFullScreenVideoAd();
}
