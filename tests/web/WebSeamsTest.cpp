// The browser's own implementations of the platform services, where they differ from
// the desktop's in more than the library: zip bundles through fflate, the preference
// store's file, sound files timed from their header, file requests, the save writer
// without a thread. Run by node on the machine's files (test_web_player).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "common/TempDir.h"
#include "core/AppPath.h"
#include "core/ConstValue.h"
#include "engine/Application.h"
#include "engine/AssetBundle.h"
#include "engine/AudioDecode.h"
#include "engine/Crc32.h"
#include "engine/Debug.h"
#include "engine/PlayerPrefs.h"
#include "engine/WebRequest.h"
#include "engine/World.h"
#include "player/JsonTools.h"
#include "player/SaveWriter.h"

namespace {

// Checks the browser build's platform services on real files: bundles, checksums, sound headers,
// the preference store, file requests and the save writer. The helpers read a file whole or put
// together a small sound file in memory. Tests of services that work with the engine's state keep
// a World alive around them, and its end closes the preference store. Requests and saves do not
// finish inside the call that starts them: a request needs World::Step, a save needs Pump.
const std::string kBundle = std::string(DRAGONS_SOURCE_DIR) + "/tests/web/fixtures/units.bundle";

// A file that cannot be opened gives an empty vector and no error, so a missing fixture shows up
// as a bundle that does not load.
std::vector<uint8_t> FileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string Text(const std::vector<uint8_t>& bytes) {
    return {bytes.begin(), bytes.end()};
}

/// A WAVE file of 16-bit samples: its header and `frames` frames of silence.
std::string Wav(int channels, int rate, int frames) {
    // Puts the lowest byte first, as the format demands, whatever the machine's own order. The
    // rate 8000 is 0x1F40 and becomes 40 1F 00 00.
    auto u32 = [](uint32_t v) { return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; };
    auto u16 = [](uint16_t v) { return std::string{char(v), char(v >> 8)}; };
    // Two bytes for each sample: 11025 stereo frames take 11025 * 2 * 2 = 44100 bytes.
    const uint32_t data = static_cast<uint32_t>(frames * channels * 2);
    // The header is 44 bytes long, and the size after "RIFF" leaves out the first 8, hence 36 plus
    // the data.
    return "RIFF" + u32(36 + data) + "WAVE" + "fmt " + u32(16) + u16(1) +
           u16(static_cast<uint16_t>(channels)) + u32(static_cast<uint32_t>(rate)) +
           u32(static_cast<uint32_t>(rate * channels * 2)) + u16(static_cast<uint16_t>(channels * 2)) +
           u16(16) + "data" + u32(data) + std::string(data, '\0');
}

} // namespace

TEST(WebSeamsTest, BundlesOpenFromFileAndMemoryAndDamageIsRefused) {
    engine::World world;
    // Both ways of opening have to meet the same expectations; SCOPED_TRACE names the one that
    // failed.
    for (bool fromMemory : {false, true}) {
        SCOPED_TRACE(fromMemory ? "memory" : "file");
        std::string why;
        auto bundle = fromMemory ? engine::AssetBundle::LoadFromMemory(FileBytes(kBundle), &why)
                                 : engine::AssetBundle::LoadFromFile(kBundle, &why);
        ASSERT_TRUE(bundle) << why;
        EXPECT_EQ(bundle->bundleName(), "units");
        EXPECT_EQ(bundle->GetAllAssetNames(),
                  (std::vector<std::string>{"Prefabs/Marker.prefab.json", "Config/Numbers.asset.json",
                                            "Notes/readme.txt"}));
        std::vector<uint8_t> bytes;
        // Assets are found by bare name or by path without extension, here "readme" for
        // "Notes/readme.txt".
        ASSERT_TRUE(bundle->ReadBytes("readme", bytes));
        EXPECT_EQ(Text(bytes), "a bundle asset read as bytes\n");
        ASSERT_TRUE(bundle->ReadBytes("Config/Numbers", bytes)); // deflated in the archive
        // Searching backwards from position 0 can only match at the very start, so this tests for
        // a prefix.
        EXPECT_EQ(Text(bytes).rfind("{\"values\": [1, 2, 3, 1", 0), 0u);
        bundle->Unload(false);
        // Unload(false) ends access to the archive, so later reads report failure.
        EXPECT_FALSE(bundle->ReadBytes("readme", bytes));
    }
    // A zip archive keeps its directory at the end, so the first half has entries but no directory
    // to find them by.
    std::vector<uint8_t> cut = FileBytes(kBundle);
    cut.resize(cut.size() / 2);
    // In turn: no bytes at all, only the signature that opens a zip entry, the halved bundle, and
    // bytes with no zip structure.
    const std::vector<std::vector<uint8_t>> damaged = {
        {}, {'P', 'K', 3, 4}, cut, std::vector<uint8_t>(300, 'z')};
    for (const auto& bytes : damaged) {
        std::string why;
        EXPECT_FALSE(engine::AssetBundle::LoadFromMemory(bytes, &why)) << bytes.size();
        EXPECT_FALSE(why.empty());
    }
    std::string why;
    EXPECT_FALSE(engine::AssetBundle::LoadFromFile("/nonexistent/units.bundle", &why));
    EXPECT_NE(why.find("could not be opened"), std::string::npos) << why;
}

TEST(WebSeamsTest, Crc32MatchesTheStandardCheckValue) {
    const std::string check = "123456789";
    EXPECT_EQ(engine::Crc32({reinterpret_cast<const uint8_t*>(check.data()), check.size()}), 0xCBF43926u);
    // With no input, the starting value and the final inversion cancel out, which leaves 0.
    EXPECT_EQ(engine::Crc32({}), 0u);
}

TEST(WebSeamsTest, SoundFilesAreTimedFromTheirHeaderAndKeptForTheFrontEnd) {
    // Mono is 8000 frames at 8000 per second, which is 1 second; stereo is 11025 at 22050, which
    // is half a second.
    const std::string mono = Wav(1, 8000, 8000), stereo = Wav(2, 22050, 11025);
    auto clip = engine::AudioDecode::DecodeWav(mono, "beep");
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->channels(), 1);
    EXPECT_EQ(clip->frequency(), 8000);
    EXPECT_FLOAT_EQ(clip->length(), 1.0f);
    ASSERT_TRUE(clip->encoded());
    // The clip keeps the whole file, header included, and not decoded samples.
    EXPECT_EQ(Text(*clip->encoded()), mono);
    clip = engine::AudioDecode::DecodeWav(stereo, "two");
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->channels(), 2);
    EXPECT_FLOAT_EQ(clip->length(), 0.5f);
    // A data chunk cut short counts the whole frames it has.
    std::string cut = Wav(1, 8000, 3);
    // Three frames of 2 bytes make 6, and the cut leaves 5. The header still promises 6, but only
    // two whole frames are there, so the count is 2.
    cut.resize(cut.size() - 1);
    EXPECT_EQ(engine::AudioDecode::DecodeWav(cut, "x")->sampleCount(), 2);

    std::string why;
    EXPECT_FALSE(engine::AudioDecode::Decode(std::string(600, 'z'), "x", &why));
    EXPECT_NE(why.find("only WAVE"), std::string::npos) << why;
    // The first 36 bytes are the 12 of the file header and the 24 of the format chunk, so the text
    // stops just before "data".
    EXPECT_FALSE(engine::AudioDecode::DecodeWav(mono.substr(0, 36), "x", &why)); // no data chunk
    EXPECT_FALSE(why.empty());
}

TEST(WebSeamsTest, PreferencesLiveInOneFileAndAnUnreadableOneIsKeptAside) {
    testing_support::TempDir folder;
    const std::string file = folder.str() + "/PlayerPrefs.json";
    {
        // The inner scope ends the world and so closes the store. The next block opens the folder
        // again and can only see what reached the file.
        engine::World world;
        ASSERT_TRUE(engine::PlayerPrefs::Open(folder.str()));
        EXPECT_TRUE(engine::PlayerPrefs::SetString("name", "ünïcode \"quoted\""));
        EXPECT_TRUE(engine::PlayerPrefs::SetFloat("ratio", 0.1f));
        EXPECT_TRUE(engine::PlayerPrefs::Save());
        EXPECT_TRUE(std::filesystem::exists(file));
        engine::PlayerPrefs::SetInt("unsaved", 1); // committed when the world closes the store
    }
    {
        engine::World world;
        ASSERT_TRUE(engine::PlayerPrefs::Open(folder.str()));
        EXPECT_EQ(engine::PlayerPrefs::GetString("name"), "ünïcode \"quoted\"");
        // 0.1f has no exact binary form, so plain equality shows that storing and reading give
        // back the same float, bit for bit.
        EXPECT_EQ(engine::PlayerPrefs::GetFloat("ratio"), 0.1f);
        EXPECT_EQ(engine::PlayerPrefs::GetInt("unsaved"), 1);
    }
    // Three ways to be unreadable: not JSON, JSON that is no object, and an object whose value has
    // the wrong form.
    for (const std::string& bad :
         {std::string("not json"), std::string("[1,2]"), std::string("{\"k\": 3}")}) {
        SCOPED_TRACE(bad);
        testing_support::WriteBytes(file, bad);
        engine::World world;
        engine::LogCapture log;
        // Opening still succeeds on a bad file. It logs one error and starts with an empty store
        // that can be written and saved.
        ASSERT_TRUE(engine::PlayerPrefs::Open(folder.str()));
        ASSERT_EQ(log.Errors().size(), 1u);
        EXPECT_EQ(log.Errors()[0].rfind("the preference store is unreadable (", 0), 0u) << log.Errors()[0];
        EXPECT_FALSE(engine::PlayerPrefs::HasKey("name"));
        EXPECT_TRUE(engine::PlayerPrefs::SetString("k", "v"));
        EXPECT_TRUE(engine::PlayerPrefs::Save());
    }
    // The first bad file takes the plain suffix and the third a number, so the later one did not
    // overwrite the earlier.
    EXPECT_EQ(testing_support::ReadBytes(file + ".unreadable"), "not json");
    EXPECT_EQ(testing_support::ReadBytes(file + ".unreadable.2"), "{\"k\": 3}");
}

TEST(WebSeamsTest, FileRequestsFinishInTheNextStep) {
    testing_support::TempDir folder;
    testing_support::WriteBytes(folder.str() + "/a b.txt", "hello");
    engine::World world;
    auto plain = engine::WebRequest::Get(folder.str() + "/a b.txt");
    // In a file URL the space is written as %20 and has to be decoded; the plain path above is
    // used as it stands.
    auto url = engine::WebRequest::Get("file://" + folder.str() + "/a%20b.txt");
    auto missing = engine::WebRequest::Get(folder.str() + "/none.txt");
    auto scheme = engine::WebRequest::Get("ftp://example.invalid/x");
    for (auto* r : {plain.get(), url.get(), missing.get(), scheme.get()})
        r->SendWebRequest();
    EXPECT_FALSE(plain->isDone()); // never inside the call
    // An unsupported scheme fails within SendWebRequest, while the missing file is only reported
    // after the step.
    EXPECT_TRUE(scheme->HasError());
    world.Step(1.0f / 60.0f);
    for (auto* r : {plain.get(), url.get()}) {
        ASSERT_TRUE(r->isDone());
        EXPECT_EQ(r->result(), engine::WebRequestResult::Success) << r->error();
        // A file that was read reports 200, so callers can test the code as they do for HTTP.
        EXPECT_EQ(r->responseCode(), 200);
        EXPECT_EQ(r->downloadHandler()->text(), "hello");
    }
    EXPECT_EQ(missing->result(), engine::WebRequestResult::ConnectionError);
    EXPECT_EQ(engine::WebRequest::InFlightCount(), 0);
}

TEST(WebSeamsTest, WithoutAThreadTheSaveIsWrittenWhenPumpedAndABurstWritesOnce) {
    // The checks below depend on this: with a thread, the file might appear before the pump.
    ASSERT_FALSE(SaveWriter::Threaded());
    testing_support::TempDir folder;
    engine::World world;
    ASSERT_TRUE(engine::PlayerPrefs::Open(folder.str()));
    const SaveWriter::Target target{folder.str() + "/data/",
                                    folder.str() + "/data/save.txt",
                                    folder.str() + "/PlayerPrefs.sqlite",
                                    "save",
                                    ConstValue::StrKey(),
                                    ConstValue::StrIV(),
                                    true};
    SaveWriter writer;
    for (int gold = 1; gold <= 3; ++gold) {
        UserData record;
        record.goldNum = static_cast<float>(gold);
        writer.Submit(target, record);
    }
    EXPECT_FALSE(std::filesystem::exists(target.filePath)); // nothing before the pump
    writer.Pump();
    // All three submissions count as finished, but only the newest record is written, which is why
    // goldNum reads 3 further down.
    EXPECT_EQ(writer.Finished(), 3u);
    EXPECT_EQ(writer.WriteCount(), 1u);
    EXPECT_TRUE(writer.TakeErrors().empty());
    std::string stored, json, error;
    // Goes back along the path of the save: file to stored text, stored text to JSON, JSON to
    // record. Each step reports its own error.
    ASSERT_TRUE(JsonTools::ReadSaveFile(target.filePath, stored, error)) << error;
    ASSERT_TRUE(JsonTools::DecodeText(stored, json, error)) << error;
    UserData read;
    ASSERT_TRUE(UserData::FromJson(json, read, error)) << error;
    EXPECT_EQ(read.goldNum, 3.0f);
    EXPECT_EQ(engine::PlayerPrefs::GetString("save"), stored); // the copy in the store
}
