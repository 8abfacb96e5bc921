// The loading screen: sign-in, the compliance answers and the five-second bar.

#include <gtest/gtest.h>

#include "engine/Overlay.h"
#include "screens/PanelParts.h"
#include "screens/ScreenWorld.h"
#include "sdk/login/LoginSdk.h"
#include "services/ADManager.h"

namespace {

using PanelParts::IsShown;

// Each test boots the real game and reads the loading view straight after stepping, without
// driving the panel itself. The sign-in and compliance outcomes come from settings made before
// boot, so the derived fixtures below differ in their Configure alone. Until waits for a state
// that must arrive, while a fixed Seconds wait is used where the screen must stay as it is.
class LoadingScreenTest : public ScreenWorld {};
// Loading() expands to ViewOfLoading(). Being a macro, it ignores the namespace and holds to the
// end of the source file.
#define Loading ViewOfLoading

TEST_F(LoadingScreenTest, ASignedInPlayerGoesStraightToTheBarAndThenToReady) {
    ASSERT_TRUE(Until([] { return Loading() && Loading()->progressObj.Get()->activeSelf(); }, 2));
    LoadingPanel* loading = Loading();
    EXPECT_FALSE(loading->loginBtn.Get()->gameObject()->activeSelf());
    // Waiting for a fill above zero first separates a bar that never starts from one that is slow
    // to reach half.
    ASSERT_TRUE(Until([&] { return loading->bar.Get()->fillAmount() > 0; }, 2));
    // The launch splash holds game time, and the bar with it.
    ASSERT_TRUE(Until([&] { return loading->bar.Get()->fillAmount() >= 0.5f; }, 10));
    EXPECT_FALSE(LoadingPanel::GameStart()) << "not until the bar completes";
    EXPECT_FALSE(ADManager::GameStart()) << "the facade asks the loading screen";
    // Read once with no step in between, so the caption is compared with the very fill it was made
    // from.
    float fill = loading->bar.Get()->fillAmount();
    EXPECT_LT(fill, 1.0f);
    EXPECT_EQ(loading->progressText.Get()->text(), "加载中..." + TextFormat::Percent(fill));
    EXPECT_FALSE(loading->userIdentifier.empty());
    // Half of a five-second bar is about 2.5 seconds, so six leave room to spare.
    ASSERT_TRUE(Until([] { return LoadingPanel::GameStart(); }, 6));
    // The start flag turns true one frame before the view is checked as gone. From here the view
    // is looked up afresh and the saved pointer is no longer used.
    world->Step();
    EXPECT_EQ(Loading(), nullptr) << "the loading screen is gone";
    EXPECT_TRUE(ADManager::GameStart());
    EXPECT_EQ(GameCtrl::Instance()->GameStating(), GameState::Ready);
    EXPECT_TRUE(IsOpen(Game()));
}

TEST_F(LoadingScreenTest, TheAgeNoticeOpensAndCloses) {
    // One step is enough for the panel to exist; signing in need not have finished for the notice
    // to work.
    world->Step();
    LoadingPanel* loading = Loading();
    ASSERT_NE(loading, nullptr);
    EXPECT_FALSE(loading->anchorObj.Get()->activeSelf());
    Tap(loading->ageBtn.Get());
    EXPECT_TRUE(loading->anchorObj.Get()->activeSelf());
    Tap(loading->closeBtn.Get());
    EXPECT_FALSE(loading->anchorObj.Get()->activeSelf());
}

class SignedOutTest : public ScreenWorld {
    // Runs after SetUp has stored the guest account and before the world is created, so "none"
    // replaces "guest" in time for boot.
    void Configure() override {
        engine::Settings::Set("LoginStartAccount", "none");
        engine::Settings::Set("LoginDialogAuto", "cancel");
    }
};

TEST_F(SignedOutTest, ACancelledLoginLeavesTheLoginButtonAndALaterOneSignsIn) {
    Seconds(8.0f);
    LoadingPanel* loading = Loading();
    ASSERT_NE(loading, nullptr);
    EXPECT_TRUE(loading->loginBtn.Get()->gameObject()->activeSelf());
    EXPECT_FALSE(loading->progressObj.Get()->activeSelf());
    EXPECT_FALSE(LoadingPanel::GameStart());
    // "取消": the dialog goes and stays gone; the player is signed out on this screen.
    Tap(loading->loginBtn.Get());
    // The dialog is still up one frame after the press; its automatic answer falls within the next
    // three seconds.
    ASSERT_NE(engine::Overlay::Current().FindKind("signIn"), nullptr);
    Seconds(3.0f);
    EXPECT_EQ(engine::Overlay::Current().FindKind("signIn"), nullptr);
    // The same pointer shows that the screen was kept, not closed and built again.
    EXPECT_EQ(Loading(), loading);
    EXPECT_TRUE(loading->loginBtn.Get()->gameObject()->activeSelf());
    EXPECT_FALSE(loading->progressObj.Get()->activeSelf());
    EXPECT_FALSE(sdk::login::LoginSdk::StoredAccount());
    EXPECT_FALSE(LoadingPanel::GameStart());
    // The next press asks again, and this time the player signs in as a guest.
    engine::Settings::Set("LoginDialogAuto", "guest");
    Tap(loading->loginBtn.Get());
    // The ten seconds have to cover both the dialog's answer and the full bar.
    ASSERT_TRUE(Until([] { return LoadingPanel::GameStart(); }, 10));
    world->Step();
    EXPECT_EQ(GameCtrl::Instance()->GameStating(), GameState::Ready);
}

struct CodeCase {
    const char* code;
    bool toast, loginShown;
};

class ComplianceAnswerTest : public ScreenWorld, public ::testing::WithParamInterface<CodeCase> {
    // The parameter is already set when SetUp runs, so each code is in place before the game asks
    // for it.
    void Configure() override { engine::Settings::Set("ComplianceCode", GetParam().code); }
};

TEST_P(ComplianceAnswerTest, LeavesTheScreenAsTheTableSays) {
    Seconds(8.0f);
    LoadingPanel* loading = Loading();
    ASSERT_NE(loading, nullptr) << "no code but 500 lets the player past";
    EXPECT_FALSE(LoadingPanel::GameStart());
    EXPECT_FLOAT_EQ(loading->bar.Get()->fillAmount(), 0.0f);
    EXPECT_EQ(loading->loginBtn.Get()->gameObject()->activeSelf(), GetParam().loginShown);
    // Login button and progress part exclude each other: with the login hidden, the progress part
    // shows but its bar stays at zero.
    EXPECT_EQ(loading->progressObj.Get()->activeSelf(), !GetParam().loginShown);
    EXPECT_EQ(Toast() != nullptr, GetParam().toast);
    if (GetParam().toast) EXPECT_EQ(Toast()->tipText.Get()->text(), "网络连接异常!");
    if (GetParam().loginShown) EXPECT_FALSE(sdk::login::LoginSdk::StoredAccount().has_value());
}

// Three outcomes: "1200" gives the toast over a still bar, "1030" and "4242" a still bar without
// one, and the last three bring back the login button with no account stored.
INSTANTIATE_TEST_SUITE_P(Codes, ComplianceAnswerTest,
                         ::testing::Values(CodeCase{"1200", true, false}, CodeCase{"1030", false, false},
                                           CodeCase{"4242", false, false}, CodeCase{"1100", false, true},
                                           CodeCase{"1001", false, true}, CodeCase{"9002", false, true}));

} // namespace
