/*
 * Drives the download manager with real files and a live local server, by queueing requests and
 * stepping frames until a list empties or a callback has run. DownLoadAsset works through
 * assetList and keeps an entry per url in assetDic, where joined requests share one download and
 * its result can be cached; HttpSend works through httpList and leaves assetDic alone. Failures
 * reach no callback, so those tests wait for the list to empty and then look for an empty
 * Recorder. Server hits tell a cached answer from a new fetch.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "core/MonoUpdateManager.h"
#include "engine/AudioClip.h"
#include "engine/Debug.h"
#include "engine/Settings.h"
#include "net/DownloadLimits.h"
#include "net/NetFixture.h"
#include "net/TestServer.h"
#include "net/WebRequestCtrl.h"

using testing_support::TestServer;
using Bytes = std::shared_ptr<const std::vector<uint8_t>>;
using Text = std::shared_ptr<const std::string>;

namespace {

/// Records every result handed to it.
struct Recorder {
    std::vector<std::any> results;
    // The callback keeps a pointer to this Recorder, so the Recorder must stay in place until the
    // request has finished or been dropped.
    DownSuccessCallBack Callback() {
        return [this](const std::any& result) { results.push_back(result); };
    }
    // at() throws when there is no such result, which fails the test instead of reading past the
    // end.
    Bytes BytesAt(size_t i) const { return DownObjectAs<Bytes>(results.at(i)); }
};

// A null pointer becomes a readable word, so a failed comparison prints it instead of crashing.
std::string AsString(const Bytes& b) {
    return b ? std::string(b->begin(), b->end()) : std::string("(none)");
}

/// Silent MPEG-1 layer III frames (128 kbit/s, 44.1 kHz, stereo): header, zero side
/// information and zero main data decode to silence.
std::string SilentMp3(int frames) {
    std::string out;
    for (int i = 0; i < frames; ++i) {
        // A frame without padding takes 144 * 128000 / 44100 = 417.96 bytes, cut to 417. Any other
        // length would put the next header where the decoder does not expect it.
        std::string frame(417, '\0');
        frame[0] = '\xFF';
        frame[1] = '\xFB';
        frame[2] = '\x90';
        frame[3] = '\x00';
        out += frame;
    }
    return out;
}

class WebRequestCtrlTest : public testing_support::NetFixture {
protected:
    // The base class is constructed first, so the world already exists when Instance() runs.
    WebRequestCtrl* ctrl = WebRequestCtrl::Instance();
};

} // namespace

TEST_F(WebRequestCtrlTest, PackagedFileArrivesInALaterPassAsItsBytes) {
    // The explicit length of 5 keeps the leading zero byte; without it the string would end there
    // and be empty.
    dir.Write("Config/a.bytes", std::string("\x00\x01\x02zz", 5));
    Recorder r;
    ctrl->DownLoadAsset(dir.str() + "/Config/a.bytes", DownloadContentType::Bytes, r.Callback());
    // No frame has been stepped yet, so even a local file must not be delivered from inside the
    // call.
    EXPECT_TRUE(r.results.empty());
    ASSERT_TRUE(StepUntil([&] { return !r.results.empty(); }));
    EXPECT_EQ(AsString(r.BytesAt(0)), std::string("\x00\x01\x02zz", 5));
    EXPECT_TRUE(ctrl->assetList.empty());
    // Extra frames would expose a callback that is run a second time.
    StepFor(0.05);
    EXPECT_EQ(r.results.size(), 1u);
}

TEST_F(WebRequestCtrlTest, FileUrlAndTextContent) {
    dir.Write("t.txt", "hello");
    Recorder r;
    ctrl->DownLoadAsset("file://" + dir.str() + "/t.txt", DownloadContentType::Text, r.Callback());
    ASSERT_TRUE(StepUntil([&] { return !r.results.empty(); }));
    auto text = DownObjectAs<Text>(r.results[0]);
    ASSERT_TRUE(text);
    EXPECT_EQ(*text, "hello");
}

TEST_F(WebRequestCtrlTest, JoinedRequestsShareOneDownloadAndTheCache) {
    dir.Write("a.txt", "payload");
    TestServer server(dir.str());
    ASSERT_TRUE(server.ok());
    std::string url = server.Url("/a.txt");
    std::vector<std::string> order;
    std::vector<Bytes> seen;
    // The name is captured by value because the parameter is gone once this lambda returns; order
    // and seen are captured by reference and outlive the requests.
    auto subscriber = [&](std::string name) {
        return DownSuccessCallBack([&, name](const std::any& result) {
            order.push_back(name);
            seen.push_back(DownObjectAs<Bytes>(result));
        });
    };
    ctrl->DownLoadAsset(url, DownloadContentType::Bytes, subscriber("first"));
    ctrl->DownLoadAsset(url, DownloadContentType::Bytes, subscriber("second"));
    ASSERT_TRUE(StepUntil([&] { return order.size() == 2; }));
    EXPECT_EQ(order, (std::vector<std::string>{"first", "second"}));
    // Equal pointers show that both subscribers were handed the same buffer, not equal copies.
    EXPECT_EQ(seen[0].get(), seen[1].get());
    EXPECT_EQ(server.Hits("/a.txt"), 1);

    // Cached: answered before DownLoadAsset returns, whatever type is asked for now.
    ctrl->DownLoadAsset(url, DownloadContentType::Text, subscriber("cached"));
    // No frame is stepped between the call and this check. The entry is found by url alone, so the
    // Text request gets the Bytes object of the first download, and the subscriber's cast to Bytes
    // still holds.
    ASSERT_EQ(order.size(), 3u);
    EXPECT_EQ(seen[2].get(), seen[0].get());
    StepFor(0.1);
    EXPECT_EQ(server.Hits("/a.txt"), 1);
}

// A finished entry stays in assetDic even when nobody wanted its result, but with an empty
// downObject. The next request therefore finds nothing to answer with and has to go back to the
// server.
TEST_F(WebRequestCtrlTest, CompletionWithoutSubscriberKeepsNoResultAndAskingAgainFetchesAfresh) {
    dir.Write("a.txt", "payload");
    TestServer server(dir.str());
    ASSERT_TRUE(server.ok());
    std::string url = server.Url("/a.txt");
    ctrl->DownLoadAsset(url, DownloadContentType::Bytes, nullptr);
    ASSERT_TRUE(StepUntil([&] { return ctrl->assetList.empty(); }));
    // at() also checks that the entry itself is still there, since it throws for an unknown url.
    EXPECT_FALSE(ctrl->assetDic.at(url)->downObject.has_value());

    Recorder r;
    ctrl->DownLoadAsset(url, DownloadContentType::Bytes, r.Callback());
    // An empty list here rules out an answer from the cache, which would have come before the call
    // returned.
    EXPECT_TRUE(r.results.empty());
    ASSERT_TRUE(StepUntil([&] { return !r.results.empty(); }));
    EXPECT_EQ(AsString(r.BytesAt(0)), "payload");
    EXPECT_EQ(server.Hits("/a.txt"), 2);
}

TEST_F(WebRequestCtrlTest, HttpSendMakesOneRequestPerCall) {
    dir.Write("a.txt", "payload");
    TestServer server(dir.str());
    ASSERT_TRUE(server.ok());
    Recorder a, b;
    ctrl->HttpSend(server.Url("/a.txt"), DownloadContentType::Text, a.Callback());
    ctrl->HttpSend(server.Url("/a.txt"), DownloadContentType::Text, b.Callback());
    // Both requests are queued before the first step, so they are in flight together and still
    // must not be joined.
    ASSERT_TRUE(StepUntil([&] { return ctrl->httpList.empty(); }));
    EXPECT_EQ(a.results.size(), 1u);
    EXPECT_EQ(b.results.size(), 1u);
    EXPECT_EQ(server.Hits("/a.txt"), 2);
    EXPECT_TRUE(ctrl->assetDic.empty());
}

TEST_F(WebRequestCtrlTest, FailuresCallNobodyAndLogNothing) {
    TestServer server(dir.str());
    ASSERT_TRUE(server.ok());
    struct Case {
        std::string name, url;
        DownloadContentType type;
    };
    // The last three cases share one url, so each also relies on the failure before it leaving
    // nothing cached. A kept result would be handed over at once and fill the Recorder.
    std::vector<Case> cases{
        {"missing packaged file", dir.str() + "/Config/missing.bytes", DownloadContentType::Bytes},
        {"missing file url", "file://" + dir.str() + "/nothing.txt", DownloadContentType::Text},
        {"http error status", server.Url("/status/404"), DownloadContentType::Text},
        {"server error", server.Url("/status/500"), DownloadContentType::Bytes},
        {"status other than 200", server.Url("/status/204"), DownloadContentType::Bytes},
        {"unreachable port", "http://127.0.0.1:1/x", DownloadContentType::Bytes},
        {"missing bundle file", dir.str() + "/b.bundle", DownloadContentType::Bundle},
        {"body that is not a bundle", server.Url("/status/200"), DownloadContentType::Bundle},
        {"manifest body that is not a bundle", server.Url("/status/200"),
         DownloadContentType::BundleManifest},
        {"not an mp3", server.Url("/status/200"), DownloadContentType::Audio},
    };
    // One capture spans every case, so a line logged by any of them fails the check at the end.
    engine::LogCapture log;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Recorder r;
        ctrl->DownLoadAsset(c.url, c.type, r.Callback());
        ASSERT_TRUE(StepUntil([&] { return ctrl->assetList.empty(); }));
        // The list may empty before a stray callback runs; a few more frames give it time to show.
        StepFor(0.02);
        EXPECT_TRUE(r.results.empty());
    }
    EXPECT_TRUE(log.Lines().empty());
}

// A failure must neither be remembered for the url nor leave its subscriber waiting. The file
// appears only after the first request has ended, so the second request succeeds and the first
// Recorder stays empty.
TEST_F(WebRequestCtrlTest, MissingFileIsFetchedAgainOnALaterRequest) {
    std::string path = dir.str() + "/late.bytes";
    Recorder first, second;
    ctrl->DownLoadAsset(path, DownloadContentType::Bytes, first.Callback());
    ASSERT_TRUE(StepUntil([&] { return ctrl->assetList.empty(); }));
    dir.Write("late.bytes", "now");
    ctrl->DownLoadAsset(path, DownloadContentType::Bytes, second.Callback());
    ASSERT_TRUE(StepUntil([&] { return !second.results.empty(); }));
    EXPECT_TRUE(first.results.empty());
    EXPECT_EQ(AsString(second.BytesAt(0)), "now");
}

TEST_F(WebRequestCtrlTest, EmptyUrlLogsOnceAndNeverCallsBack) {
    engine::LogCapture log;
    Recorder r;
    ctrl->DownLoadAsset("", DownloadContentType::Bytes, r.Callback());
    StepFor(0.05);
    // Comparing the whole list checks both the text and that stepping further frames does not log
    // it again.
    EXPECT_EQ(log.Errors(), std::vector<std::string>{"the url is null"});
    EXPECT_TRUE(r.results.empty());
    EXPECT_TRUE(ctrl->assetList.empty());
}

TEST_F(WebRequestCtrlTest, SelfSignedCertificateIsRefused) {
    std::string cert = dir.str() + "/cert.pem", key = dir.str() + "/key.pem";
    std::string cmd = "openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=127.0.0.1 -keyout " + key +
                      " -out " + cert + " >/dev/null 2>&1";
    // The certificate is made at run time and signed by its own key, so no certificate authority
    // vouches for it. The test needs the openssl command on the path.
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    dir.Write("a.txt", "secret");
    TestServer server(dir.str(), cert, key);
    ASSERT_TRUE(server.ok());

    // The request is first made without the manager, because only there can the reason be read.
    // The manager drops failures silently, so its half of the test can show no more than that
    // nothing was delivered.
    auto www = engine::WebRequest::Get(server.Url("/a.txt", true));
    www->SendWebRequest();
    ASSERT_TRUE(StepUntil([&] { return www->isDone(); }));
    EXPECT_TRUE(www->HasError());
    EXPECT_EQ(www->result(), engine::WebRequestResult::ConnectionError);
    EXPECT_NE(www->error().find("certificate"), std::string::npos) << www->error();

    Recorder r;
    ctrl->DownLoadAsset(server.Url("/a.txt", true), DownloadContentType::Text, r.Callback());
    ASSERT_TRUE(StepUntil([&] { return ctrl->assetList.empty(); }));
    EXPECT_TRUE(r.results.empty());
}

TEST_F(WebRequestCtrlTest, OperationsUseTheThirtySecondTimeout) {
    dir.Write("a.txt", "x");
    // The operation is only constructed and never stepped; its request must already carry the
    // timeout and the certificate handler by then.
    AssetBundleLoadOperation op(dir.str() + "/a.txt", DownloadContentType::Bytes, nullptr);
    ASSERT_TRUE(op.www);
    EXPECT_EQ(op.www->timeout(), 30);
    EXPECT_NE(op.www->certificateHandler(), nullptr);
}

TEST_F(WebRequestCtrlTest, RequestTimesOut) {
    TestServer server(dir.str());
    ASSERT_TRUE(server.ok());
    auto www = engine::WebRequest::Get(server.Url("/slow"));
    www->SetTimeout(1);
    www->SendWebRequest();
    // The wait of 5 seconds is longer than the request's own limit of 1, so the request gets to
    // end itself before StepUntil gives up.
    ASSERT_TRUE(StepUntil([&] { return www->isDone(); }, 5));
    EXPECT_EQ(www->result(), engine::WebRequestResult::ConnectionError);
    EXPECT_EQ(www->error(), "Request timeout");
}

TEST_F(WebRequestCtrlTest, Mp3BecomesAnAudioClip) {
    dir.Write("shot.mp3", SilentMp3(20));
    Recorder r;
    ctrl->DownLoadAsset(dir.str() + "/shot.mp3", DownloadContentType::Audio, r.Callback());
    ASSERT_TRUE(StepUntil([&] { return ctrl->assetList.empty(); }));
    ASSERT_EQ(r.results.size(), 1u);
    auto clip = DownObjectAs<std::shared_ptr<engine::AudioClip>>(r.results[0]);
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->channels(), 2);
    EXPECT_EQ(clip->frequency(), 44100);
    // A layer III frame holds 1152 samples per channel, so 20 frames make 23040. Asking for more
    // than 11520 leaves room for a decoder that drops some frames at the start.
    EXPECT_GT(clip->sampleCount(), 1152 * 10);
    // The clip is named after the file, without folder or extension.
    EXPECT_EQ(clip->name(), "shot");
}

// The callback adds to assetList while the manager is working through it. The new operation must
// survive that pass without being stepped in it.
TEST_F(WebRequestCtrlTest, CallbackStartingADownloadIsSteppedFromTheNextPass) {
    dir.Write("a.txt", "a");
    dir.Write("b.txt", "b");
    Recorder inner;
    bool started = false;
    ctrl->DownLoadAsset(dir.str() + "/a.txt", DownloadContentType::Bytes, [&](const std::any&) {
        ctrl->DownLoadAsset(dir.str() + "/b.txt", DownloadContentType::Bytes, inner.Callback());
        started = true;
    });
    // StepUntil tests its condition after each step, so it stops right after the pass that ran the
    // outer callback. The one operation left in the list is then the inner one, because the outer
    // has been removed.
    ASSERT_TRUE(StepUntil([&] { return started; }));
    EXPECT_TRUE(inner.results.empty());
    EXPECT_EQ(ctrl->assetList.size(), 1u);
    ASSERT_TRUE(StepUntil([&] { return !inner.results.empty(); }));
}

TEST_F(WebRequestCtrlTest, DisposeLeavesTheFrameDispatcher) {
    // The manager was already fetched by the fixture, so this count includes its update handler;
    // Dispose must take away exactly that one.
    size_t before = MonoUpdateManager::UpdateCount();
    dir.Write("a.txt", "a");
    Recorder r;
    ctrl->DownLoadAsset(dir.str() + "/a.txt", DownloadContentType::Bytes, r.Callback());
    // The request is still waiting here, and disposing drops it: the frames stepped below must not
    // bring its result.
    ctrl->Dispose();
    EXPECT_EQ(MonoUpdateManager::UpdateCount(), before - 1);
    EXPECT_TRUE(ctrl->assetDic.empty());
    StepFor(0.05);
    EXPECT_TRUE(r.results.empty());
}

// The first of two joined subscribers disposes the manager in the middle of delivery, which
// empties the lists that delivery is working from. The operation and its result must stay alive
// until the last subscriber has returned.
TEST_F(WebRequestCtrlTest, ASubscriberMayDisposeTheManager) {
    dir.Write("a.txt", "a");
    const std::string url = dir.str() + "/a.txt";
    int calls = 0;
    auto disposing = [&](const std::any&) {
        ++calls;
        ctrl->Dispose();
    };
    ctrl->DownLoadAsset(url, DownloadContentType::Bytes, disposing);
    // The later subscriber still runs and may look at what it was handed.
    ctrl->DownLoadAsset(url, DownloadContentType::Bytes, [&](const std::any& result) {
        ++calls;
        (void)DownObjectAs<Bytes>(result);
    });
    // Reaching 2 proves that delivery went on after Dispose.
    ASSERT_TRUE(StepUntil([&] { return calls == 2; }));
    EXPECT_TRUE(ctrl->assetList.empty());
    EXPECT_TRUE(ctrl->assetDic.empty());
}

TEST_F(WebRequestCtrlTest, ADisposedManagerRefusesRequestsWithOneLine) {
    engine::LogCapture capture;
    dir.Write("a.txt", "a");
    const std::string url = dir.str() + "/a.txt";
    Recorder r;
    ctrl->Dispose();
    ctrl->DownLoadAsset(url, DownloadContentType::Bytes, r.Callback());
    ctrl->HttpSend(url, DownloadContentType::Bytes, r.Callback());
    EXPECT_TRUE(ctrl->assetList.empty());
    EXPECT_TRUE(ctrl->httpList.empty());
    // Two calls give two equal lines, one from each entry point.
    EXPECT_EQ(capture.Errors(),
              std::vector<std::string>(2, "the download manager is disposed, request refused: " + url));
}

TEST_F(WebRequestCtrlTest, DownloadsPastTheirKindsLimitAreRefusedAsTheyArriveWithOneLine) {
    // The limit is inclusive: 1000 bytes pass and 1001 are refused. Each kind reads its own
    // setting, so Bytes and Text are both lowered for the rows below.
    engine::Settings::Set("DownloadMaxBytesBytes", "1000");
    engine::Settings::Set("DownloadMaxTextBytes", "1000");
    dir.Write("srv/at.bin", std::string(1000, 'a'));
    dir.Write("srv/over.bin", std::string(1001, 'o'));
    TestServer server(dir.str() + "/srv");
    ASSERT_TRUE(server.ok());
    struct Row {
        const char* name;
        std::string url;
        DownloadContentType type;
        size_t delivered; // bytes handed over, 0 for none
    } rows[] = {
        {"file at the limit", dir.str() + "/srv/at.bin", DownloadContentType::Bytes, 1000},
        {"file one byte over", dir.str() + "/srv/over.bin", DownloadContentType::Bytes, 0},
        {"text over http one byte over", server.Url("/over.bin"), DownloadContentType::Text, 0},
        {"gzip under the limit once decoded", server.Url("/gzip/900"), DownloadContentType::Bytes, 900},
        // About 130 bytes on the wire: the decoded size is what counts.
        {"gzip that decodes past the limit", server.Url("/gzip/100000"), DownloadContentType::Bytes, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        engine::LogCapture log;
        Recorder r;
        // HttpSend is used because it does not cache, so each row makes a fresh request.
        ctrl->HttpSend(row.url, row.type, r.Callback());
        ASSERT_TRUE(StepUntil([&] { return ctrl->httpList.empty(); }));
        ASSERT_EQ(r.results.size(), row.delivered ? 1u : 0u);
        if (row.delivered) {
            EXPECT_EQ(AsString(r.BytesAt(0)).size(), row.delivered);
            EXPECT_TRUE(log.Errors().empty());
        } else {
            // The message must name the url, and it must be the only error even when the data
            // arrives in several pieces.
            EXPECT_EQ(log.Errors(), std::vector<std::string>{
                                        "the download is larger than 1000 bytes, refused: " + row.url});
        }
    }
    // Settings are shared by the whole process, so they are cleared to keep the small limits out
    // of later tests.
    engine::Settings::Clear();
}

TEST_F(WebRequestCtrlTest, SizeLimitsComeFromTheSettingsWithSafeDefaults) {
    engine::Settings::Set("DownloadMaxBundleBytes", "4096");
    // A value below 1 is not taken as a limit: it is reported once and the default of 16777216 is
    // used in its place.
    engine::Settings::Set("DownloadMaxAudioBytes", "-5");
    engine::LogCapture log;
    EXPECT_EQ(DownloadLimits::MaxBytes(DownloadContentType::Bundle), 4096u);
    EXPECT_EQ(DownloadLimits::MaxBytes(DownloadContentType::Audio), DownloadLimits::kDefaultAudioBytes);
    EXPECT_EQ(log.Errors(),
              std::vector<std::string>{"the setting DownloadMaxAudioBytes is not a whole number "
                                       "from 1 up, using 16777216"});
    engine::Settings::Clear();
    // The packaged file holds every limit, at its default.
    const std::pair<uint64_t, uint64_t> packaged[] = {
        {DownloadLimits::MaxBytes(DownloadContentType::Text), DownloadLimits::kDefaultTextBytes},
        {DownloadLimits::MaxBytes(DownloadContentType::Bytes), DownloadLimits::kDefaultBytesBytes},
        {DownloadLimits::MaxBytes(DownloadContentType::Audio), DownloadLimits::kDefaultAudioBytes},
        {DownloadLimits::MaxBytes(DownloadContentType::Bundle), DownloadLimits::kDefaultBundleBytes},
        {DownloadLimits::MaxBytes(DownloadContentType::BundleManifest),
         DownloadLimits::kDefaultManifestBytes},
        {DownloadLimits::MaxRemoteFileBytes(), DownloadLimits::kDefaultRemoteFileBytes},
        {DownloadLimits::MaxHttpReplyBytes(), DownloadLimits::kDefaultHttpReplyBytes},
    };
    ASSERT_TRUE(engine::Settings::Load(DRAGONS_ASSETS_DIR "/settings.json"));
    for (const auto& [read, expected] : packaged)
        EXPECT_EQ(read, expected);
    engine::Settings::Clear();
}
