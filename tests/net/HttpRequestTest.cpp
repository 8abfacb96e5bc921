/*
 * Drives the HttpRequest singleton against a test server and checks the text its callbacks
 * receive. A test starts its requests, then steps the fixture until the replies have landed in one
 * shared vector, which the assertions read.
 */
#include <gtest/gtest.h>

#include "engine/Debug.h"
#include "engine/Settings.h"
#include "net/HttpRequest.h"
#include "net/NetFixture.h"
#include "net/TestServer.h"

using testing_support::TestServer;

namespace {

class HttpRequestTest : public testing_support::NetFixture {
protected:
    void SetUp() override {
        server = std::make_unique<TestServer>(dir.str());
        ASSERT_TRUE(server->ok());
    }
    // The callback captures the fixture itself, so the fixture must outlive the requests holding
    // it.
    HttpRequest::TextCallBack Collect() {
        return [this](const std::string& text) { replies.push_back(text); };
    }
    std::unique_ptr<TestServer> server;
    std::vector<std::string> replies;
};

} // namespace

TEST_F(HttpRequestTest, GetTrimsTheReply) {
    HttpRequest::Instance()->HttpGet(server->Url("/spaces"), Collect());
    ASSERT_TRUE(StepUntil([&] { return !replies.empty(); }));
    EXPECT_EQ(replies, std::vector<std::string>{"hello world"});
}

TEST_F(HttpRequestTest, PostSendsTheFieldsAsAForm) {
    HttpRequest::Instance()->HttpPost(server->Url("/score"), {{"name", "a b&c"}, {"score", "12"}}, Collect());
    HttpRequest::Instance()->HttpPost(server->Url("/empty"), {}, Collect());
    ASSERT_TRUE(StepUntil([&] { return replies.size() == 2; }));
    // The two posts may finish in either order. Sorting puts "[]" first because ']' orders before
    // 'n'.
    std::sort(replies.begin(), replies.end());
    EXPECT_EQ(replies, (std::vector<std::string>{"[]", "[name=a%20b%26c&score=12]"}));
}

TEST_F(HttpRequestTest, FailuresStillAnswerOnceWithWhateverArrived) {
    HttpRequest::Instance()->HttpGet("http://127.0.0.1:1/unreachable", Collect());
    ASSERT_TRUE(StepUntil([&] { return replies.size() == 1; }));
    EXPECT_EQ(replies[0], "");
    HttpRequest::Instance()->HttpGet(server->Url("/status/404"), Collect());
    ASSERT_TRUE(StepUntil([&] { return replies.size() == 2; }));
    EXPECT_EQ(replies[1], "error page");
    HttpRequest::Instance()->HttpGet(server->Url("/spaces"), nullptr);
    // A null callback gives nothing to wait for, so a fixed time is stepped. A count still at 2
    // also shows that neither failed request answered twice.
    StepFor(0.2);
    EXPECT_EQ(replies.size(), 2u);
}

TEST_F(HttpRequestTest, ReplyPastTheLimitAnswersEmptyWithOneLine) {
    // The limit has to count decoded bytes: the compressed body alone might pass under 1000.
    engine::Settings::Set("HttpMaxReplyBytes", "1000");
    engine::LogCapture log;
    const std::string url = server->Url("/gzip/100000"); // small on the wire, large decoded
    HttpRequest::Instance()->HttpGet(url, Collect());
    ASSERT_TRUE(StepUntil([&] { return replies.size() == 1; }));
    engine::Settings::Clear();
    EXPECT_EQ(replies[0], "");
    // Comparing the whole vector also fails on a second error line.
    EXPECT_EQ(log.Errors(), std::vector<std::string>{"the reply is larger than 1000 bytes, refused: " + url});
}
