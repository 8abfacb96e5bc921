/*
 * Checks how prefabs, configuration assets and scene files become engine objects, and how bad
 * input is reported. The fixture points the process-wide resources path at a temporary folder of
 * small JSON files and puts the old path back afterwards. Its tests create a World, load through
 * Resources or SceneManager, then look at the objects and the error lines gathered by a
 * LogCapture. The JsonValueTest cases need neither folder nor World and call the JSON helpers
 * directly.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "common/TempDir.h"
#include "engine/Application.h"
#include "engine/Camera.h"
#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/JsonValue.h"
#include "engine/Resources.h"
#include "engine/World.h"

using namespace engine;

namespace {

// An absent key gives an empty list, but a value of the wrong kind makes the JSON library throw;
// the Wrong.asset.json case depends on that throw reaching the loader.
struct PointsAsset : ScriptableAsset {
    std::vector<int> points;
    void LoadFromJson(const nlohmann::json& d) override { points = d.value("points", std::vector<int>{}); }
};

class ResourcesTest : public ::testing::Test {
protected:
    void SetUp() override {
        oldResources_ = Application::resourcesPath();
        Application::SetResourcesPath(dir_.str() + "/Resources");
        dir_.Write("Resources/Prefabs/Cell.prefab.json", R"({
            "name": "Cell", "layer": 8, "position": [1, 2, 3],
            "components": [{"type": "Camera", "orthographic": true, "orthographicSize": 7}],
            "children": [{"name": "Glow", "active": false}]})");
        dir_.Write("Resources/Prefabs/Arrow.prefab.json", R"({"name": "Arrow"})");
        dir_.Write("Resources/Prefabs/Broken.prefab.json",
                   R"({"name": "B", "components": [{"type": "Nope"}]})");
        dir_.Write("Resources/Config/Points.asset.json", R"({"points": [1, 2, 3]})");
    }
    void TearDown() override { Application::SetResourcesPath(oldResources_); }

    testing_support::TempDir dir_;
    std::string oldResources_;
};

} // namespace

TEST_F(ResourcesTest, LoadGivesAnInactiveTemplateOutsideTheScene) {
    World world;
    GameObject* tmpl = Resources::Load("Prefabs/Cell");
    ASSERT_NE(tmpl, nullptr);
    EXPECT_TRUE(tmpl->IsAsset());
    // The template exists by now, yet a lookup by name must not see it; the clone below is found
    // by the same kind of lookup.
    EXPECT_EQ(GameObject::Find("Cell"), nullptr);
    EXPECT_EQ(Resources::Load("Prefabs/Cell"), tmpl) << "cached";
    GameObject* clone = Object::Instantiate(tmpl);
    EXPECT_EQ(clone->name(), "Cell(Clone)");
    EXPECT_EQ(clone->layer(), 8);
    EXPECT_EQ(clone->transform()->localPosition(), (Vector3{1, 2, 3}));
    ASSERT_NE(clone->GetComponent<Camera>(), nullptr);
    EXPECT_TRUE(clone->GetComponent<Camera>()->orthographic);
    EXPECT_EQ(clone->GetComponent<Camera>()->orthographicSize, 7);
    EXPECT_FALSE(clone->transform()->Find("Glow")->gameObject()->activeSelf());
    EXPECT_EQ(GameObject::Find("Cell(Clone)"), clone);
}

TEST_F(ResourcesTest, MissingAndBrokenFiles) {
    World world;
    LogCapture capture;
    EXPECT_EQ(Resources::Load("Prefabs/Missing"), nullptr);
    // Lines, not just Errors: a missing file is a normal answer and logs nothing at all, unlike a
    // file that exists but cannot be used.
    EXPECT_TRUE(capture.Lines().empty());
    GameObject* b = Resources::Load("Prefabs/Broken");
    ASSERT_NE(b, nullptr) << "an unknown component is skipped, the object stays";
    EXPECT_EQ(capture.Errors(),
              (std::vector<std::string>{"unknown component type Nope in Prefabs/Broken.prefab.json"}));
    dir_.Write("Resources/Prefabs/Bad.prefab.json", "{ not json");
    EXPECT_EQ(Resources::Load("Prefabs/Bad"), nullptr);
    EXPECT_EQ(capture.Errors().size(), 2u);
}

TEST_F(ResourcesTest, LoadAllIsOrderedAndEmptyForMissingFolders) {
    World world;
    LogCapture capture;
    auto all = Resources::LoadAll("Prefabs");
    // Arrow, Broken and Cell: the Broken prefab counts because its object is built without the
    // unknown component. Arrow comes first although Cell was written before it.
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0]->name(), "Arrow");
    EXPECT_TRUE(Resources::LoadAll("Nothing").empty());
}

TEST_F(ResourcesTest, ConfigurationAssetsLoadOncePerWorld) {
    World world;
    auto* a = Resources::LoadAsset<PointsAsset>("Config/Points");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->points, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(a->name(), "Points");
    EXPECT_EQ(Resources::LoadAsset<PointsAsset>("Config/Points"), a);
    EXPECT_EQ(Resources::LoadAsset<PointsAsset>("Config/None"), nullptr);
    {
        LogCapture capture;
        dir_.Write("Resources/Config/Wrong.asset.json", R"({"points": "not a list"})");
        EXPECT_EQ(Resources::LoadAsset<PointsAsset>("Config/Wrong"), nullptr);
        ASSERT_EQ(capture.Errors().size(), 1u);
        // rfind with position 0 can match only at the start, so this is a prefix test; the rest of
        // the line is the reason for the failure.
        EXPECT_EQ(capture.Errors()[0].rfind("bad resource file Config/Wrong.asset.json: ", 0), 0u);
        std::filesystem::remove(dir_.path() / "Resources/Config/Wrong.asset.json");
    }
    dir_.Write("Resources/Config/More.asset.json", R"({"points": [4]})");
    auto all = Resources::LoadAllAssets<PointsAsset>("Config");
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0]->name(), "More");
    // The folder scan hands back the instance loaded earlier, not a second copy.
    EXPECT_EQ(all[1], a);
}

TEST_F(ResourcesTest, SceneLoadReplacesRootsButKeepsSurvivors) {
    World world;
    GameObject* keep = GameObject::Create("Keep");
    keep->MarkDontDestroyOnLoad();
    // A handle can be tested after its object is destroyed, where a raw pointer would dangle.
    Handle<GameObject> old(GameObject::Create("Old"));
    dir_.Write("Main.scene.json",
               R"({"roots": [{"name": "Game", "children": [{"name": "UIRoot"}]}, {"name": "Scene"}]})");
    ASSERT_TRUE(SceneManager::LoadSceneFile(dir_.str() + "/Main.scene.json"));
    EXPECT_FALSE(old);
    EXPECT_NE(GameObject::Find("Game/UIRoot"), nullptr);
    EXPECT_NE(GameObject::Find("Scene"), nullptr);
    EXPECT_EQ(world.roots().size(), 3u);
}

TEST(JsonValueTest, WholeNumbersAnIntCanHoldAreReadAndAnythingElseFallsBack) {
    struct Row {
        const char* json;
        int expected;
    };
    const Row rows[] = {
        {R"({"n": 7})", 7},
        {R"({"n": -3})", -3},
        {R"({"n": 4.0})", 4},
        {R"({"n": 4.5})", -1},
        {R"({"n": 1e30})", -1},
        {R"({"n": -1e30})", -1},
        {R"({"n": 3000000000})", -1},
        {R"({"n": -3000000000})", -1},
        {R"({"n": "7"})", -1},
        {R"({"m": 7})", -1},
        {R"([7])", -1},
    };
    for (const Row& row : rows)
        EXPECT_EQ(engine::JsonInt(nlohmann::json::parse(row.json), "n", -1), row.expected) << row.json;
}

namespace {

/// An object tree `levels` objects deep, each the only child of the one above.
std::string NestedObjects(int levels) {
    std::string open, close;
    // One object adds two levels of JSON nesting, its braces and its children list, so 64 objects
    // make 128 levels. The innermost list stays empty.
    for (int i = 0; i < levels; ++i) {
        open += R"({"name": "n", "children": [)";
        close += "]}";
    }
    return open + close;
}

/// A JSON value `levels` arrays deep.
std::string NestedArrays(int levels) {
    return std::string(static_cast<size_t>(levels), '[') + std::string(static_cast<size_t>(levels), ']');
}

} // namespace

// Two separate limits are exercised: 256 levels of JSON in the parser and 64 nested objects in the
// builder. 65 objects are only 130 levels, so they pass the parser and fail in the builder; 50000
// objects are 100000 levels and fail in the parser.
TEST_F(ResourcesTest, HostileDesignerFilesEndInOneErrorLineAndKeepNothing) {
    const std::string longName(1000, 'a');
    struct Row {
        const char* name;
        std::string file; // under Resources/, or a scene file beside it
        std::string text;
        // Whether Load returns a template, or for a scene whether LoadSceneFile returns true; a
        // scene with one refused root still counts as built.
        bool built;
        std::string error; // the one error line, empty when none
    };
    // The 200-deep list given as a layer is within the parser's limit, so its row reaches the
    // layer check, which names the kind of value instead of printing it. The 1000-letter layer
    // name is cut to 40 letters in the message. In both rows the object is still built.
    const Row rows[] = {
        {"tree at the depth limit", "Prefabs/Deep.prefab.json", NestedObjects(Resources::kMaxObjectDepth),
         true, ""},
        {"tree one level deeper", "Prefabs/Deep.prefab.json", NestedObjects(Resources::kMaxObjectDepth + 1),
         false,
         "bad object tree in Prefabs/Deep.prefab.json: the object tree is nested deeper than 64 levels"},
        {"prefab tree nested far too deep", "Prefabs/Deep.prefab.json", NestedObjects(50000), false,
         "bad resource file Prefabs/Deep.prefab.json: nested deeper than 256 levels"},
        {"property nested far too deep", "Prefabs/Deep.prefab.json",
         R"({"name": "x", "components": [{"type": "Camera", "p": )" + NestedArrays(100000) + "}]}", false,
         "bad resource file Prefabs/Deep.prefab.json: nested deeper than 256 levels"},
        {"layer named by a long text", "Prefabs/Deep.prefab.json",
         R"({"name": "x", "layer": ")" + longName + "\"}", true,
         "the layer \"" + longName.substr(0, 40) +
             "\"... is not a layer number from 0 to 31 in Prefabs/Deep.prefab.json"},
        {"layer given as a deep list", "Prefabs/Deep.prefab.json",
         R"({"name": "x", "layer": )" + NestedArrays(200) + "}", true,
         "the layer an array is not a layer number from 0 to 31 in Prefabs/Deep.prefab.json"},
        {"scene root one level too deep", "Deep.scene.json",
         R"({"roots": [{"name": "kept"}, )" + NestedObjects(Resources::kMaxObjectDepth + 1) + "]}", true,
         "bad object tree in " + dir_.str() +
             "/Deep.scene.json: the object tree is nested deeper than 64 levels"},
        {"scene nested far too deep", "Deep.scene.json", R"({"roots": )" + NestedArrays(100000) + "}", false,
         "bad scene file " + dir_.str() + "/Deep.scene.json: nested deeper than 256 levels"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A new World per row is needed: the prefab rows reuse one path, and a template cached by
        // an earlier row would hide the new text.
        World world;
        LogCapture capture;
        const bool scene = row.file.ends_with(".scene.json");
        dir_.Write(scene ? row.file : "Resources/" + row.file, row.text);
        const size_t before = world.ObjectCount();
        if (scene) {
            EXPECT_EQ(SceneManager::LoadSceneFile(dir_.str() + "/" + row.file), row.built);
            // Only the sound root is built; nothing of the refused one stays behind.
            EXPECT_EQ(world.roots().size(), row.built ? 1u : 0u);
        } else {
            GameObject* tmpl = Resources::Load("Prefabs/Deep");
            EXPECT_EQ(tmpl != nullptr, row.built);
            if (!row.built)
                EXPECT_EQ(world.ObjectCount(), before) << "the part built before the fault is gone";
        }
        EXPECT_EQ(capture.Errors(),
                  row.error.empty() ? std::vector<std::string>{} : std::vector<std::string>{row.error});
    }
}

TEST(JsonValueTest, LimitedParseRefusesDeepNestingAndKeepsTheLibrarysReasons) {
    struct Row {
        std::string text;
        bool parsed;
        std::string error;
    };
    // 129 nested objects are 258 levels, just past the limit of 256, so braces and brackets count
    // together. The last row shows that an ordinary syntax error keeps the library's own message.
    const Row rows[] = {
        {NestedArrays(engine::kMaxJsonDepth), true, ""},
        {NestedArrays(engine::kMaxJsonDepth + 1), false, "nested deeper than 256 levels"},
        {NestedObjects(engine::kMaxJsonDepth / 2 + 1), false, "nested deeper than 256 levels"},
        {"[1, 2", false, "[json.exception.parse_error.101]"},
    };
    for (const Row& row : rows) {
        // A starting value other than null shows that a refused parse resets the output.
        nlohmann::json out = 5;
        std::string error;
        EXPECT_EQ(engine::ParseJsonLimited(row.text, out, error), row.parsed) << row.text.substr(0, 8);
        EXPECT_EQ(error.rfind(row.error, 0), 0u) << error;
        if (!row.parsed) EXPECT_TRUE(out.is_null());
    }
}
