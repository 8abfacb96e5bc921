/*
 * Signs the player in, waits for the compliance verdict, fills a progress bar and then moves the
 * game to Ready. Open calls InitSDK, which configures the SDK, registers the verdict callback and
 * asks for the current account. A found account starts the compliance check, whose success code
 * starts the bar; no account brings back the login button, and a login that succeeds goes through
 * the same account check. SDK answers may arrive after the screen has gone, so lifetime_ guards
 * them. The two run-wide flags live in a singleton, outside the panel that closing destroys.
 */
#include "screens/LoadingPanel.h"

#include "battle/GameCtrl.h"
#include "core/MessageCtrl.h"
#include "core/Singleton.h"
#include "core/Timer.h"
#include "engine/Debug.h"
#include "engine/PlayerPrefs.h"
#include "engine/Settings.h"
#include "screens/PanelParts.h"
#include "screens/TextFormat.h"
#include "sdk/login/LoginSdk.h"
#include "services/AudioCtrl.h"
#include "ui/UIPanelCtrl.h"

using PanelParts::Find;
namespace login = sdk::login;

namespace {
/// The loading screen's flag, owned by the world like every manager.
class LoadingFlags : public Singleton<LoadingFlags> {
public:
    void Dispose() override {}
    bool gameStart = false;
    bool storeTipShown = false;
};

/// Tells the player once per run that the preference store fell back to memory, so
/// a sign-in asked for again at the next launch comes as no surprise.
void TipIfPreferencesAreNotKept() {
    auto* flags = LoadingFlags::Instance();
    // A store that is not open yet returns without setting storeTipShown, so a later account check
    // can still show the tip. Once shown, the flag stops the repeats that a second sign-in would
    // cause.
    if (flags->storeTipShown || !engine::PlayerPrefs::IsOpen() || engine::PlayerPrefs::IsPersistent()) return;
    flags->storeTipShown = true;
    UIPanelCtrl::Instance()->OpenPanel(PanelType::TipPanel);
    MessageCtrl::BroadMessage("OnHandleTipMessage", std::string("无法保存偏好设置，退出游戏后需重新登录"));
}

constexpr float kBarSeconds = 5.0f;
} // namespace

bool LoadingPanel::GameStart() {
    return LoadingFlags::HasInstance() && LoadingFlags::Instance()->gameStart;
}
void LoadingPanel::SetGameStart(bool value) {
    LoadingFlags::Instance()->gameStart = value;
}

LoadingPanel::~LoadingPanel() = default;

// -- lifecycle ---------------------------------------------------------------------------

void LoadingPanel::Awaken() {
    PanelContainer* c = Container();
    progressText = Find<engine::Text>(c, "Tip");
    bar = Find<engine::Image>(c, "Bar");
    ageBtn = Find<engine::Button>(c, "AgeBtn");
    closeBtn = Find<engine::Button>(c, "CloseBtn");
    loginBtn = Find<engine::Button>(c, "LoginBtn");
    anchorObj = Find<engine::GameObject>(c, "TipAnchor");
    progressObj = Find<engine::GameObject>(c, "Progress");
    PanelParts::Bind(ageBtn.Get(), [this] { OnHandleAgeBtn(); });
    PanelParts::Bind(closeBtn.Get(), [this] { OnHandleCloseBtn(); });
    PanelParts::Bind(loginBtn.Get(), [this] { OnHandleLoginBtn(); });
}

void LoadingPanel::Init() {
    // Minus one repeats without end and Yoyo plays each second pass backwards, so the scale swings
    // between its starting value and 1.2, one second each way.
    if (engine::Button* b = loginBtn.Get())
        tween::DOScale(b->gameObject()->transform(), 1.2f, 1.0f).SetLoops(-1, tween::LoopType::Yoyo);
}

void LoadingPanel::Open() {
    BasePanel::Open();
    // Set before InitSDK, since the account check at its end may answer at once and switch to the
    // progress group; setting it afterwards would bring the login button back for a signed-in
    // player.
    SetLoginState(true);
    if (engine::GameObject* notice = anchorObj.Get()) notice->SetActive(false);
    InitSDK();
}

void LoadingPanel::Dispose() {
    // Comes first, so a login, account or retry callback that fires from here on does nothing
    // instead of using a destroyed panel.
    lifetime_.End();
    // The SDK keeps its one callback: leave it pointing at nothing of this screen.
    login::LoginSdk::RegisterComplianceCallback([](int, const std::string&) {});
    BasePanel::Dispose();
}

// -- sign-in -------------------------------------------------------------------------------

void LoadingPanel::InitSDK() {
    login::CoreOptions core;
    // The client identity is deployment data: the settings file holds it.
    core.clientId = engine::Settings::Get("LoginClientId", "");
    core.clientToken = engine::Settings::Get("LoginClientToken", "");
    if (core.clientId.empty() || core.clientToken.empty())
        engine::Debug::LogError("the login client setting is missing" +
                                std::string("LoginClientId/LoginClientToken"));
    core.preferredLanguage = login::Language::ZhHans;
    core.enableLog = false;
    login::ComplianceOptions compliance;
    compliance.showSwitchAccount = true;
    compliance.useAgeRange = true;
    login::LoginSdk::Init(core, compliance);
    // Registered before CheckAccount, because a found account leads straight to StartupCompliance
    // and its verdict comes back through this callback.
    login::LoginSdk::RegisterComplianceCallback(
        lifetime_.Guard([this](int code, const std::string& str) { ComplianceCallBack(code, str); }));
    CheckAccount();
}

void LoadingPanel::OnHandleAgeBtn() {
    AudioCtrl::Instance()->PlayAudio("btn");
    if (engine::GameObject* notice = anchorObj.Get()) notice->SetActive(true);
}

void LoadingPanel::OnHandleCloseBtn() {
    AudioCtrl::Instance()->PlayAudio("btn");
    if (engine::GameObject* notice = anchorObj.Get()) notice->SetActive(false);
}

void LoadingPanel::Retry(void (LoadingPanel::*step)()) {
    // Real time: a paused game (a splash) does not hold the retry back.
    Timer::Register(0.0f, CallBack(lifetime_.Guard([this, step] { (this->*step)(); })), {}, false, true);
}

void LoadingPanel::OnHandleLoginBtn() {
    login::LoginSdk::LoginWithScopes({"public_profile"})
        .OnComplete(lifetime_.Guard([this](const login::Pending<login::Account>& p) {
            if (p.HasError()) {
                // The player said no: signed out, with the login button to try again.
                if (p.error() == login::LoginSdk::CancelledError) {
                    SetLoginState(true);
                    return;
                }
                // Login is mandatory: ask again. The next frame, so an SDK that fails at once
                // cannot recurse without end.
                Retry(&LoadingPanel::OnHandleLoginBtn);
                return;
            }
            userIdentifier = p.value().unionId;
            // Compliance is not started here: CheckAccount reads the account back, so a fresh
            // login and a remembered one take the same path.
            CheckAccount();
        }));
}

void LoadingPanel::CheckAccount() {
    login::LoginSdk::GetCurrentAccount().OnComplete(
        lifetime_.Guard([this](const login::Pending<std::optional<login::Account>>& p) {
            if (p.HasError()) {
                Retry(&LoadingPanel::CheckAccount);
                return;
            }
            // Reached only after an answer without error, with or without an account, so failed
            // lookups that are being retried do not trigger the tip.
            TipIfPreferencesAreNotKept();
            if (const auto& account = p.value()) {
                SetLoginState(false);
                userIdentifier = account->unionId;
                login::LoginSdk::StartupCompliance(userIdentifier);
            } else {
                login::LoginSdk::Logout();
                SetLoginState(true);
            }
        }));
}

void LoadingPanel::ComplianceCallBack(int code, const std::string&) {
    switch (code) {
    case login::ComplianceCode::LoginSuccess:
        PlayLoadingBar();
        break;
    // Each of these verdicts ends the session: the account is logged out and the login button
    // returns, so the next attempt starts from a new login.
    case login::ComplianceCode::Exited:
    case login::ComplianceCode::SwitchAccount:
    case login::ComplianceCode::DurationLimit:
    case login::ComplianceCode::AgeLimit:
    case login::ComplianceCode::RealNameStop:
        login::LoginSdk::Logout();
        SetLoginState(true);
        break;
    case login::ComplianceCode::InvalidClientOrNetworkError:
        UIPanelCtrl::Instance()->OpenPanel(PanelType::TipPanel);
        MessageCtrl::BroadMessage("OnHandleTipMessage", std::string("网络连接异常!"));
        break;
    default:
        break;
    }
}

void LoadingPanel::SetLoginState(bool state) {
    if (engine::Button* b = loginBtn.Get()) b->gameObject()->SetActive(state);
    if (engine::GameObject* g = progressObj.Get()) g->SetActive(!state);
}

void LoadingPanel::PlayLoadingBar() {
    // A second admission while the bar runs (or after it) starts nothing new.
    if (loading_) return;
    loading_ = true;
    // The flag outlives the panel, so it is cleared here rather than assumed to be false.
    SetGameStart(false);
    SetLoginState(false);
    engine::Image* image = bar.Get();
    if (!image) {
        engine::Debug::LogError("the loading bar is null");
        return;
    }
    // The tween runs from the current fill to 1, so the fill is emptied first.
    image->SetFillAmount(0);
    if (engine::Text* t = progressText.Get())
        t->SetText(TextFormat::Format("加载中...{0}", TextFormat::Percent(0)));
    barTweener =
        tween::DOFillAmount(image, 1.0f, kBarSeconds)
            .OnUpdate([this] {
                // Both parts are fetched again through their handles on each update, since either
                // may have gone since the tween began. The text reads the bar's own fill, so at a
                // fill of 0.5 it shows Percent(0.5).
                engine::Image* i = bar.Get();
                engine::Text* t = progressText.Get();
                if (i && t)
                    t->SetText(TextFormat::Format("加载中...{0}", TextFormat::Percent(i->fillAmount())));
            })
            .OnComplete([] {
                // Raised before Ready is entered, so code run by that state change already reads
                // GameStart() as true.
                SetGameStart(true);
                // Closing destroys this screen; nothing of it is used afterwards.
                UIPanelCtrl::Instance()->ClosePanel(PanelType::LoadingPanel);
                GameCtrl::Instance()->OnHandleGameState(GameState::Ready);
            });
}
