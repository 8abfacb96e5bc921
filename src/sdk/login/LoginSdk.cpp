/*
 * Simulates account sign-in and a compliance check. Logins wait in per-world state until the
 * overlay dialog is answered; one answer settles them all, either with a guest account or with a
 * cancellation. The account is kept as JSON in PlayerPrefs, with a copy in memory when saving
 * fails. Init must come first: without it, logins and account queries are rejected and the
 * compliance check reports an error code.
 */
#include "sdk/login/LoginSdk.h"

#include <nlohmann/json.hpp>

#include "engine/Application.h"
#include "engine/Debug.h"
#include "engine/Overlay.h"
#include "engine/PlayerPrefs.h"
#include "engine/Random.h"
#include "engine/Settings.h"
#include "engine/World.h"
#include "sdk/SdkScheduler.h"

namespace sdk::login {

namespace {

/// The SDK's state in one world.
struct LoginRuntime : engine::WorldService {
    bool initialized = false;
    bool startRuleApplied = false;
    CoreOptions core;
    ComplianceOptions compliance;
    LoginSdk::ComplianceCallback callback;
    int dialogId = 0;
    std::vector<Pending<Account>> waiting; // logins answered by the open dialog
    std::optional<Account> unstored;       // signed in, but the store could not keep it
};

LoginRuntime& Runtime() {
    return engine::World::Current().GetService<LoginRuntime>();
}

std::string RandomHex(int digits) {
    // The upper bound passed to Range must be exclusive, since the last digit sits at index 15.
    static const char* hex = "0123456789abcdef";
    std::string s;
    for (int i = 0; i < digits; ++i)
        s += hex[engine::Random::Range(0, 16)];
    return s;
}

void Store(const Account& a) {
    nlohmann::json j = {{"openId", a.openId}, {"unionId", a.unionId}, {"name", a.name}};
    const bool kept =
        engine::PlayerPrefs::SetString(LoginSdk::AccountKey, j.dump()) && engine::PlayerPrefs::Save();
    // A store that cannot take the account must not sign the player out again: the
    // account stays signed in for this run.
    Runtime().unstored = kept ? std::nullopt : std::optional<Account>(a);
}

void CloseDialog(LoginRuntime& rt) {
    if (rt.dialogId) engine::Overlay::Current().Close(rt.dialogId);
    // Zero marks the dialog as closed, which lets ShowDialog open a new one.
    rt.dialogId = 0;
}

/// The player's answer in the sign-in dialog.
void AnswerDialog(bool guest) {
    LoginRuntime& rt = Runtime();
    CloseDialog(rt);
    // The list is taken out before anyone is answered. A handler may call LoginWithScopes again,
    // and that login must wait for its own dialog instead of joining the loop below.
    auto waiting = std::move(rt.waiting);
    rt.waiting.clear();
    if (guest) {
        // An account that is already stored is reused, so its ids stay the same. An empty unionId
        // stands for "none" and leads to a new guest.
        Account a = LoginSdk::StoredAccount().value_or(Account{});
        if (a.unionId.empty()) a = LoginSdk::SignInGuest();
        for (auto& p : waiting)
            p.Resolve(a);
    } else {
        for (auto& p : waiting)
            p.Reject(LoginSdk::CancelledError);
    }
}

void ShowDialog(LoginRuntime& rt) {
    // A login made while the dialog is open shares it and its answer.
    if (rt.dialogId) return;
    float w = static_cast<float>(engine::Screen::width()), h = static_cast<float>(engine::Screen::height());
    engine::OverlayItem item;
    item.kind = "signIn";
    item.title = "登录";
    item.body = "登录后开始游戏";
    item.background = {0.12f, 0.12f, 0.15f, 1}; // opaque: the loading art must not read through the texts
    // On a 1000 by 2000 screen the panel spans x from 100 to 900 and y from 700 to 1300. The
    // buttons cover 150 to 470 and 530 to 850, at y = 760.
    item.rect = {w * 0.1f, h * 0.35f, w * 0.8f, h * 0.3f};
    float by = item.rect.y + 60;
    item.buttons.push_back(
        {"guest", "游客登录", {w * 0.15f, by, w * 0.32f, 140}, [] { AnswerDialog(true); }});
    item.buttons.push_back({"cancel", "取消", {w * 0.53f, by, w * 0.32f, 140}, [] { AnswerDialog(false); }});
    rt.dialogId = engine::Overlay::Current().Show(std::move(item));
    // Unattended runs may answer the dialog by themselves.
    std::string autoAnswer = engine::Settings::Get("LoginDialogAuto", "");
    if (autoAnswer == "guest" || autoAnswer == "cancel") {
        // The id ties the automatic answer to this dialog. If the player has answered meanwhile,
        // the current id differs and the delayed call does nothing.
        int id = rt.dialogId;
        Scheduler::Current().After(SettingSeconds("LoginDelay", 0.3), [id, guest = autoAnswer == "guest"] {
            if (Runtime().dialogId == id) AnswerDialog(guest);
        });
    }
}

} // namespace

void LoginSdk::Init(const CoreOptions& core, const ComplianceOptions& compliance) {
    LoginRuntime& rt = Runtime();
    rt.core = core;
    rt.compliance = compliance;
    rt.initialized = true;
    if (core.enableLog) engine::Debug::Log("login sdk initialised for client " + core.clientId);
    // The start rule runs once per world; a later Init updates the options but does not sign the
    // player out or in again.
    if (rt.startRuleApplied) return;
    rt.startRuleApplied = true;
    // "keep", like any value not handled below, leaves the stored account as it is.
    std::string rule = engine::Settings::Get("LoginStartAccount", "keep");
    if (rule == "none")
        Logout();
    else if (rule == "guest" && !StoredAccount())
        SignInGuest();
}

bool LoginSdk::IsInitialized() {
    return Runtime().initialized;
}
const CoreOptions& LoginSdk::coreOptions() {
    return Runtime().core;
}

void LoginSdk::RegisterComplianceCallback(ComplianceCallback callback) {
    Runtime().callback = std::move(callback);
}

Pending<Account> LoginSdk::LoginWithScopes(std::vector<std::string> scopes) {
    Pending<Account> op;
    LoginRuntime& rt = Runtime();
    if (!rt.initialized) {
        // Rejected in a later tick, which gives the caller time to attach handlers to the returned
        // operation.
        Scheduler::Current().After(0, [op] { op.Reject("the login sdk is not initialized"); });
        return op;
    }
    rt.waiting.push_back(op);
    ShowDialog(rt);
    return op;
}

Pending<std::optional<Account>> LoginSdk::GetCurrentAccount() {
    Pending<std::optional<Account>> op;
    Scheduler::Current().After(0, [op] {
        // Checked when the answer is delivered, so an Init made after this call but before that
        // tick still counts.
        if (!Runtime().initialized)
            op.Reject("the login sdk is not initialized");
        else
            op.Resolve(StoredAccount());
    });
    return op;
}

void LoginSdk::Logout() {
    // Cleared before the key check, because an account held only in memory may have no key in the
    // store.
    Runtime().unstored.reset();
    if (!engine::PlayerPrefs::HasKey(AccountKey)) return;
    engine::PlayerPrefs::DeleteKey(AccountKey);
    engine::PlayerPrefs::Save();
}

std::optional<Account> LoginSdk::StoredAccount() {
    std::string text = engine::PlayerPrefs::GetString(AccountKey, "");
    // Nothing in the store: the answer is the account that could not be saved, or none.
    if (text.empty()) return Runtime().unstored;
    // With exceptions turned off, broken JSON gives a discarded value, which is not an object and
    // leaves every field empty.
    auto j = nlohmann::json::parse(text, nullptr, false);
    Account a;
    if (j.is_object()) {
        // A member of another type reads as missing (value() would throw on it).
        auto text = [&j](const char* name) {
            auto it = j.find(name);
            return it != j.end() && it->is_string() ? it->get<std::string>() : std::string();
        };
        a.openId = text("openId");
        a.unionId = text("unionId");
        a.name = text("name");
    }
    // Only unionId is required; a missing openId or name is accepted as empty.
    if (a.unionId.empty()) {
        // A damaged entry counts as signed out; the player signs in again.
        engine::Debug::LogWarning("the stored login account is unreadable; signing out");
        Logout();
        return std::nullopt;
    }
    return a;
}

Account LoginSdk::SignInGuest() {
    Account a;
    a.openId = "guest-" + RandomHex(16);
    a.unionId = "guest-" + RandomHex(24);
    a.name = "Guest";
    Store(a);
    return a;
}

void LoginSdk::StartupCompliance(const std::string& userId) {
    int code = ComplianceCode::LoginSuccess;
    std::string setting = engine::Settings::Get("ComplianceCode", "500");
    try {
        // A leading number is enough, so "500x" reads as 500. Text without one, or a number too
        // large for int, throws and leaves the success code in place.
        code = std::stoi(setting);
    } catch (const std::exception&) {
        engine::Debug::LogWarning("the compliance code setting is not a number: " + setting);
    }
    // A missing Init or user id overrides whatever code the setting asks for.
    if (!Runtime().initialized || userId.empty()) code = ComplianceCode::InvalidClientOrNetworkError;
    Scheduler::Current().After(SettingSeconds("ComplianceDelay", 0.2), [code] {
        // The callback is looked up at delivery, so one registered after this call is still
        // reached. The copy lets it register a replacement while it runs.
        if (auto cb = Runtime().callback) cb(code, ComplianceMessage(code));
    });
}

std::string LoginSdk::ComplianceMessage(int code) {
    switch (code) {
    case ComplianceCode::LoginSuccess:
        return "LOGIN_SUCCESS";
    case ComplianceCode::Exited:
        return "EXITED";
    case ComplianceCode::SwitchAccount:
        return "SWITCH_ACCOUNT";
    case ComplianceCode::PeriodRestrict:
        return "PERIOD_RESTRICT";
    case ComplianceCode::DurationLimit:
        return "DURATION_LIMIT";
    case ComplianceCode::AgeLimit:
        return "AGE_LIMIT";
    case ComplianceCode::InvalidClientOrNetworkError:
        return "INVALID_CLIENT_OR_NETWORK_ERROR";
    case ComplianceCode::RealNameStop:
        return "REAL_NAME_STOP";
    // The setting can supply any integer, so codes without a name must be expected here.
    default:
        return "UNKNOWN";
    }
}

} // namespace sdk::login
