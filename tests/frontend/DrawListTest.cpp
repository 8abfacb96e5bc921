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
