#pragma once
// A simulated login and age-compliance SDK.
//
// Login shows the SDK's own sign-in dialog (an engine overlay item of kind "signIn"
// with the buttons "guest" and "cancel"); choosing guest signs in a guest account,
// which persists in the preference store until Logout. The compliance check answers
// with the code of the setting "ComplianceCode" (500, login accepted, by default)
// after "ComplianceDelay" unscaled seconds. The account present at start-up follows
// "LoginStartAccount": "guest" signs in a guest account when there is none, "none"
// signs out, anything else keeps what is stored.
//
// Every result arrives on the main thread in a later frame (sdk/SdkScheduler.h).

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace sdk::login {

enum class Language { Auto = 0, ZhHans = 1, En = 2, ZhHant = 3 };

struct CoreOptions {
    std::string clientId;
    std::string clientToken;
    Language preferredLanguage = Language::Auto;
    bool enableLog = false;
};

struct ComplianceOptions {
    bool showSwitchAccount = false;
    bool useAgeRange = false;
};

struct Account {
    std::string openId;
    std::string unionId;
    std::string name;
};

/// Result codes of the compliance check.
struct ComplianceCode {
    static constexpr int LoginSuccess = 500;
    static constexpr int Exited = 1000;
    static constexpr int SwitchAccount = 1001;
    static constexpr int PeriodRestrict = 1030;
    static constexpr int DurationLimit = 1050;
    static constexpr int AgeLimit = 1100;
    static constexpr int InvalidClientOrNetworkError = 1200;
    static constexpr int RealNameStop = 9002;
};

/// An operation that completes in a later frame with a value or an error.
template <class T>
class Pending {
public:
    Pending() : state_(std::make_shared<State>()) {}
    bool IsDone() const { return state_->done; }
    bool HasError() const { return state_->done && !state_->error.empty(); }
    const std::string& error() const { return state_->error; }
    /// The value; only meaningful once done without an error.
    const T& value() const { return state_->value; }
    /// Runs fn when the operation completes (at once if it already has).
    void OnComplete(std::function<void(const Pending&)> fn) const {
        if (state_->done)
            fn(*this);
        else
            state_->continuations.push_back(std::move(fn));
    }

    // Completion (the SDK's side).
    void Resolve(T value) const {
        if (state_->done) return;
        state_->value = std::move(value);
        Finish();
    }
    void Reject(std::string error) const {
        if (state_->done) return;
        state_->error = error.empty() ? "error" : std::move(error);
        Finish();
    }

private:
    struct State {
        bool done = false;
        T value{};
        std::string error;
        std::vector<std::function<void(const Pending&)>> continuations;
    };
    void Finish() const {
        state_->done = true;
        auto fns = std::move(state_->continuations);
        for (auto& fn : fns)
            fn(*this);
    }
    std::shared_ptr<State> state_;
};

class LoginSdk {
public:
    using ComplianceCallback = std::function<void(int code, const std::string& message)>;

    /// Initialises both layers; applies the start-up account rule once per world.
    static void Init(const CoreOptions& core, const ComplianceOptions& compliance);
    static bool IsInitialized();
    static const CoreOptions& coreOptions();

    /// The one compliance result callback (a later registration replaces it).
    static void RegisterComplianceCallback(ComplianceCallback callback);

    /// Shows the sign-in dialog; completes with the signed-in account, or an error
    /// when the player cancels (the error CancelledError) or the SDK is not initialised.
    static Pending<Account> LoginWithScopes(std::vector<std::string> scopes);
    /// Completes with the signed-in account, or none.
    static Pending<std::optional<Account>> GetCurrentAccount();
    /// Signs out at once.
    static void Logout();

    /// Starts the compliance check for the user; the result comes to the callback.
    static void StartupCompliance(const std::string& userId);
    /// The text the check reports with a code.
    static std::string ComplianceMessage(int code);

    /// Signs a guest account in at once (start-up rule, tests).
    static Account SignInGuest();
    /// The stored account, read at once.
    static std::optional<Account> StoredAccount();

    /// The error of a login the player cancelled in the dialog.
    static constexpr const char* CancelledError = "login cancelled";
    /// Preference-store key of the signed-in account.
    static constexpr const char* AccountKey = "sdk.login.account";
};

} // namespace sdk::login
