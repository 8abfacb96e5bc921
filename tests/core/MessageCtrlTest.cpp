/*
 * Tests the message bus behind MessageCtrl, where handlers are stored under a name together with a
 * signature and run in the order they were added. A broadcast has to match both name and payload
 * types; when it does not, an error is logged and no handler runs. Other tests change the handler
 * list during a broadcast, remove handlers by equality, and show that the bus belongs to the
 * current World. LogCapture collects the errors, and counters or a shared log show which handlers
 * ran.
 */
#include <gtest/gtest.h>

#include "battle/GameState.h"
#include "core/MessageCtrl.h"
#include "engine/Debug.h"
#include "engine/Math.h"
#include "engine/World.h"

using engine::LogCapture;

namespace {
// An enum unrelated to GameState, used to show that two enums do not match each other as payloads.
enum class Side { A, B };

// Writes to a log it does not own, which must outlive it. Its methods are bound through the
// object's address, so the object must stay in place while subscribed.
struct Subscriber {
    std::vector<std::string>* log;
    std::string tag;
    void OnGold(int gold, engine::Vector3 pos) { log->push_back(tag + std::to_string(gold)); }
    void OnPing() { log->push_back(tag + "ping"); }
};
} // namespace

TEST(MessageCtrlTest, BroadcastWithoutSubscribersIsLoggedAndLost) {
    engine::World world;
    LogCapture capture;
    MessageCtrl::BroadMessage("OnHandleShowTipText", 1);
    EXPECT_EQ(capture.Errors(), (std::vector<std::string>{"the message name is not exist"
                                                          "OnHandleShowTipText"}));
}

TEST(MessageCtrlTest, SignaturesCompareExactTypesEachEnumItsOwn) {
    engine::Subscriptions kept; // the listeners stay until the test ends
    // Declared after kept, so the world and its bus are destroyed first, and the tokens are
    // released when the bus has already gone.
    engine::World world;
    int calls = 0;
    kept += MessageCtrl::AddListen("OnHandleGameState", Delegate<GameState>([&](GameState) { ++calls; }));
    struct Case {
        const char* what;
        std::function<void()> broadcast;
    } cases[] = {
        {"int", [] { MessageCtrl::BroadMessage("OnHandleGameState", 2); }},
        {"other enum", [] { MessageCtrl::BroadMessage("OnHandleGameState", Side::A); }},
        {"no payload", [] { MessageCtrl::BroadMessage("OnHandleGameState"); }},
        {"two values", [] { MessageCtrl::BroadMessage("OnHandleGameState", GameState::Ready, 1); }},
    };
    // A new capture for each case keeps its single expected error apart from those of the cases
    // before it.
    for (auto& c : cases) {
        LogCapture capture;
        c.broadcast();
        EXPECT_EQ(capture.Errors(),
                  (std::vector<std::string>{"the call Back is null, the callBack type is not same"
                                            "OnHandleGameState"}))
            << c.what;
    }
    EXPECT_EQ(calls, 0);
    // The refused broadcasts did not harm the subscription: the right type still gets through.
    MessageCtrl::BroadMessage("OnHandleGameState", GameState::Runing);
    EXPECT_EQ(calls, 1);
}

TEST(MessageCtrlTest, SecondSignatureIsRefusedAndFirstKeepsReceiving) {
    engine::Subscriptions kept; // the listeners stay until the test ends
    engine::World world;
    LogCapture capture;
    int ints = 0;
    kept += MessageCtrl::AddListen("RefreshBoold", Delegate<int>([&](int) { ++ints; }));
    // The name already carries an int signature, so the bool handler is turned away with an error
    // and the int one stays.
    kept += MessageCtrl::AddListen("RefreshBoold", Delegate<bool>([&](bool) {}));
    EXPECT_EQ(capture.Errors(), (std::vector<std::string>{"the messageName is exist"
                                                          "RefreshBoold"}));
    // The literal 0 is an int, so it matches the first handler exactly and is not taken as a bool.
    MessageCtrl::BroadMessage("RefreshBoold", 0);
    EXPECT_EQ(ints, 1);
}

TEST(MessageCtrlTest, HandlersRunInOrderAndNestedBroadcastsCompleteFirst) {
    engine::Subscriptions kept; // the listeners stay until the test ends
    engine::World world;
    std::vector<std::string> log;
    Subscriber first{&log, "first:"}, second{&log, "second:"};
    kept += MessageCtrl::AddListen("OnHandleDropGoldValue",
                                   Delegate<int, engine::Vector3>::Bind(&first, &Subscriber::OnGold));
    kept += MessageCtrl::AddListen("Inner", CallBack::Bind(&first, &Subscriber::OnPing));
    // The nested broadcast runs to its end inside this handler, so "first:ping" is logged before
    // the outer broadcast goes on to "second:7".
    kept += MessageCtrl::AddListen(
        "OnHandleDropGoldValue",
        Delegate<int, engine::Vector3>([&](int, engine::Vector3) { MessageCtrl::BroadMessage("Inner"); }));
    kept += MessageCtrl::AddListen("OnHandleDropGoldValue",
                                   Delegate<int, engine::Vector3>::Bind(&second, &Subscriber::OnGold));
    MessageCtrl::BroadMessage("OnHandleDropGoldValue", 7, engine::Vector3{1, 2, 3});
    EXPECT_EQ(log, (std::vector<std::string>{"first:7", "first:ping", "second:7"}));
}

TEST(MessageCtrlTest, HandlerAddedDuringBroadcastWaitsForTheNextOne) {
    engine::Subscriptions kept; // the listeners stay until the test ends
    engine::World world;
    int late = 0;
    bool added = false;
    // A broadcast walks the handlers it had at its start, so the one added here misses the first
    // round and runs in the second. The flag keeps the second round from adding another.
    kept += MessageCtrl::AddListen("M", CallBack([&] {
                                       if (added) return;
                                       added = true;
                                       kept += MessageCtrl::AddListen("M", CallBack([&] { ++late; }));
                                   }));
    MessageCtrl::BroadMessage("M");
    EXPECT_EQ(late, 0);
    MessageCtrl::BroadMessage("M");
    EXPECT_EQ(late, 1);
}

TEST(MessageCtrlTest, RemovingTheLastHandlerRemovesTheName) {
    engine::Subscriptions kept; // the listeners stay until the test ends
    engine::World world;
    LogCapture capture;
    std::vector<std::string> log;
    Subscriber s{&log, ""};
    auto handler = CallBack::Bind(&s, &Subscriber::OnPing);
    kept += MessageCtrl::AddListen("M", handler);
    // Adding the same handler again makes a second registration, and one RemoveListener call takes
    // away just one of them.
    kept += MessageCtrl::AddListen("M", handler);
    MessageCtrl::RemoveListener("M", handler);
    MessageCtrl::BroadMessage("M");
    EXPECT_EQ(log.size(), 1u) << "one of the two registrations stays";
    // A newly bound delegate with the same object and method equals the stored one, so callers
    // need not keep the original to remove it.
    MessageCtrl::RemoveListener("M", CallBack::Bind(&s, &Subscriber::OnPing));
    EXPECT_FALSE(MessageCtrl::IsExist("M"));
    // With the last handler gone the name is unknown again, and both this broadcast and the
    // removal after it log that, giving the two errors below.
    MessageCtrl::BroadMessage("M");
    MessageCtrl::RemoveListener("M", handler);
    EXPECT_EQ(capture.Errors(), (std::vector<std::string>{"the message name is not exist"
                                                          "M",
                                                          "the message name is not exist"
                                                          "M"}));
}

TEST(MessageCtrlTest, ANewWorldStartsWithAnEmptyBus) {
    engine::Subscriptions kept; // the listeners stay until the test ends
    {
        engine::World world;
        // The token is held outside the block, so the name disappears because its world ended and
        // not because the token was released.
        kept += MessageCtrl::AddListen("M", CallBack([] {}));
    }
    engine::World world;
    EXPECT_FALSE(MessageCtrl::IsExist("M"));
}
