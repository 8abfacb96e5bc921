/*
 * Simulates an ad network: a load is answered later through the scheduler, and a loaded ad plays
 * as an overlay item. Init must have taken effect before a load is requested, or the load fails.
 * Each Show method goes through Ad::BeginShow, which opens the item and starts a per-frame tick;
 * the tick drives OnPlayback, which ends the splash and completes the videos. Closing goes through
 * EndShow before the listener hears of it. Delayed callbacks hold ads weakly and check that they
 * are still showing, so an ad closed or released meanwhile is left alone.
 */
#include "sdk/ads/AdSdk.h"

#include <cmath>

#include "engine/Application.h"
#include "engine/Debug.h"
#include "engine/Overlay.h"
#include "engine/Settings.h"
#include "sdk/SdkScheduler.h"

namespace sdk::ads {

namespace {

/// The SDK's state in one world.
struct AdRuntime : engine::WorldService {
    SdkConfiguration configuration;
    bool initialized = false;
    // Counts requests, including those that fail or are never answered.
    int loads = 0;
};

AdRuntime& Runtime() {
    return engine::World::Current().GetService<AdRuntime>();
}

// The setting is read on every load, so a changed value applies to the next one.
double LoadDelay() {
    return SettingSeconds("AdsLoadDelay", 0.5);
}
std::string FillMode() {
    return engine::Settings::Get("AdsFill", "always");
}
bool AutoClose() {
    // Only the exact text "false" turns this off; "0" or "False" leaves it on.
    return engine::Settings::Get("AdsAutoClose", "true") != "false";
}

engine::Rect FullScreen() {
    return {0, 0, static_cast<float>(engine::Screen::width()), static_cast<float>(engine::Screen::height())};
}

/// Schedules the load's answer by the fill mode: `fill` on a fill, `fail` on an error.
void Answer(std::function<void()> fill, std::function<void(int, const std::string&)> fail) {
    // Initialization and fill mode are judged when the load is requested, not when it is answered.
    // A load made while Init is still pending fails even if Init succeeds before the answer
    // arrives.
    AdRuntime& rt = Runtime();
    rt.loads++;
    auto& scheduler = Scheduler::Current();
    if (!rt.initialized) {
        // Even this immediate failure goes through the scheduler, so the listener is not called
        // from inside the load call.
        scheduler.After(0, [fail] { fail(AdSdk::ErrorNotInitialized, "the sdk is not initialized"); });
        return;
    }
    std::string mode = FillMode();
    if (mode == "never") return; // no fill: the load is never answered
    if (mode == "error") {
        scheduler.After(LoadDelay(), [fail] { fail(AdSdk::ErrorLoad, "load error"); });
        return;
    }
    scheduler.After(LoadDelay(), std::move(fill));
}

} // namespace

// -- Ad ------------------------------------------------------------------------------------------

void Ad::Dispose() {
    // A second Dispose does nothing. No close event is sent on this path, since EndShow only
    // removes the item and stops the tick.
    if (disposed_) return;
    disposed_ = true;
    EndShow();
    OnDisposed();
}

namespace {
/// The stand-in's look: an opaque slate card that says it is a test advertisement and
/// names its slot, so a tester reads it as a placeholder rather than a broken screen.
constexpr engine::Color kPlaceholderBackground{0.16f, 0.2f, 0.28f, 1};

// With label "Banner" and codeId "123" the text is "Test ad · Banner", then "slot 123" on a second
// line. Empty parts are left out.
std::string PlaceholderBody(const std::string& label, const std::string& codeId) {
    std::string body = label.empty() ? "Test ad" : "Test ad · " + label;
    if (!codeId.empty()) body += "\nslot " + codeId;
    return body;
}
} // namespace

// Returns false silently for an ad that is disposed or already on screen, and with a warning for
// one that was shown before. Callers must stop on false, because no new item was opened. A
// duration of 0 means no progress is drawn.
bool Ad::BeginShow(const char* kind, const char* title, bool modal, float seconds) {
    if (disposed_ || overlayId_ != 0) return false;
    if (shownOnce_) {
        engine::Debug::LogWarning(std::string("the ad has already been shown: ") + slot_.codeId);
        return false;
    }
    shownOnce_ = true;
    duration_ = seconds;
    engine::OverlayItem item;
    item.kind = kind;
    item.title = title;
    item.body = PlaceholderBody("", slot_.codeId);
    item.background = kPlaceholderBackground;
    item.rect = FullScreen();
    item.modal = modal;
    overlayId_ = engine::Overlay::Current().Show(std::move(item));
    shownAt_ = engine::World::Current().clock().unscaledTime;
    // The scheduler keeps this function until it is cancelled, so a strong pointer here would keep
    // the ad alive for as long as it is on screen.
    std::weak_ptr<Ad> weak = weak_from_this();
    tickId_ = Scheduler::Current().EveryFrame([weak] {
        // The locked pointer also keeps the ad alive through OnPlayback, where a listener may drop
        // the last outside reference.
        auto self = weak.lock();
        if (!self || !self->overlayId_) return;
        double elapsed = engine::World::Current().clock().unscaledTime - self->shownAt_;
        // For a 3 second ad, 1.5 seconds elapsed gives 0.5; the value stops at 1 if the item stays
        // open longer.
        if (auto* item = engine::Overlay::Current().Find(self->overlayId_); item && self->duration_ > 0)
            item->progress = static_cast<float>(std::min(1.0, elapsed / self->duration_));
        self->OnPlayback(elapsed);
    });
    return true;
}

void Ad::EndShow() {
    // The scheduler is reached through the current world, so without one the cleanup is skipped
    // and the ids keep their values.
    if (!engine::World::HasCurrent()) return;
    if (overlayId_) engine::Overlay::Current().Close(overlayId_);
    if (tickId_) Scheduler::Current().Cancel(tickId_);
    // Zero ids make IsShowing false and a repeated EndShow harmless. The Close methods rely on
    // this: a listener that disposes the ad inside OnAdClose finds nothing left to close.
    overlayId_ = 0;
    tickId_ = 0;
}

namespace {
/// Adds a button at the bottom right of a full-screen item, above its progress strip
/// and clear of the title at the top (overlay rects count from the bottom); a further
/// button stands to the left of the ones already there.
void AddButton(int overlayId, const char* id, const char* label, std::function<void()> fn) {
    auto* item = engine::Overlay::Current().Find(overlayId);
    if (!item) return;
    // The id is the key: asking for a button that is already there changes nothing.
    for (const auto& b : item->buttons)
        if (b.id == id) return;
    float w = item->rect.width;
    // At a width of 1000 and x of 0, the first button starts at 700 and the second at 400, each
    // 250 wide.
    float x = item->rect.x + w * 0.7f - static_cast<float>(item->buttons.size()) * w * 0.3f;
    float y = item->rect.y + 60;
    item->buttons.push_back({id, label, {x, y, w * 0.25f, 120}, std::move(fn)});
}

// Wraps a member function as a callback that does nothing once the ad is gone, so a button or a
// scheduled call does not extend the ad's life.
template <class T>
std::function<void()> Weak(const std::shared_ptr<T>& self, void (T::*fn)()) {
    std::weak_ptr<T> weak = self;
    return [weak, fn] {
        if (auto s = weak.lock()) ((*s).*fn)();
    };
}
} // namespace

// -- SplashAd ----------------------------------------------------------------------------------

void SplashAd::SetSplashInteractionListener(std::shared_ptr<ISplashAdInteractionListener> listener) {
    listener_ = std::move(listener);
}

void SplashAd::ShowSplashAd() {
    if (!BeginShow("splash", "Splash", true, static_cast<float>(SettingSeconds("AdsSplashSeconds", 3))))
        return;
    // shared_from_this requires that a shared_ptr already owns the ad, as the load methods
    // arrange; otherwise it throws.
    auto self = std::static_pointer_cast<SplashAd>(shared_from_this());
    AddButton(overlayId(), "skip", "Skip", Weak(self, &SplashAd::Close));
    std::weak_ptr<SplashAd> weak = self;
    // The show events come in a later tick, so a listener set right after this call still receives
    // them. If the splash has been closed by then, they are dropped.
    Scheduler::Current().After(0, [weak] {
        auto s = weak.lock();
        if (!s || !s->IsShowing() || !s->listener_) return;
        // The copy keeps the listener alive for both calls, even if the first one replaces it on
        // the ad.
        auto l = s->listener_;
        l->OnAdWillShow();
        l->OnAdDidShow();
    });
}

void SplashAd::OnPlayback(double elapsed) {
    // Without auto-close the splash stays up past its duration until it is skipped or disposed.
    if (elapsed >= duration_ && AutoClose()) Close();
}

void SplashAd::Close() {
    if (!IsShowing()) return;
    EndShow();
    if (auto l = listener_) l->OnAdClose();
}

// -- ExpressBannerAd -----------------------------------------------------------------------------

void ExpressBannerAd::SetExpressInteractionListener(
    std::shared_ptr<IExpressBannerInteractionListener> listener) {
    listener_ = std::move(listener);
}

void ExpressBannerAd::ShowExpressAd(float x, float y) {
    if (IsDisposed() || IsShowing()) return;
    // Converts density-independent units to pixels: at 320 dpi the factor is 2, so an expressWidth
    // of 300 becomes 600. An unknown dpi counts as a factor of 1.
    float density = engine::Screen::dpi() > 0 ? engine::Screen::dpi() / 160.0f : 1.0f;
    float w = slot().expressWidth * density, h = slot().expressHeight * density;
    // A slot without a width spans the screen, and one without a height gets a fifth of the width:
    // 1080 wide gives 216 high.
    if (w <= 0) w = static_cast<float>(engine::Screen::width());
    if (h <= 0) h = w / 5;
    shownOnce_ = false; // a banner stays on screen: it may be placed again after a close
    if (!BeginShow("banner", "Banner", false, 0)) return;
    if (auto* item = engine::Overlay::Current().Find(overlayId())) {
        // (x, y) count from the top-left corner; overlay items from the bottom-left.
        float bottom = static_cast<float>(engine::Screen::height()) - y - h;
        // Replaces the full-screen rectangle set by BeginShow. On a screen 1920 high, y = 1700 and
        // h = 216 give a bottom of 4; y = 1800 would give -96 and is raised to 0, keeping the
        // lower edge on screen.
        item->rect = {x, std::max(0.0f, bottom), w, h};
        // A strip too low for a headline over a text: one centred block says it all.
        item->title.clear();
        item->body = PlaceholderBody("Banner", slot().codeId);
        if (slot().mediation.allowShowCloseBtn) {
            auto self = std::static_pointer_cast<ExpressBannerAd>(shared_from_this());
            std::weak_ptr<ExpressBannerAd> weak = self;
            // A square of half the banner's height in its top right corner: a banner 100 high gets
            // a 50 by 50 button.
            item->buttons.push_back(
                {"close",
                 "×",
                 {item->rect.x + w - h * 0.5f, item->rect.y + h * 0.5f, h * 0.5f, h * 0.5f},
                 [weak] {
                     auto s = weak.lock();
                     if (!s || !s->IsShowing()) return;
                     // This closes without disposing, so the listener stays set and the banner can
                     // be shown again.
                     s->EndShow();
                     if (auto l = s->listener_) l->OnAdClose();
                 }});
        }
    }
    std::weak_ptr<ExpressBannerAd> weak = std::static_pointer_cast<ExpressBannerAd>(shared_from_this());
    // The reported size is the one in pixels computed above, not the slot's units, and rendering
    // is reported before the show.
    Scheduler::Current().After(0, [weak, w, h] {
        auto s = weak.lock();
        if (!s || !s->IsShowing() || !s->listener_) return;
        auto l = s->listener_;
        l->OnRenderSuccess(w, h);
        l->OnAdShow();
    });
}

void ExpressBannerAd::OnDisposed() {
    // If the listener holds the ad, the two keep each other alive; dropping it here breaks that
    // cycle.
    listener_.reset();
}

// -- RewardVideoAd -------------------------------------------------------------------------------

void RewardVideoAd::SetRewardAdInteractionListener(std::shared_ptr<IRewardAdInteractionListener> listener) {
    listener_ = std::move(listener);
}

void RewardVideoAd::ShowRewardVideoAd() {
    if (!BeginShow("rewardVideo", "Rewarded video", true,
                   static_cast<float>(SettingSeconds("AdsVideoSeconds", 5))))
        return;
    auto self = std::static_pointer_cast<RewardVideoAd>(shared_from_this());
    // Closing before the end forfeits the reward.
    AddButton(overlayId(), "close", "Close", Weak(self, &RewardVideoAd::Close));
    std::weak_ptr<RewardVideoAd> weak = self;
    Scheduler::Current().After(0, [weak] {
        auto s = weak.lock();
        if (s && s->IsShowing() && s->listener_) s->listener_->OnAdShow();
    });
}

void RewardVideoAd::OnPlayback(double elapsed) {
    // Ticks go on while the finished video is still open, so completed_ is what keeps the reward
    // from being granted again every frame.
    if (!completed_ && elapsed >= duration_) Finish();
}

void RewardVideoAd::Finish() {
    // Set before the listener runs, so the ad already counts as completed during its callbacks.
    completed_ = true;
    auto self = std::static_pointer_cast<RewardVideoAd>(shared_from_this());
    if (auto l = listener_) {
        l->OnVideoComplete();
        l->OnRewardArrived(true, 0, "");
    }
    // The close waits for a later tick, apart from the reward. Should the player close the ad
    // first, Close sees that it is no longer showing and does not report twice.
    if (AutoClose()) Scheduler::Current().After(0, Weak(self, &RewardVideoAd::Close));
}

void RewardVideoAd::Close() {
    if (!IsShowing()) return;
    EndShow();
    if (auto l = listener_) l->OnAdClose();
}

// -- FullScreenVideoAd ---------------------------------------------------------------------------

void FullScreenVideoAd::SetFullScreenVideoAdInteractionListener(
    std::shared_ptr<IFullScreenVideoAdInteractionListener> listener) {
    listener_ = std::move(listener);
}

void FullScreenVideoAd::ShowFullScreenVideoAd() {
    if (!BeginShow("fullScreenVideo", "Video", true,
                   static_cast<float>(SettingSeconds("AdsFullScreenSeconds", 5))))
        return;
    auto self = std::static_pointer_cast<FullScreenVideoAd>(shared_from_this());
    AddButton(overlayId(), "skip", "Skip", Weak(self, &FullScreenVideoAd::Skip));
    std::weak_ptr<FullScreenVideoAd> weak = self;
    Scheduler::Current().After(0, [weak] {
        auto s = weak.lock();
        if (s && s->IsShowing() && s->listener_) s->listener_->OnAdShow();
    });
}

void FullScreenVideoAd::OnPlayback(double elapsed) {
    // completed_ limits the completion report to one, as the tick continues until the ad closes.
    if (!completed_ && elapsed >= duration_) Finish();
}

void FullScreenVideoAd::Finish() {
    completed_ = true;
    auto self = std::static_pointer_cast<FullScreenVideoAd>(shared_from_this());
    if (auto l = listener_) l->OnVideoComplete();
    // Without auto-close the video stays open, so a button is added that closes it without
    // reporting a skip. It stands to the left of the Skip button.
    if (AutoClose())
        Scheduler::Current().After(0, Weak(self, &FullScreenVideoAd::Close));
    else
        AddButton(overlayId(), "close", "Close", Weak(self, &FullScreenVideoAd::Close));
}

void FullScreenVideoAd::Skip() {
    if (!IsShowing()) return;
    // The skip is reported while the ad is still on screen, and the close follows. If the listener
    // disposes the ad here, Close finds it gone and sends no close event.
    if (auto l = listener_) l->OnSkippedVideo();
    Close();
}

void FullScreenVideoAd::Close() {
    if (!IsShowing()) return;
    EndShow();
    if (auto l = listener_) l->OnAdClose();
}

// -- AdSdk ---------------------------------------------------------------------------------------

void AdSdk::Init(const SdkConfiguration& configuration,
                 std::function<void(bool, const std::string&)> callback) {
    AdRuntime& rt = Runtime();
    // The configuration is replaced at once, but the initialized flag changes only when the
    // scheduled call runs. A repeated Init with an empty appId therefore turns a working SDK off
    // again.
    rt.configuration = configuration;
    bool ok = !configuration.appId.empty();
    Scheduler::Current().After(0.05, [ok, callback = std::move(callback)] {
        AdRuntime& rt = Runtime();
        rt.initialized = ok;
        if (callback) callback(ok, ok ? "init success" : "the appId is empty");
    });
}

bool AdSdk::IsInitialized() {
    return Runtime().initialized;
}
const SdkConfiguration& AdSdk::configuration() {
    return Runtime().configuration;
}
int AdSdk::loadCount() {
    return Runtime().loads;
}

void AdSdk::LoadSplashAd(const AdSlot& slot, std::shared_ptr<ISplashAdListener> listener,
                         int timeoutMilliseconds) {
    if (!listener) return;
    double timeout = std::max(0, timeoutMilliseconds) / 1000.0;
    // With a load delay of 0.5 and a timeout of 300 ms, 0.5 > 0.3, so the load fails with
    // ErrorTimeout after 0.3 seconds. A negative timeout counts as 0. This path bypasses Answer
    // and so must count the load itself.
    if (Runtime().initialized && FillMode() == "always" && LoadDelay() > timeout) {
        Runtime().loads++;
        Scheduler::Current().After(timeout,
                                   [listener] { listener->OnSplashLoadFail(ErrorTimeout, "load timeout"); });
        return;
    }
    // Slot and listener are captured by value, because the answer comes after the caller's
    // arguments may be gone.
    Answer(
        [slot, listener] {
            listener->OnSplashLoadSuccess();
            listener->OnSplashRenderSuccess(std::make_shared<SplashAd>(slot));
        },
        [listener](int code, const std::string& msg) { listener->OnSplashLoadFail(code, msg); });
}

void AdSdk::LoadExpressBannerAd(const AdSlot& slot, std::shared_ptr<IExpressBannerAdListener> listener) {
    if (!listener) return;
    Answer([slot, listener] { listener->OnBannerAdLoad(std::make_shared<ExpressBannerAd>(slot)); },
           [listener](int code, const std::string& msg) { listener->OnError(code, msg); });
}

void AdSdk::LoadRewardVideoAd(const AdSlot& slot, std::shared_ptr<IRewardVideoAdListener> listener) {
    // A load without a listener is ignored and not counted.
    if (!listener) return;
    Answer(
        [slot, listener] {
            // The same ad goes to both the load and the cached event. The SDK keeps no reference
            // after this function, so the listener must store the pointer to show the ad later.
            auto ad = std::make_shared<RewardVideoAd>(slot);
            listener->OnRewardVideoAdLoad(ad);
            listener->OnRewardVideoCached();
            listener->OnRewardVideoCached(ad);
        },
        [listener](int code, const std::string& msg) { listener->OnError(code, msg); });
}

void AdSdk::LoadFullScreenVideoAd(const AdSlot& slot, std::shared_ptr<IFullScreenVideoAdListener> listener) {
    if (!listener) return;
    Answer(
        [slot, listener] {
            // As with rewarded videos, the load event comes first, both cached events follow at
            // once, and ownership passes to the listener.
            auto ad = std::make_shared<FullScreenVideoAd>(slot);
            listener->OnFullScreenVideoAdLoad(ad);
            listener->OnFullScreenVideoCached();
            listener->OnFullScreenVideoCached(ad);
        },
        [listener](int code, const std::string& msg) { listener->OnError(code, msg); });
}

} // namespace sdk::ads
