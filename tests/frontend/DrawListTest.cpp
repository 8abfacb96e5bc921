// The renderer-independent draw list and the scene walk that fills it: runs, clips and
// painting order, read without any renderer.

#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/Canvas.h"
#include "engine/CanvasGroup.h"
#include "engine/GameObject.h"
#include "engine/Image.h"
#include "engine/RectTransform.h"
#include "engine/ScrollRectLayout.h"
#include "engine/Text.h"
#include "engine/World.h"
#include "frontend/DrawList.h"
#include "frontend/SceneWalk.h"

using namespace engine;
using frontend::ClipRect;
using frontend::DrawList;
using frontend::DrawPoint;
using frontend::TextureId;

namespace {

constexpr TextureId kWhite = 1, kPlaceholder = 2, kDot = 3, kLabel = 10;

/// Textures by fixed ids; labels come back with kLabel unless told to draw nothing.
class FakeSources : public frontend::DrawSources {
public:
    Texture Image(const std::string&) override { return {kPlaceholder, 8, 8, true}; }
    Texture White() override { return {kWhite, 4, 4, false}; }
    Texture Placeholder() override { return {kPlaceholder, 8, 8, true}; }
    Texture ParticleDot() override { return {kDot, 32, 32, false}; }
    Texture Label(const std::string& text, int, bool, int, int, int) override {
        labels.push_back(text);
        if (!labelsDraw) return {};
        return {kLabel, 10 * static_cast<int>(text.size()), 20, false};
    }
    bool MeasureLabel(const std::string&, int, bool, int, int& w, int& h) override {
        w = h = 20;
        return true;
    }
    std::vector<std::string> labels;
    bool labelsDraw = true;
};

RectTransform* Rt(GameObject* go) {
    return static_cast<RectTransform*>(go->transform());
}

GameObject* MakeCanvas(const char* name, int order) {
    GameObject* go = GameObject::CreateUI(name);
    go->AddComponent<CanvasScaler>();
    go->AddComponent<Canvas>()->sortingOrder = order;
    return go;
}

/// A white image centred at pos (canvas units, which are screen pixels at the default size).
GameObject* Box(GameObject* parent, const char* name, Vector2 pos, Vector2 size, Color color) {
    GameObject* go = GameObject::CreateUI(name);
    go->transform()->SetParent(parent->transform(), false);
    Rt(go)->SetAnchoredPosition(pos);
    Rt(go)->SetSizeDelta(size);
    go->AddComponent<Image>()->SetColor(color);
    return go;
}

/// The colour of each command's first vertex, with its texture and clip.
struct Run {
    TextureId texture;
    bool clipped;
    ClipRect clip;
    std::uint8_t red;
    int triangles;
};

std::vector<Run> Runs(const DrawList& list) {
    std::vector<Run> runs;
    for (const auto& c : list.commands())
        runs.push_back({c.texture, c.clipped, c.clip, list.vertices()[list.indices()[c.firstIndex]].r,
                        c.indexCount / 3});
    return runs;
}

} // namespace

TEST(DrawListTest, RunsBreakOnTextureOrClipAndSkipWhatCannotBeSeen) {
    DrawList list;
    list.Clear(100, 200);
    const DrawPoint quad[4] = {{{0, 0}, {0, 1}}, {{0, 10}, {0, 0}}, {{10, 10}, {1, 0}}, {{10, 0}, {1, 1}}};
    const int idx[6] = {0, 1, 2, 0, 2, 3};
    list.AddTriangles(5, quad, idx, 6, {1, 0, 0, 1});
    list.AddTriangles(5, quad, idx, 6, {0.5f, 0, 0, 1});   // same texture and clip: same run
    list.AddTriangles(6, quad, idx, 6, {1, 1, 1, 0.001f}); // all but transparent: nothing
    list.AddTriangles(6, quad, idx, 3, {1, 1, 1, 1});
    const ClipRect clip{1, 2, 30, 40};
    list.SetClip(&clip);
    list.AddTriangles(6, quad, idx, 6, {1, 1, 1, 1});
    list.SetClip(nullptr);
    list.AddTriangles(6, quad, idx, 6, {1, 1, 1, 1});

    const auto runs = Runs(list);
    ASSERT_EQ(runs.size(), 4u);
    EXPECT_EQ(runs[0].texture, 5u);
    EXPECT_EQ(runs[0].triangles, 4);
    EXPECT_EQ(runs[1].texture, 6u);
    EXPECT_EQ(runs[1].triangles, 1);
    EXPECT_FALSE(runs[1].clipped);
    EXPECT_TRUE(runs[2].clipped);
    EXPECT_EQ(runs[2].clip, clip);
    EXPECT_FALSE(runs[3].clipped);
    // The second quad's colour is rounded to a byte; positions and uvs are kept as given.
    EXPECT_EQ(list.vertices()[6].r, 128);
    EXPECT_EQ(list.vertices()[1].position.y, 10);
    EXPECT_EQ(list.vertices()[1].uv.y, 0);

    list.Clear(100, 200);
    EXPECT_TRUE(list.commands().empty());
    EXPECT_TRUE(list.vertices().empty());
}

TEST(DrawListTest, WalkPaintsCanvasesInSortingOrderAndClipsToMasks) {
    World world;
    FakeSources sources;
    frontend::SceneWalk walk(sources);
    // Made first but sorted above: drawn last.
    GameObject* top = MakeCanvas("Top", 5);
    Box(top, "Banner", {0, 0}, {100, 100}, {0.2f, 1, 1, 1});
    GameObject* base = MakeCanvas("Base", 0);
    Box(base, "Back", {0, 0}, {1080, 2340}, {1, 1, 1, 1});
    GameObject* view = Box(base, "View", {0, 0}, {400, 200}, {0.6f, 1, 1, 1});
    view->AddComponent<RectMask2D>();
    Box(view, "Content", {0, 0}, {600, 600}, {0.4f, 1, 1, 1});
    GameObject* hidden = Box(base, "Faded", {0, 0}, {50, 50}, {0.8f, 1, 1, 1});
    hidden->AddComponent<CanvasGroup>()->SetAlpha(0);
    for (GameObject* c : {top, base})
        c->GetComponent<Canvas>()->UpdateLayout();

    DrawList list;
    walk.Build(list);
    const auto runs = Runs(list);
    ASSERT_EQ(runs.size(), 3u);
    const ClipRect screen{0, 0, 1080, 2340};
    EXPECT_EQ(runs[0].red, 255);
    EXPECT_EQ(runs[0].triangles, 2);
    EXPECT_EQ(runs[0].clip, screen);
    // The view and its content are cut to the view's rectangle, counted from the bottom left.
    EXPECT_EQ(runs[1].red, 153);
    EXPECT_EQ(runs[1].triangles, 4);
    EXPECT_TRUE(runs[1].clipped);
    EXPECT_EQ(runs[1].clip, (ClipRect{340, 1070, 400, 200}));
    // The faded box draws nothing; the top canvas comes last, back under the screen clip.
    EXPECT_EQ(runs[2].red, 51);
    EXPECT_EQ(runs[2].clip, screen);
    EXPECT_EQ(list.quads, 4);
}

TEST(DrawListTest, TextsComeFromTheSourcesAndAnEmptyLabelDrawsNothing) {
    World world;
    FakeSources sources;
    frontend::SceneWalk walk(sources);
    GameObject* canvas = MakeCanvas("Layer", 0);
    GameObject* label = GameObject::CreateUI("Label");
    label->transform()->SetParent(canvas->transform(), false);
    Rt(label)->SetSizeDelta({300, 60});
    label->AddComponent<Text>()->SetText("Gold");
    canvas->GetComponent<Canvas>()->UpdateLayout();

    DrawList list;
    walk.Build(list);
    ASSERT_EQ(list.commands().size(), 1u);
    EXPECT_EQ(list.commands()[0].texture, kLabel);
    EXPECT_EQ(sources.labels, std::vector<std::string>{"Gold"});

    sources.labelsDraw = false;
    walk.Build(list);
    EXPECT_TRUE(list.commands().empty());
}

namespace {

/// An axis-aligned quad of the texture over x..x+w, y..y+h.
void AddRect(DrawList& list, TextureId texture, float x, float y, float w, float h, float red = 1) {
    const DrawPoint q[4] = {
        {{x, y}, {0, 1}}, {{x, y + h}, {0, 0}}, {{x + w, y + h}, {1, 0}}, {{x + w, y}, {1, 1}}};
    const int idx[6] = {0, 1, 2, 0, 2, 3};
    list.AddTriangles(texture, q, idx, 6, {red, 1, 1, 1});
}

/// Each run's texture and the colour of its first vertex, in drawing order.
std::vector<std::pair<TextureId, int>> Order(const DrawList& list) {
    std::vector<std::pair<TextureId, int>> order;
    for (const auto& c : list.commands())
        order.emplace_back(c.texture, list.vertices()[list.indices()[c.firstIndex]].r);
    return order;
}

} // namespace

TEST(DrawListTest, TrianglesWhollyOutsideTheClipOrScreenAreDropped) {
    struct Case {
        const char* what;
        float x, y;
        bool clipped;
        bool kept;
    };
    const Case cases[] = {
        {"inside the screen", 10, 10, false, true},
        {"left of the screen", -30, 10, false, false},
        {"above the screen", 10, 205, false, false},
        {"touching the screen's right edge", 100, 10, false, true},
        {"inside the clip", 25, 45, true, true},
        {"on screen but below the clip", 25, 0, true, false},
        {"reaching into the clip", 0, 25, true, true},
    };
    const ClipRect clip{20, 40, 30, 30};
    for (const Case& c : cases) {
        DrawList list;
        list.Clear(100, 200);
        list.SetClip(c.clipped ? &clip : nullptr);
        AddRect(list, 5, c.x, c.y, 20, 20);
        EXPECT_EQ(list.commands().size(), c.kept ? 1u : 0u) << c.what;
        EXPECT_EQ(list.vertices().size(), c.kept ? 6u : 0u) << c.what;
    }
}

TEST(DrawListTest, RunsOfOneTextureMergeOnlyWhereTheOrderCannotBeSeen) {
    DrawList list;
    list.Clear(1000, 1000);
    AddRect(list, 9, 0, 0, 1000, 1000, 0.1f); // the backdrop keeps its place
    list.EndBackdrop();
    AddRect(list, 5, 0, 0, 100, 100, 0.2f);    // a button
    AddRect(list, 6, 10, 10, 80, 80, 0.3f);    // its label, on it
    AddRect(list, 5, 300, 0, 100, 100, 0.4f);  // a second button, clear of the label: joins the first
    AddRect(list, 7, 310, 10, 80, 80, 0.5f);   // its label
    AddRect(list, 5, 320, 20, 100, 100, 0.6f); // over the second label: must stay after it
    AddRect(list, 9, 600, 600, 10, 10, 0.7f);  // the backdrop's texture: never joins the backdrop
    const std::size_t triangles = list.indices().size();
    list.MergeRuns(2);

    const std::vector<std::pair<TextureId, int>> expected = {{9, 26},  {5, 51},  {6, 77},
                                                             {7, 128}, {5, 153}, {9, 179}};
    EXPECT_EQ(Order(list), expected);
    EXPECT_EQ(list.commands()[1].indexCount, 12); // both buttons, the first one first
    EXPECT_EQ(list.vertices()[list.indices()[list.commands()[1].firstIndex + 6]].r, 102);
    EXPECT_EQ(list.indices().size(), triangles);
    EXPECT_EQ(list.backdropCommands(), 1);

    // Runs that come within the margin of each other keep their order.
    DrawList near;
    near.Clear(1000, 1000);
    AddRect(near, 5, 0, 0, 100, 100);
    AddRect(near, 6, 101, 0, 50, 50);
    AddRect(near, 5, 152, 0, 50, 50);
    near.MergeRuns(2);
    EXPECT_EQ(near.commands().size(), 3u);
}

TEST(DrawListTest, BackdropKeyFollowsWhatTheBackdropHolds) {
    auto key = [](float x, engine::Color clear, bool more) {
        DrawList list;
        list.Clear(100, 200);
        list.clearColor = clear;
        AddRect(list, 5, x, 0, 10, 10);
        list.EndBackdrop();
        if (more) AddRect(list, 6, 50, 50, 10, 10); // after the backdrop: not part of it
        return list.backdropKey();
    };
    const engine::Color dark{0, 0, 0, 1}, blue{0, 0, 1, 1};
    EXPECT_EQ(key(1, dark, false), key(1, dark, true));
    EXPECT_NE(key(1, dark, false), key(2, dark, false));
    EXPECT_NE(key(1, dark, false), key(1, blue, false));
}

TEST(DrawListTest, RunsDrawnTheSameSettleIntoTheBackdropClearOfWhatMoves) {
    DrawList::RunHistory history;
    history.settleFrames = 3;
    DrawList list;
    auto frame = [&](float unitX, float barRed) {
        list.Clear(1000, 1000);
        AddRect(list, 9, 0, 0, 1000, 1000);
        list.EndBackdrop();
        AddRect(list, 4, unitX, 400, 50, 50);        // a unit walking
        AddRect(list, 5, 0, 900, 1000, 100, barRed); // the top bar
        AddRect(list, 6, 500, 380, 100, 100);        // a static label the unit walks under
        list.SettleIntoBackdrop(history, 2);
    };
    frame(0, 1);
    frame(10, 1);
    EXPECT_EQ(list.backdropCommands(), 1); // not yet the same for long enough
    const std::uint64_t scene = list.sceneKey();
    frame(20, 1);
    // The bar and the label join the backdrop, ahead of the unit, which is clear of both.
    EXPECT_EQ(list.sceneCommands(), 1);
    EXPECT_EQ(list.sceneKey(), scene);
    ASSERT_EQ(list.backdropCommands(), 3);
    EXPECT_EQ(list.commands()[1].texture, 5u);
    EXPECT_EQ(list.commands()[2].texture, 6u);
    EXPECT_EQ(list.commands()[3].texture, 4u);
    const std::uint64_t settled = list.backdropKey();

    // The unit reaches the label: the label stays above it and leaves the backdrop.
    frame(470, 1);
    EXPECT_EQ(list.backdropCommands(), 2);
    EXPECT_EQ(Order(list).back().first, 6u);
    EXPECT_NE(list.backdropKey(), settled);

    // The label is back at once (it never changed; the unit only passed it), while a
    // bar that changes leaves the backdrop until it has settled again.
    frame(0, 0.5f);
    EXPECT_EQ(list.backdropCommands(), 2);
    EXPECT_EQ(list.commands()[1].texture, 6u);
}

TEST(DrawListTest, MeasureCountsCallsSwitchesAndPixelsWithinClipAndScreen) {
    DrawList list;
    list.Clear(100, 100);
    AddRect(list, 9, 0, 0, 100, 100); // the whole screen
    list.EndBackdrop();
    AddRect(list, 5, 50, 50, 100, 100); // three quarters off the screen
    const ClipRect clip{0, 0, 10, 10};
    list.SetClip(&clip);
    AddRect(list, 5, 0, 0, 20, 20); // a quarter inside the clip
    list.SetClip(nullptr);
    AddRect(list, 6, 0, 0, 10, 10);

    const frontend::DrawStats drawn = frontend::MeasureDrawList(list, false);
    EXPECT_EQ(drawn.drawCalls, 4);
    EXPECT_EQ(drawn.triangles, 8);
    EXPECT_EQ(drawn.textureSwitches, 3); // the clip alone does not switch the texture
    EXPECT_NEAR(drawn.pixelsFilled, 10000 + 2500 + 100 + 100, 1e-3);
    EXPECT_NEAR(drawn.overdraw, 1.27, 1e-6);

    const frontend::DrawStats cached = frontend::MeasureDrawList(list, true);
    EXPECT_EQ(cached.drawCalls, 4);
    EXPECT_EQ(cached.triangles, 8);
    EXPECT_NEAR(cached.pixelsFilled, drawn.pixelsFilled, 1e-3);
}
