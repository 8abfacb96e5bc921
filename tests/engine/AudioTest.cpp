/*
 * Builds WAVE files byte by byte in memory, decodes them, and plays the clips through audio
 * sources. The decoding tests cover sample formats, damaged data and loading by resource path. The
 * playback tests step a world by fixed frames and compare the calls a recording backend received
 * with an expected list.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "common/TempDir.h"
#include "engine/Application.h"
#include "engine/AudioBackend.h"
#include "engine/AudioDecode.h"
#include "engine/AudioSource.h"
#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/World.h"

using namespace engine;

namespace {

// Writes the low byte first, as RIFF files need: 0x1234 becomes 34 12.
void Put16(std::string& s, uint16_t v) {
    s.append({char(v & 0xff), char(v >> 8)});
}
// Low byte first again: 1000 is 0x3E8 and becomes E8 03 00 00.
void Put32(std::string& s, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        s.push_back(char((v >> (8 * i)) & 0xff));
}

/// A WAVE file with the given format tag, bits, channels, rate and raw sample bytes.
std::string Wav(int format, int bits, int channels, int rate, const std::string& data) {
    std::string fmt;
    Put16(fmt, static_cast<uint16_t>(format));
    Put16(fmt, static_cast<uint16_t>(channels));
    Put32(fmt, static_cast<uint32_t>(rate));
    // Bytes per second: 8000 Hz, 2 channels and 16 bits give 8000 * 2 * 16 / 8 = 32000.
    Put32(fmt, static_cast<uint32_t>(rate * channels * bits / 8));
    // Bytes per frame, one sample for each channel: 2 * 16 / 8 = 4 for 16-bit stereo.
    Put16(fmt, static_cast<uint16_t>(channels * bits / 8));
    Put16(fmt, static_cast<uint16_t>(bits));
    // The RIFF size counts everything after the size field, so "WAVE" and the chunks are gathered
    // here first and measured at the end.
    std::string body = "WAVE";
    body += "fmt ";
    Put32(body, static_cast<uint32_t>(fmt.size()));
    body += fmt;
    body += "LIST"; // an unknown chunk with an odd size, padded
    Put32(body, 3);
    // The size field says 3 but 4 bytes follow, since RIFF chunks are padded to an even length.
    // The explicit length keeps the zero byte, which a plain literal would lose.
    body += std::string("abc\0", 4);
    body += "data";
    Put32(body, static_cast<uint32_t>(data.size()));
    body += data;
    std::string out = "RIFF";
    Put32(out, static_cast<uint32_t>(body.size()));
    return out + body;
}

// The cast to unsigned keeps the two's complement bits, so -32768 is written as 00 80.
std::string Pcm16(std::initializer_list<int16_t> v) {
    std::string s;
    for (int16_t x : v)
        Put16(s, static_cast<uint16_t>(x));
    return s;
}

/// A second of silence at 1 kHz, mono: one second long.
std::string OneSecondWav() {
    // 2000 bytes are 1000 samples of 16 bits, which last one second at 1000 samples a second.
    return Wav(1, 16, 1, 1000, std::string(2000, '\0'));
}

// Keeps the backend calls in the order they arrive. A play entry carries the clip's name, so a
// test can tell which clip was started.
struct RecordingBackend : AudioBackend {
    std::vector<std::string> events;
    void OnPlay(AudioSource& s, const AudioClip& c, float at) override {
        events.push_back("play " + c.name());
    }
    void OnPause(AudioSource&) override { events.push_back("pause"); }
    void OnResume(AudioSource&) override { events.push_back("resume"); }
    void OnStop(AudioSource&) override { events.push_back("stop"); }
};

} // namespace

TEST(AudioDecodeTest, WaveFormats) {
    // Samples are scaled to the range -1 to 1. 16-bit values are divided by 32768, so 16384 gives
    // 0.5 and 32767 stays just below 1. 8-bit values are unsigned around 128, so 0 gives -1 and
    // 255 gives 127 / 128. The 24-bit bytes 00 00 40 are 0x400000, half of 0x800000. Format tag 3
    // holds floats, which come through as they are.
    struct Case {
        int format, bits, channels;
        std::string data;
        std::vector<float> want;
    } cases[] = {
        {1, 16, 2, Pcm16({0, 16384, -32768, 32767}), {0, 0.5f, -1, 32767 / 32768.0f}},
        {1, 8, 1, std::string{char(128), char(0), char(255)}, {0, -1, 127 / 128.0f}},
        {1, 24, 1, std::string{0, 0, 0x40}, {0.5f}},
        {3,
         32,
         1,
         [] {
             std::string s(4, 0);
             float f = -0.25f;
             // Copies the float's bytes as they lie in memory, which is the file's order on a
             // little-endian machine.
             std::memcpy(s.data(), &f, 4);
             return s;
         }(),
         {-0.25f}},
    };
    for (const auto& c : cases) {
        auto clip = AudioDecode::DecodeWav(Wav(c.format, c.bits, c.channels, 8000, c.data), "beep");
        ASSERT_NE(clip, nullptr) << c.bits;
        EXPECT_EQ(clip->name(), "beep");
        EXPECT_EQ(clip->channels(), c.channels);
        EXPECT_EQ(clip->frequency(), 8000);
        // Samples are counted across channels, so the stereo case has 4 values in 2 frames. A
        // wrong size must end the test here, because the loop indexes the samples by the wanted
        // size.
        ASSERT_EQ(clip->samples().size(), c.want.size());
        for (size_t i = 0; i < c.want.size(); ++i)
            EXPECT_NEAR(clip->samples()[i], c.want[i], 1e-6f);
    }
    EXPECT_FLOAT_EQ(AudioDecode::DecodeWav(OneSecondWav(), "s")->length(), 1.0f);
}

TEST(AudioDecodeTest, BadDataGivesNoClipAndAReason) {
    std::string why;
    EXPECT_EQ(AudioDecode::DecodeWav("RIFF", "x", &why), nullptr);
    EXPECT_EQ(why, "not a WAVE file");
    // Emptied so that the check below sees only what the next call wrote.
    why.clear();
    // Format tag 2 with 4-bit samples; the whole-number division in Wav also makes its frame size
    // 4 / 8 = 0.
    EXPECT_EQ(AudioDecode::DecodeWav(Wav(2, 4, 1, 8000, "abcd"), "x", &why), nullptr);
    EXPECT_FALSE(why.empty()); // the decoder's own words
    // The first 36 bytes are the RIFF header (12) and the format chunk (8 + 16), so the file ends
    // before any data chunk.
    std::string noData = Wav(1, 16, 1, 8000, "").substr(0, 36);
    EXPECT_EQ(AudioDecode::DecodeWav(noData, "x", &why), nullptr);
    EXPECT_EQ(AudioDecode::Decode(std::string(600, 'z'), "x", &why), nullptr);
    EXPECT_FALSE(why.empty());
    // A data chunk cut short keeps the whole frames it has.
    std::string cut = Wav(1, 16, 1, 8000, Pcm16({1, 2, 3}));
    // Three samples take 6 bytes. With 5 left the last one is incomplete, though the chunk header
    // still says 6.
    cut.resize(cut.size() - 1);
    auto clip = AudioDecode::DecodeWav(cut, "x");
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->samples().size(), 2u);
}

TEST(AudioDecodeTest, LoadClipFromResources) {
    World world;
    testing_support::TempDir dir;
    std::string old = Application::resourcesPath();
    Application::SetResourcesPath(dir.str());
    dir.Write("Audio/ding.wav", OneSecondWav());
    // Has the RIFF and WAVE marks but no valid chunk, so it is found and then fails to decode.
    dir.Write("Audio/broken.wav", "RIFFxxxxWAVEjunk");
    LogCapture log;
    // The path has no extension, and the clip is named after its last part.
    auto clip = AudioDecode::LoadClip("Audio/ding");
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->name(), "ding");
    EXPECT_EQ(AudioDecode::LoadClip("Audio/missing"), nullptr);
    // A missing file is not logged as an error. This has to be checked before the broken file adds
    // one.
    EXPECT_TRUE(log.Errors().empty());
    EXPECT_EQ(AudioDecode::LoadClip("Audio/broken"), nullptr);
    ASSERT_EQ(log.Errors().size(), 1u);
    // Finding the text at position 0 means the message starts with it; the decoder's reason after
    // the colon is left open.
    EXPECT_EQ(log.Errors()[0].rfind("bad audio file Audio/broken.wav: ", 0), 0u) << log.Errors()[0];
    Application::SetResourcesPath(old);
}

TEST(AudioSourceTest, PlaysForTheClipLengthInGameTime) {
    World world;
    world.SetFrameTime(0.1f);
    auto backend = std::make_shared<RecordingBackend>();
    AudioBackend::Set(backend);
    auto* src = GameObject::Create("Clip")->AddComponent<AudioSource>();
    src->Play(); // no clip: nothing
    EXPECT_FALSE(src->isPlaying());
    src->SetClip(AudioDecode::DecodeWav(OneSecondWav(), "one"));
    src->Play();
    EXPECT_TRUE(src->isPlaying());
    world.StepSeconds(0.85f);
    EXPECT_TRUE(src->isPlaying());
    // The requests add up to only 0.95 s, but game time moves in whole frames of 0.1 s, so the
    // one-second clip has ended by now.
    world.StepSeconds(0.1f);
    EXPECT_FALSE(src->isPlaying());
    // Looping keeps it going; pausing holds it.
    src->SetLoop(true);
    src->Play();
    // Two and a half times the clip's length. The event list below has a single play entry for
    // this, so starting a new round is not reported.
    world.StepSeconds(2.5f);
    EXPECT_TRUE(src->isPlaying());
    src->Pause();
    EXPECT_FALSE(src->isPlaying());
    EXPECT_TRUE(src->isPaused());
    src->UnPause();
    EXPECT_TRUE(src->isPlaying());
    // A new clip stops the old one; an inactive object's source is silent.
    src->SetClip(AudioDecode::DecodeWav(OneSecondWav(), "two"));
    EXPECT_FALSE(src->isPlaying());
    src->Play();
    src->gameObject()->SetActive(false);
    EXPECT_FALSE(src->isPlaying());
    // The first stop is the clip ending by itself, the second comes from changing the clip while
    // it plays, and the last from deactivating the object. The Play call without a clip left no
    // entry.
    EXPECT_EQ(backend->events, (std::vector<std::string>{"play one", "stop", "play one", "pause", "resume",
                                                         "stop", "play two", "stop"}));
}

TEST(AudioSourceTest, EveryWorldStartsWithTheNullBackend) {
    {
        World world;
        AudioBackend::Set(std::make_shared<RecordingBackend>());
    }
    World world;
    // Current() returns a reference, so there is a backend to ask even here. The cast gives null
    // because it is not the recorder from the first world.
    EXPECT_EQ(dynamic_cast<RecordingBackend*>(&AudioBackend::Current()), nullptr);
}
