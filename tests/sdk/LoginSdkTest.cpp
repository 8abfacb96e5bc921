// The simulated login and compliance SDK: the sign-in dialog, the stored account, the
// start-up account rule and the configurable compliance code.

#include <gtest/gtest.h>

#include "common/TempDir.h"
#include "engine/Application.h"
#include "engine/Overlay.h"
#include "engine/PlayerPrefs.h"
#include "engine/Settings.h"
#include "engine/World.h"
#include "sdk/login/LoginSdk.h"

using namespace sdk::login;

namespace {

// Each test starts with empty settings, a new world and a preference store in its own temporary
// folder. The SDK keeps its account in that store, so a test that wants a signed-out start only
// has to be the first to write there. Settings are process-wide and are cleared again on the way
// out, so a start rule or compliance code does not leak into the next test.
class LoginSdkTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Settings::Clear();
        world = std::make_unique<engine::World>();
        engine::PlayerPrefs::Open(dir.str());
    }
    void TearDown() override {
        engine::PlayerPrefs::Close();
        engine::Settings::Clear();
    }
    /// A new launch: a fresh world over the same preference store.
    void Relaunch() {
        // The old world goes before the new one is built, so the two never exist side by side.
        // Settings are not cleared here: a start rule set before a relaunch still applies to the
        // next launch.
        world.reset();
        world = std::make_unique<engine::World>();
        engine::PlayerPrefs::Open(dir.str());
    }
    void Init() { LoginSdk::Init({"abcdefghijklmnopqr", "token", Language::ZhHans, false}, {true, true}); }
    int DialogId() {
        const auto* item = engine::Overlay::Current().FindKind("signIn");
        // Zero stands for "no dialog", which is why tests compare the id with 0 to see whether
        // sign-in is on screen.
        return item ? item->id : 0;
    }

    testing_support::TempDir dir;
    std::unique_ptr<engine::World> world;
};

} // namespace

// Two logins wait on the same dialog, and one press settles both with the same account. The second
// half starts a new world over the same store, so the account can only come back from the
// preferences.
TEST_F(LoginSdkTest, GuestSignInThroughTheDialogPersistsAcrossLaunches) {
    Init();
    auto login = LoginSdk::LoginWithScopes({"public_profile"});
    auto second = LoginSdk::LoginWithScopes({"public_profile"}); // one dialog answers both
    world->Step();
    EXPECT_FALSE(login.IsDone());
    ASSERT_NE(DialogId(), 0);
    EXPECT_EQ(engine::Overlay::Current().items().size(), 1u);
    // The press settles the logins inside the call, with no frame stepped before the checks that
    // follow.
    EXPECT_TRUE(engine::Overlay::Current().PressButton(DialogId(), "guest"));
    ASSERT_TRUE(login.IsDone());
    ASSERT_FALSE(login.HasError());
    EXPECT_EQ(second.value().unionId, login.value().unionId);
    EXPECT_EQ(DialogId(), 0);

    Relaunch();
    Init();
    auto current = LoginSdk::GetCurrentAccount();
    EXPECT_FALSE(current.IsDone()); // answered in a later frame
    world->Step();
    ASSERT_TRUE(current.IsDone());
    ASSERT_TRUE(current.value().has_value());
    EXPECT_EQ(current.value()->unionId, login.value().unionId);

    // The logout comes before the query, so the query's answer must be empty although an account
    // was stored a moment earlier.
    LoginSdk::Logout();
    auto none = LoginSdk::GetCurrentAccount();
    world->Step();
    EXPECT_FALSE(none.value().has_value());
}

// Login and account query both fail before Init, and the failed login does not block a later one.
// After Init, the dialog is open as soon as LoginWithScopes returns, so its id can be read without
// stepping a frame.
TEST_F(LoginSdkTest, CancelAndUninitialisedCallsReportErrors) {
    auto early = LoginSdk::LoginWithScopes({"public_profile"});
    auto earlyAccount = LoginSdk::GetCurrentAccount();
    world->Step();
    EXPECT_TRUE(early.HasError());
    EXPECT_TRUE(earlyAccount.HasError());
    Init();
    auto login = LoginSdk::LoginWithScopes({"public_profile"});
    engine::Overlay::Current().PressButton(DialogId(), "cancel");
    EXPECT_TRUE(login.HasError());
    EXPECT_EQ(login.error(), "login cancelled");
    // A cancelled login must leave no account behind, otherwise the next launch would start signed
    // in.
    EXPECT_FALSE(LoginSdk::StoredAccount().has_value());
}

// With "guest" an account is made only when none is stored, so repeated Init calls and relaunches
// keep the same unionId. With "none" the launch drops the stored account instead. The last
// relaunch matters: the changed rule is tried on a new launch, not on one that has already applied
// its rule.
TEST_F(LoginSdkTest, StartAccountRuleAppliesOncePerLaunch) {
    engine::Settings::Set("LoginStartAccount", "guest");
    Init();
    auto guest = LoginSdk::StoredAccount();
    ASSERT_TRUE(guest.has_value());
    Init(); // a second init keeps the same account
    EXPECT_EQ(LoginSdk::StoredAccount()->unionId, guest->unionId);
    Relaunch();
    Init(); // an existing account is kept
    EXPECT_EQ(LoginSdk::StoredAccount()->unionId, guest->unionId);
    Relaunch();
    engine::Settings::Set("LoginStartAccount", "none");
    Init();
    EXPECT_FALSE(LoginSdk::StoredAccount().has_value());
}

TEST_F(LoginSdkTest, ADamagedStoredAccountCountsAsSignedOut) {
    // The three values fail at different depths: text that does not parse, an object whose fields
    // have the wrong types, and valid JSON that is not an object.
    for (const char* damaged : {"{not json", R"({"unionId":5,"openId":["x"]})", "[]"}) {
        SCOPED_TRACE(damaged);
        engine::PlayerPrefs::SetString(LoginSdk::AccountKey, damaged);
        EXPECT_FALSE(LoginSdk::StoredAccount().has_value());
        // The read above also removes the damaged entry, so this check depends on StoredAccount
        // having been called first.
        EXPECT_FALSE(engine::PlayerPrefs::HasKey(LoginSdk::AccountKey));
    }
}

TEST_F(LoginSdkTest, ComplianceAnswersWithTheConfiguredCode) {
    Init();
    std::vector<std::pair<int, std::string>> results;
    LoginSdk::RegisterComplianceCallback(
        [&](int code, const std::string& msg) { results.emplace_back(code, msg); });
    // The setting is changed before each request, and the callback must receive exactly that
    // number. One registration serves all the requests.
    for (int code : {500, 1000, 1001, 1030, 1050, 1100, 1200, 9002, 4242}) {
        engine::Settings::Set("ComplianceCode", std::to_string(code));
        // Comparing with the earlier count proves two things: no answer comes within the call, and
        // exactly one comes after the wait.
        size_t before = results.size();
        LoginSdk::StartupCompliance("guest-1");
        EXPECT_EQ(results.size(), before); // nothing within the call
        world->StepSeconds(0.25f);
        ASSERT_EQ(results.size(), before + 1);
        EXPECT_EQ(results.back().first, code);
    }
    EXPECT_EQ(results.front().second, "LOGIN_SUCCESS");
    // Index 6 is the seventh code in the loop, 1200.
    EXPECT_EQ(results[6].second, "INVALID_CLIENT_OR_NETWORK_ERROR");
    engine::Settings::Set("ComplianceCode", "500");
    // The configured 500 is overruled by the empty user id. The last entry so far is 4242, so the
    // check below would also fail if no answer arrived.
    LoginSdk::StartupCompliance(""); // no user: the client is refused
    world->StepSeconds(0.25f);
    EXPECT_EQ(results.back().first, ComplianceCode::InvalidClientOrNetworkError);
}

TEST_F(LoginSdkTest, AnAccountTheStoreCannotKeepStaysSignedInForTheRun) {
    // No store at all: the folder is unknown, so every change is refused.
    engine::PlayerPrefs::Close();
    // The folder is remembered before it is blanked and put back at the end, because later code in
    // the same process reads the same path.
    const std::string folder = engine::Application::persistentDataPath();
    engine::Application::SetPersistentDataPath("");
    Init();
    // The returned account is the reference value: with nothing written to disk, the later query
    // can only match it from memory.
    const Account guest = LoginSdk::SignInGuest();
    auto current = LoginSdk::GetCurrentAccount();
    world->Step();
    ASSERT_TRUE(current.IsDone());
    ASSERT_TRUE(current.value().has_value()) << "the sign-in is not lost";
    EXPECT_EQ(current.value()->unionId, guest.unionId);

    LoginSdk::Logout();
    EXPECT_FALSE(LoginSdk::StoredAccount().has_value());
    engine::Application::SetPersistentDataPath(folder);
}
