// The generated art and sounds are complete: every unit of the unit table has its icon
// and its motion frames, every name the art contract promises exists (nine-slice
// images with their borders), every sprite and clip the designer files reference is
// there, the rating prompt's chosen star is the bright one, and the clips are short
// effects plus a long loop.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <cairo.h>
#include <nlohmann/json.hpp>

#include "engine/Application.h"
#include "engine/AudioDecode.h"
#include "engine/Debug.h"
#include "engine/SpriteAtlas.h"
#include "engine/World.h"

namespace fs = std::filesystem;
using engine::SpriteAtlas;

namespace {

const std::string kAssets = DRAGONS_ASSETS_DIR;
const std::string kResources = kAssets + "/Resources";
const std::string kTables = std::string(DRAGONS_SOURCE_DIR) + "/data/tables";

// Returns one map per data row, keyed by the names in the header line. Cells are split at each
// comma with no support for quotes, so a quoted comma would shift the columns after it. A file
// that cannot be opened gives an empty list, which callers must catch themselves by checking a
// count.
std::vector<std::map<std::string, std::string>> ReadCsv(const std::string& path) {
    std::vector<std::map<std::string, std::string>> rows;
    std::ifstream in(path);
    std::string line;
    std::vector<std::string> head;
    auto split = [](std::string l) {
        // Drops the carriage return of a Windows line ending, which getline leaves in place and
        // which would otherwise stick to the last column's name or value.
        if (!l.empty() && l.back() == '\r') l.pop_back();
        std::vector<std::string> f;
        std::stringstream ss(l);
        std::string cell;
        while (std::getline(ss, cell, ','))
            f.push_back(cell);
        return f;
    };
    if (std::getline(in, line)) head = split(line);
    while (std::getline(in, line)) {
        auto f = split(line);
        // Blank and short lines are skipped, because the loop below reads one cell per header;
        // cells beyond the header are ignored.
        if (f.size() < head.size()) continue;
        std::map<std::string, std::string> row;
        for (size_t i = 0; i < head.size(); ++i)
            row[head[i]] = f[i];
        rows.push_back(std::move(row));
    }
    return rows;
}

/// Width and height from a PNG's header; zero when the file is not a PNG.
std::pair<int, int> PngSize(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    unsigned char h[24] = {};
    if (!in.read(reinterpret_cast<char*>(h), 24) || h[1] != 'P' || h[2] != 'N' || h[3] != 'G') return {0, 0};
    // PNG stores its integers with the high byte first: the bytes 0, 0, 2, 0 make 512.
    auto be = [&](int at) { return (h[at] << 24) | (h[at + 1] << 16) | (h[at + 2] << 8) | h[at + 3]; };
    // Width and height open the header chunk's data, after the 8-byte signature, a 4-byte length
    // and a 4-byte type: 8 + 4 + 4 = 16, and the height follows at 20.
    return {be(16), be(20)};
}

// Points the engine at the project's resources for each test and puts the earlier path back. Tests
// load atlases through Atlas, so the texture and the rects are checked along with whatever the
// test itself wants.
class GeneratedAssetsTest : public ::testing::Test {
protected:
    void SetUp() override {
        old_ = engine::Application::resourcesPath();
        engine::Application::SetResourcesPath(kResources);
    }
    void TearDown() override { engine::Application::SetResourcesPath(old_); }

    /// The atlas, with its texture checked to exist and hold every rect.
    SpriteAtlas* Atlas(const std::string& path) {
        SpriteAtlas* atlas = SpriteAtlas::Load(path);
        if (!atlas) return nullptr;
        auto [w, h] = PngSize(kResources + "/" + atlas->texturePath());
        // EXPECT and not ASSERT, because a fatal assertion needs a function returning void. With a
        // missing texture w and h are 0, so the rect checks below fail too.
        EXPECT_GT(w, 0) << path << ": texture " << atlas->texturePath() << " missing or not a PNG";
        for (const auto& s : atlas->GetSprites()) {
            EXPECT_TRUE(s->rect.x >= 0 && s->rect.y >= 0 && s->rect.width > 0 && s->rect.height > 0 &&
                        s->rect.x + s->rect.width <= w && s->rect.y + s->rect.height <= h)
                << path << " " << s->name() << " lies outside its " << w << "x" << h << " texture";
        }
        return atlas;
    }

    engine::World world;
    std::string old_;
};

/// The "border" entry [left, bottom, right, top] of a sprite in the atlas index, or
/// nothing when it has none.
std::vector<double> Border(const std::string& atlas, const std::string& name) {
    // Reads the index file itself and not the loaded atlas, so the test sees the numbers as
    // written and can tell an absent border from a zero one.
    std::ifstream in(kResources + "/Atlas/" + atlas + ".asset.json");
    // The last argument turns exceptions off: a missing or broken index gives a discarded value
    // and so an empty result.
    nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
    if (j.is_discarded()) return {};
    for (const auto& s : j["sprites"])
        if (s.value("name", "") == name && s.contains("border"))
            return s["border"].get<std::vector<double>>();
    return {};
}

const char* const kStates[] = {"Idle", "Run", "Attack", "Die", "Victory"};

TEST_F(GeneratedAssetsTest, EveryUnitHasItsIconAndEveryMotionFrameOnOneCanvas) {
    auto units = ReadCsv(kTables + "/monsterinfo.csv");
    // Without this, an unreadable table would give no rows and the loop would pass having checked
    // nothing.
    ASSERT_GT(units.size(), 100u);
    SpriteAtlas* icons = Atlas("Atlas/Monsters");
    ASSERT_NE(icons, nullptr);
    for (const auto& u : units) {
        const std::string& name = u.at("iconName");
        EXPECT_NE(icons->GetSprite(name), nullptr)
            << "Monsters has no " << name << " (unit " << u.at("id") << ")";
        // The board's units show a level badge beside their health bar; others have none.
        const bool board = std::stoi(u.at("id")) <= 100;
        // Compares presence with expectation in both directions: a missing badge at id 100 fails,
        // and so does an extra one at id 101.
        EXPECT_EQ(icons->GetSprite(name + "_Badge") != nullptr, board) << name << " badge";
        SpriteAtlas* strip = Atlas("Atlas/Units/" + name);
        ASSERT_NE(strip, nullptr) << "no motion atlas for " << name;
        // The reference frame: the size and pivot of the unit's other frames are compared with
        // this one.
        auto first = strip->GetSprite("Idle_0");
        ASSERT_NE(first, nullptr) << name;
        for (const char* state : kStates)
            for (int k = 0; k < 4; ++k) {
                std::string frame = std::string(state) + "_" + std::to_string(k);
                auto s = strip->GetSprite(frame);
                ASSERT_NE(s, nullptr) << name << " lacks " << frame;
                // one canvas and one anchor, so frames swap in place
                EXPECT_EQ(s->rect.width, first->rect.width) << name << " " << frame;
                EXPECT_EQ(s->rect.height, first->rect.height) << name << " " << frame;
                EXPECT_FLOAT_EQ(s->pivot.x, first->pivot.x) << name << " " << frame;
                EXPECT_FLOAT_EQ(s->pivot.y, first->pivot.y) << name << " " << frame;
            }
    }
}

TEST_F(GeneratedAssetsTest, EveryContractSpriteExistsAndSlicedOnesHaveBorders) {
    struct Want {
        std::string atlas, name;
        bool sliced;
    };
    std::vector<Want> want;
    for (const char* n :
         {"GA_Bloodred_001", "GA_Bloodgreen_001", "GA_Arrow_001",   "GA_Coin_001",    "UI_Dim",
          "UI_White",        "UI_BtnClose",       "UI_IconGold",    "UI_IconAd",      "UI_IconSettings",
          "UI_IconScene",    "UI_IconCard",       "UI_IconMatch",   "UI_IconSound",   "UI_IconMusic",
          "UI_IconVibrate",  "UI_IconLock",       "UI_IconDragon",  "UI_IconWarrior", "UI_IconSword",
          "UI_IconHeart",    "UI_IconStar",       "UI_IconPrivacy", "UI_IconCheck",   "UI_Wheel",
          "UI_WheelPointer", "UI_Hand",           "UI_Badge",       "UI_Rays",        "UI_Circle",
          "UI_Logo",         "UI_LoadingBg",      "FX_Spark",       "FX_Burst",       "FX_Star",
          "FX_Glow"})
        want.push_back({"Game", n, false});
    for (const char* n :
         {"UI_Panel", "UI_PanelInner", "UI_TopBar", "UI_BottomBar", "UI_BtnGreen", "UI_BtnOrange",
          "UI_BtnBlue", "UI_BtnRed", "UI_BtnGray", "UI_BtnYellow", "UI_BtnPurple", "UI_BarBg", "UI_BarGreen",
          "UI_BarRed", "UI_BarYellow", "UI_CardFrame", "UI_CardFrameLocked", "UI_Toast"})
        want.push_back({"Game", n, true});
    for (const char* n : {"SE_On_001", "SE_Off_001", "RA_Star_001a", "RA_Star_001b"})
        want.push_back({"Setting", n, false});
    // A scene adds six sprites: its icon, and five backdrop parts whose names are its templatePath
    // plus a suffix.
    for (const auto& scene : ReadCsv(kTables + "/platform.csv")) {
        want.push_back({"Scenes", scene.at("sceneIcon"), false});
        for (const char* part : {"_Sky", "_Ground", "_PropA", "_PropB", "_PropC"})
            want.push_back({"Backdrops", scene.at("templatePath") + part, false});
    }
    // The fixed lists give 36 + 18 + 4 = 58 entries and a scene adds 6, so one scene makes 64 and
    // an empty or unreadable platform.csv fails here.
    ASSERT_GT(want.size(), 60u);
    for (const auto& w : want) {
        SCOPED_TRACE(w.name);
        SpriteAtlas* atlas = Atlas("Atlas/" + w.atlas);
        ASSERT_NE(atlas, nullptr) << w.atlas;
        auto sprite = atlas->GetSprite(w.name);
        ASSERT_NE(sprite, nullptr) << w.atlas << " has no " << w.name;
        if (w.sliced) {
            // Border returns an empty list when there is no entry, so the size check must stop the
            // test before b[0] to b[3] are read.
            auto b = Border(w.atlas, w.name);
            ASSERT_EQ(b.size(), 4u) << w.name << " has no nine-slice border";
            EXPECT_TRUE(b[0] > 0 && b[1] > 0 && b[2] > 0 && b[3] > 0) << w.name;
            // left + right and bottom + top leave a stretchable middle
            EXPECT_LT(b[0] + b[2], sprite->rect.width) << w.name;
            // Strictly less, so at least part of the sprite can stretch: borders of 30 and 31 in a
            // 96-pixel side leave 35.
            EXPECT_LT(b[1] + b[3], sprite->rect.height) << w.name;
        }
    }
}

/// Every sprite reference ({"atlas", "sprite"} on renderers, {"atlas", "name"} on
/// images) and every clip path in the JSON value.
void CollectReferences(const nlohmann::json& j, std::set<std::pair<std::string, std::string>>& sprites,
                       std::set<std::string>& clips) {
    // Goes down through objects and arrays until it reaches plain values. The sets merge repeats,
    // so a sprite used by many templates is checked once.
    if (j.is_object()) {
        if (j.contains("atlas") && j["atlas"].is_string()) {
            for (const char* key : {"sprite", "name"})
                if (j.contains(key) && j[key].is_string())
                    sprites.insert({j["atlas"].get<std::string>(), j[key].get<std::string>()});
        }
        if (j.contains("clip") && j["clip"].is_string()) {
            auto c = j["clip"].get<std::string>();
            // rfind from position 0 tests for a prefix, so a "clip" string that does not start
            // with Audio/ is passed over.
            if (c.rfind("Audio/", 0) == 0) clips.insert(c);
        }
        for (const auto& [k, v] : j.items())
            CollectReferences(v, sprites, clips);
    } else if (j.is_array()) {
        for (const auto& v : j)
            CollectReferences(v, sprites, clips);
    }
}

/// Mean brightness (0..255, by alpha) of a sprite's opaque pixels, read from the atlas
/// image; -1 when the image cannot be read.
double MeanBrightness(const std::string& png, int textureHeight, const engine::Rect& r) {
    cairo_surface_t* s = cairo_image_surface_create_from_png(png.c_str());
    // cairo returns a surface object even on failure and reports the error through its status, so
    // the test is on the status and the surface is destroyed on this path too.
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(s);
        return -1;
    }
    cairo_surface_flush(s);
    const unsigned char* data = cairo_image_surface_get_data(s);
    // Rows may be padded, so the step from one row to the next is the stride and not the width
    // times 4.
    int stride = cairo_image_surface_get_stride(s);
    // Atlas rects count rows from the bottom, the image from the top.
    int top = textureHeight - static_cast<int>(r.y + r.height);
    double sum = 0, weight = 0;
    for (int y = top; y < top + static_cast<int>(r.height); ++y)
        for (int x = static_cast<int>(r.x); x < static_cast<int>(r.x + r.width); ++x) {
            uint32_t px;
            std::memcpy(&px, data + y * stride + x * 4, 4);
            double a = (px >> 24) & 0xFF;
            // Mostly transparent pixels are left out, so soft edges do not pull the mean; this
            // also keeps a zero alpha out of the divisions below.
            if (a < 128) continue;
            // Premultiplied ARGB: undo the alpha for the colour.
            double rC = ((px >> 16) & 0xFF) * 255.0 / a, g = ((px >> 8) & 0xFF) * 255.0 / a,
                   b = (px & 0xFF) * 255.0 / a;
            // These are the Rec. 601 luma weights, which sum to 1, so a grey pixel keeps its own
            // value: one stored as 100 at alpha 200 is restored to 127.5 and counts as 127.5.
            sum += 0.299 * rC + 0.587 * g + 0.114 * b;
            weight += 1;
        }
    cairo_surface_destroy(s);
    // With no opaque pixel the mean is 0, apart from the -1 of an unreadable image; the test's
    // check that dim is above 0 catches both.
    return weight > 0 ? sum / weight : 0;
}

TEST_F(GeneratedAssetsTest, TheChosenRatingStarIsTheBrightOne) {
    SpriteAtlas* atlas = Atlas("Atlas/Setting");
    ASSERT_NE(atlas, nullptr);
    std::string png = kResources + "/" + atlas->texturePath();
    int height = PngSize(png).second;
    auto chosen = atlas->GetSprite("RA_Star_001b"), other = atlas->GetSprite("RA_Star_001a");
    ASSERT_TRUE(chosen && other);
    double lit = MeanBrightness(png, height, chosen->rect), dim = MeanBrightness(png, height, other->rect);
    ASSERT_GT(dim, 0) << "the unchosen star is drawn";
    // The margin is on the 0 to 255 scale: with the unchosen star at 120, the chosen one must
    // exceed 160, so a barely brighter star fails.
    EXPECT_GT(lit, dim + 40) << "RA_Star_001b is the lit star, RA_Star_001a the grey one";
}

TEST_F(GeneratedAssetsTest, DesignerFilesReferenceOnlyExistingSpritesAndClips) {
    std::set<std::pair<std::string, std::string>> sprites;
    std::set<std::string> clips;
    for (const auto& e : fs::recursive_directory_iterator(kAssets)) {
        std::string p = e.path().string();
        // The atlas indexes define sprites and do not refer to them, so they are left out; the
        // other .json files under the asset root must parse.
        if (!e.is_regular_file() || e.path().extension() != ".json" ||
            p.find("/Resources/Atlas/") != std::string::npos)
            continue;
        std::ifstream in(p);
        nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
        ASSERT_FALSE(j.is_discarded()) << p << " is not JSON";
        CollectReferences(j, sprites, clips);
    }
    ASSERT_FALSE(sprites.empty()) << "the scan found no sprite reference at all";
    for (const auto& [atlasName, name] : sprites) {
        SpriteAtlas* atlas = Atlas("Atlas/" + atlasName);
        ASSERT_NE(atlas, nullptr) << "no atlas " << atlasName;
        EXPECT_NE(atlas->GetSprite(name), nullptr) << atlasName << " has no " << name;
    }
    for (const auto& c : clips) {
        engine::LogCapture log;
        EXPECT_NE(engine::AudioDecode::LoadClip(c), nullptr) << "missing clip " << c;
    }
}

TEST_F(GeneratedAssetsTest, EffectsAreShortClipsAndTheMusicIsALongSeamlessLoop) {
    for (const char* name : {"btn", "ding", "ground", "compose", "compose_02", "compose_03", "dragon", "shot",
                             "hurt", "victory", "fail", "coin", "bgm"}) {
        engine::LogCapture log;
        std::string path = kResources + "/Audio/" + name + ".wav";
        ASSERT_TRUE(fs::exists(path)) << path;
        // 16-bit PCM, mono: the small format the front end plays
        std::ifstream in(path, std::ios::binary);
        // Covers a WAV header whose format chunk comes first: the format code is at byte 20, the
        // channel count at 22 and the bits per sample at 34, each two bytes with the low one
        // first.
        unsigned char h[36] = {};
        in.read(reinterpret_cast<char*>(h), 36);
        EXPECT_EQ(h[20] | h[21] << 8, 1) << name << " is not PCM";
        EXPECT_EQ(h[22] | h[23] << 8, 1) << name << " is not mono";
        EXPECT_EQ(h[34] | h[35] << 8, 16) << name << " is not 16-bit";

        auto clip = engine::AudioDecode::LoadClip(std::string("Audio/") + name);
        ASSERT_NE(clip, nullptr) << name;
        float peak = 0;
        // Takes absolute values, so a negative swing counts as much as a positive one; the loop
        // check below also uses the peak as its scale.
        for (float s : clip->samples())
            peak = std::max(peak, std::abs(s));
        EXPECT_GT(peak, 0.3f) << name << " is (nearly) silent";
        EXPECT_LE(peak, 1.0f) << name;
        // Wrapped in std::string because == on two char pointers would compare addresses and not
        // text.
        if (std::string(name) == "bgm") {
            EXPECT_GE(clip->length(), 30.0f);
            // the end runs into the start without a jump
            const auto& s = clip->samples();
            // The allowed step follows the loudest sample: at a peak of 0.8 the last and first
            // samples must differ by less than 0.08, or the repeat could click.
            EXPECT_LT(std::abs(s.back() - s.front()), 0.1f * peak);
        } else {
            EXPECT_GT(clip->length(), 0.03f) << name;
            EXPECT_LT(clip->length(), 3.0f) << name;
        }
    }
}

} // namespace
