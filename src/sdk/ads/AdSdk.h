#pragma once
// A simulated advertising SDK with mediation: splash, express banner, rewarded video
// and full-screen video ads, loaded by slot and reported through listener objects.
//
// Loads finish asynchronously on the main thread after the load delay (setting
// "AdsLoadDelay", unscaled seconds). The fill (setting "AdsFill") is "always" (every
// load fills), "never" (loads are never answered) or "error" (every load fails with
// an error). A shown ad is an engine overlay item (engine/Overlay.h) that the front end
// draws; it plays for its duration ("AdsSplashSeconds", "AdsVideoSeconds",
// "AdsFullScreenSeconds") and then, with "AdsAutoClose" on (the default), closes by
// itself; otherwise it offers a close button. A rewarded video reports complete and
// the reward before its close; a full-screen video reports complete, then close.
// The player may close a rewarded video or skip a full-screen video or splash early.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace sdk::ads {

// -- configuration --------------------------------------------------------------------------

struct UserInfoForSegment {
    int age = 0;
    std::string gender;
    std::string channel;
    std::string subChannel;
    std::string userId;
    std::string userValueGroup;
    std::map<std::string, std::string> customInfos;
};

struct MediationConfig {
    /// The mediation layer's own configuration, passed through unread.
    std::string customLocalConfig;
    UserInfoForSegment userInfo;
};

struct PrivacyConfiguration {
    bool canUsePhoneState = true;
    bool canUseLocation = true;
    double latitude = 0;
    double longitude = 0;
    bool canUseOaid = true;
    bool limitPersonalAds = false;
    bool programmaticRecommend = true;
};

struct SdkConfiguration {
    std::string appId;
    std::string appName;
    bool useMediation = false;
    bool debug = false;
    MediationConfig mediationConfig;
    PrivacyConfiguration privacyConfiguration;
    int ageGroup = 0;
    bool paid = false;
    int titleBarTheme = 0;
    std::string keywords;
};

enum class Orientation { Vertical = 1, Horizontal = 2 };

struct MediationAdSlot {
    std::string scenarioId;
    bool bidNotify = false;
    bool muted = false;
    float volume = 1;
    bool useSurfaceView = false;
    bool allowShowCloseBtn = false;
    std::string miniAppId;
    std::map<std::string, std::string> extraObject;
};

struct AdSlot {
    std::string codeId;
    /// Size of an express (template) ad in density-independent units.
    float expressWidth = 0;
    float expressHeight = 0;
    int imageWidth = 0;
    int imageHeight = 0;
    int slideIntervalTime = 0;
    Orientation orientation = Orientation::Vertical;
    std::string userId;
    std::string rewardName;
    int rewardAmount = 0;
    std::string mediaExtra;
    MediationAdSlot mediation;
};

// -- listeners (held by the SDK until the load or the ad is over) -----------------------------

class SplashAd;
class ExpressBannerAd;
class RewardVideoAd;
class FullScreenVideoAd;

struct ISplashAdListener {
    virtual ~ISplashAdListener() = default;
    virtual void OnSplashLoadSuccess() = 0;
    virtual void OnSplashLoadFail(int code, const std::string& message) = 0;
    virtual void OnSplashRenderSuccess(std::shared_ptr<SplashAd> ad) = 0;
    virtual void OnSplashRenderFail(int code, const std::string& message) = 0;
};
struct ISplashAdInteractionListener {
    virtual ~ISplashAdInteractionListener() = default;
    virtual void OnAdWillShow() = 0;
    virtual void OnAdDidShow() = 0;
    virtual void OnAdClicked() = 0;
    virtual void OnAdClose() = 0;
};

struct IExpressBannerAdListener {
    virtual ~IExpressBannerAdListener() = default;
    virtual void OnError(int code, const std::string& message) = 0;
    virtual void OnBannerAdLoad(std::shared_ptr<ExpressBannerAd> ad) = 0;
};
struct IExpressBannerInteractionListener {
    virtual ~IExpressBannerInteractionListener() = default;
    virtual void OnAdShow() = 0;
    virtual void OnAdClicked() = 0;
    virtual void OnAdClose() = 0;
    virtual void OnAdRemoved() = 0;
    virtual void OnRenderSuccess(float width, float height) = 0;
    virtual void OnRenderFail(int code, const std::string& message) = 0;
};

struct IRewardVideoAdListener {
    virtual ~IRewardVideoAdListener() = default;
    virtual void OnError(int code, const std::string& message) = 0;
    virtual void OnRewardVideoAdLoad(std::shared_ptr<RewardVideoAd> ad) = 0;
    virtual void OnRewardVideoCached() = 0;
    virtual void OnRewardVideoCached(std::shared_ptr<RewardVideoAd> ad) = 0;
};
struct IRewardAdInteractionListener {
    virtual ~IRewardAdInteractionListener() = default;
    virtual void OnAdShow() = 0;
    virtual void OnAdVideoBarClick() = 0;
    virtual void OnAdClose() = 0;
    virtual void OnVideoComplete() = 0;
    virtual void OnVideoSkip() = 0;
    virtual void OnVideoError() = 0;
    virtual void OnRewardArrived(bool isRewardValid, int rewardType, const std::string& extraInfo) = 0;
};

struct IFullScreenVideoAdListener {
    virtual ~IFullScreenVideoAdListener() = default;
    virtual void OnError(int code, const std::string& message) = 0;
    virtual void OnFullScreenVideoAdLoad(std::shared_ptr<FullScreenVideoAd> ad) = 0;
    virtual void OnFullScreenVideoCached() = 0;
    virtual void OnFullScreenVideoCached(std::shared_ptr<FullScreenVideoAd> ad) = 0;
};
struct IFullScreenVideoAdInteractionListener {
    virtual ~IFullScreenVideoAdInteractionListener() = default;
    virtual void OnAdShow() = 0;
    virtual void OnAdVideoBarClick() = 0;
    virtual void OnAdClose() = 0;
    virtual void OnVideoComplete() = 0;
    virtual void OnSkippedVideo() = 0;
    virtual void OnVideoError() = 0;
};

// -- ad objects ------------------------------------------------------------------------------

/// A loaded ad. Dispose removes it from the screen and silences its listener.
class Ad : public std::enable_shared_from_this<Ad> {
public:
    virtual ~Ad() = default;
    const AdSlot& slot() const { return slot_; }
    void Dispose();
    bool IsDisposed() const { return disposed_; }
    /// Whether its overlay item is on screen.
    bool IsShowing() const { return overlayId_ != 0; }
    /// Id of its overlay item (0 when not shown).
    int overlayId() const { return overlayId_; }

protected:
    explicit Ad(AdSlot slot) : slot_(std::move(slot)) {}
    /// Shows the overlay item; returns false if it cannot be shown now.
    bool BeginShow(const char* kind, const char* title, bool modal, float seconds);
    void EndShow();
    /// One frame of playback while shown (unscaled seconds since the show).
    virtual void OnPlayback(double elapsed) {}
    virtual void OnDisposed() {}
    double duration_ = 0;
    bool shownOnce_ = false;

private:
    AdSlot slot_;
    bool disposed_ = false;
    int overlayId_ = 0;
    int tickId_ = 0;
    double shownAt_ = 0;
};

class SplashAd : public Ad {
public:
    explicit SplashAd(AdSlot slot) : Ad(std::move(slot)) {}
    void SetSplashInteractionListener(std::shared_ptr<ISplashAdInteractionListener> listener);
    /// Full screen for the splash duration; a "skip" button closes it early.
    void ShowSplashAd();

private:
    void OnPlayback(double elapsed) override;
    void Close();
    std::shared_ptr<ISplashAdInteractionListener> listener_;
};

class ExpressBannerAd : public Ad {
public:
    explicit ExpressBannerAd(AdSlot slot) : Ad(std::move(slot)) {}
    void SetSlideIntervalTime(int milliseconds) { slideInterval_ = milliseconds; }
    int slideIntervalTime() const { return slideInterval_; }
    void SetExpressInteractionListener(std::shared_ptr<IExpressBannerInteractionListener> listener);
    /// Shows the banner with its top-left corner at (x, y), in pixels from the
    /// screen's top-left corner, until it is disposed.
    void ShowExpressAd(float x, float y);

private:
    void OnDisposed() override;
    std::shared_ptr<IExpressBannerInteractionListener> listener_;
    int slideInterval_ = 0;
};

class RewardVideoAd : public Ad {
public:
    explicit RewardVideoAd(AdSlot slot) : Ad(std::move(slot)) {}
    void SetRewardAdInteractionListener(std::shared_ptr<IRewardAdInteractionListener> listener);
    /// Plays the video; at its end reports complete and the reward, then the close.
    void ShowRewardVideoAd();

private:
    void OnPlayback(double elapsed) override;
    void Finish();
    void Close();
    std::shared_ptr<IRewardAdInteractionListener> listener_;
    bool completed_ = false;
};

class FullScreenVideoAd : public Ad {
public:
    explicit FullScreenVideoAd(AdSlot slot) : Ad(std::move(slot)) {}
    void
    SetFullScreenVideoAdInteractionListener(std::shared_ptr<IFullScreenVideoAdInteractionListener> listener);
    /// Plays the video; at its end reports complete, then the close.
    void ShowFullScreenVideoAd();

private:
    void OnPlayback(double elapsed) override;
    void Finish();
    void Skip();
    void Close();
    std::shared_ptr<IFullScreenVideoAdInteractionListener> listener_;
    bool completed_ = false;
};

// -- the SDK -----------------------------------------------------------------------------------

class AdSdk {
public:
    /// Starts the SDK; the callback arrives in a later frame with (success, message).
    static void Init(const SdkConfiguration& configuration,
                     std::function<void(bool success, const std::string& message)> callback);
    static bool IsInitialized();
    /// The configuration the SDK was started with.
    static const SdkConfiguration& configuration();

    /// Error codes the loads report.
    static constexpr int ErrorNotInitialized = 40001;
    static constexpr int ErrorLoad = 40002;
    static constexpr int ErrorTimeout = 40003;

    static void LoadSplashAd(const AdSlot& slot, std::shared_ptr<ISplashAdListener> listener,
                             int timeoutMilliseconds);
    static void LoadExpressBannerAd(const AdSlot& slot, std::shared_ptr<IExpressBannerAdListener> listener);
    static void LoadRewardVideoAd(const AdSlot& slot, std::shared_ptr<IRewardVideoAdListener> listener);
    static void LoadFullScreenVideoAd(const AdSlot& slot,
                                      std::shared_ptr<IFullScreenVideoAdListener> listener);

    /// Loads asked for so far (tests and diagnostics).
    static int loadCount();
};

} // namespace sdk::ads
