// The SDL front end in a real window on a private virtual display: what it draws
// (checked by content, tolerant of font rasterising), pointer mapping, sound through
// SDL's file-writing audio driver, bad input and the program's headless fallback.

#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <unistd.h>

#include "app/FrontendSetup.h"
#include "app/GameSetup.h"
#include "battle/GameCtrl.h"
#include "battle/GameState.h"
#include "battle/Monster.h"
#include "battle/RegionCtrl.h"
#include "common/TempDir.h"
#include "core/CommonCtrl.h"
#include "engine/Animator.h"
#include "engine/Application.h"
#include "engine/ApplicationEvents.h"
#include "engine/AudioDecode.h"
#include "engine/AudioSource.h"
#include "engine/Browser.h"
#include "engine/Button.h"
#include "engine/Camera.h"
#include "engine/Canvas.h"
#include "engine/CanvasGroup.h"
#include "engine/Debug.h"
#include "engine/EventSystem.h"
#include "engine/GameObject.h"
#include "engine/Image.h"
#include "engine/Material.h"
#include "engine/MeshRenderer.h"
#include "engine/Overlay.h"
#include "engine/RectTransform.h"
#include "engine/Resources.h"
#include "engine/ScreenCapture.h"
#include "engine/ScrollRectLayout.h"
#include "engine/SpriteRenderer.h"
#include "engine/Text.h"
#include "engine/World.h"
#include "frontend/VirtualDisplay.h"
#include "frontend/sdl/ImGuiOverlay.h"
#include "frontend/sdl/SdlFrontend.h"
#include "frontend/sdl/TextCache.h"
#include "player/UserdataCtrl.h"
#include "sdk/SdkOptions.h"

using namespace engine;

namespace {

// Creates the folder on each call, so a caller can write into it straight away; -p makes a repeat
// call harmless. The single quotes keep a build path with spaces in one piece for the shell.
std::string ShotsDir() {
    std::string d = std::string(DRAGONS_BINARY_DIR) + "/frontend-shots";
    std::string cmd = "mkdir -p '" + d + "'";
    (void)std::system(cmd.c_str());
    return d;
}

/// The display and the audio file are set before any test opens SDL.
class DisplayEnvironment : public testing::Environment {
public:
    // googletest calls this before the first test's SetUp. The environment variables have to stand
    // before SDL opens its audio device, since SDL reads them at that moment.
    void SetUp() override {
        display = std::make_unique<testing_support::VirtualDisplay>();
        // The process id keeps two test programs running side by side from writing into the same
        // sound file.
        audioFile = ShotsDir() + "/audio-" + std::to_string(getpid()) + ".raw";
        // SDL's disk driver writes the mixed samples to the named file instead of to a sound card.
        // ButtonPressIsHeardThroughTheMixer reads that file back.
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", audioFile.c_str(), 1);
    }
    void TearDown() override {
        std::remove(audioFile.c_str());
        display.reset();
    }
    // Lives for the whole run. An empty name() means that no display came up, and each
    // FrontendTest then skips itself.
    std::unique_ptr<testing_support::VirtualDisplay> display;
    std::string audioFile;
};

// Registered while globals are initialised, so it is in place before the tests run. googletest
// takes ownership of the object; env only borrows it, and the cast is needed because the call
// returns the base type.
DisplayEnvironment* const env =
    static_cast<DisplayEnvironment*>(testing::AddGlobalTestEnvironment(new DisplayEnvironment));

// Channels are ints rather than bytes, so differences can go below zero and {-1, -1, -1} can stand
// for "no picture". Distance adds up the channel differences, from 0 to 765 for real colours: red
// against blue gives 255 + 0 + 255 = 510.
struct Pixel {
    int r, g, b;
    int Distance(const Pixel& o) const { return std::abs(r - o.r) + std::abs(g - o.g) + std::abs(b - o.b); }
};

/// A screenshot read back, with the engine's screen coordinates mapped onto it.
class Picture {
public:
    // Converts whatever format the PNG has to RGBA32, whose bytes lie in the order r, g, b, a on
    // every machine; At depends on that. If loading fails surface_ stays null (SDL_FreeSurface
    // accepts null), so callers check ok() before asking for a size or a pixel.
    explicit Picture(const std::string& path) {
        SDL_Surface* s = IMG_Load(path.c_str());
        if (s) surface_ = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
        SDL_FreeSurface(s);
    }
    ~Picture() { SDL_FreeSurface(surface_); }
    bool ok() const { return surface_ != nullptr; }
    int width() const { return surface_->w; }
    int height() const { return surface_->h; }
    // Points outside the picture read the nearest edge pixel, so sampling near a border needs no
    // checks by the caller. Rows are pitch bytes apart, which may be more than width times four.
    Pixel At(int x, int y) const {
        x = std::clamp(x, 0, surface_->w - 1);
        y = std::clamp(y, 0, surface_->h - 1);
        auto* p = static_cast<Uint8*>(surface_->pixels) + y * surface_->pitch + x * 4;
        return {p[0], p[1], p[2]};
    }
    /// The pixel under an engine screen point (origin bottom-left).
    Pixel AtScreen(Vector2 s) const { return At(ToX(s.x), ToY(s.y)); }
    // Scales by the picture's real size, so tests can use logical coordinates at any window size.
    // In a picture 540 pixels wide, x = 270 on the 1080 wide screen is column 135.
    int ToX(float x) const { return static_cast<int>(x / Screen::width() * surface_->w); }
    // Also turns the axis over: the engine counts y upwards, picture rows go down. With 1170 rows,
    // y = 585 gives (2340 - 585) / 2340 * 1170 = 877.5, cut to row 877.
    int ToY(float y) const {
        return static_cast<int>((Screen::height() - y) / Screen::height() * surface_->h);
    }

private:
    SDL_Surface* surface_ = nullptr;
};

// Rounds to the nearest step instead of cutting off: a channel of 0.5 is 127.5 and becomes 128.
Pixel ToPixel(Color c) {
    return {static_cast<int>(std::lround(c.r * 255)), static_cast<int>(std::lround(c.g * 255)),
            static_cast<int>(std::lround(c.b * 255))};
}

// Walks the current world depth first, parents before children. An inactive object hides its whole
// subtree, but components that are merely disabled are still returned, so a caller that cares has
// to test enabled itself.
std::vector<Component*> AllOf(const std::function<bool(Component*)>& pick) {
    std::vector<Component*> out;
    // Held in a std::function because the lambda calls itself by name, which a plain auto lambda
    // cannot do.
    std::function<void(GameObject*)> walk = [&](GameObject* go) {
        if (!go->activeSelf()) return;
        for (const auto& c : go->components())
            if (pick(c.get())) out.push_back(c.get());
        for (Transform* t : go->transform()->children())
            walk(t->gameObject());
    };
    for (GameObject* r : World::Current().roots())
        walk(r);
    return out;
}

// Gives each test its own world and its own data directory. The front end is opened by the test
// itself, through OpenWindow or OpenOffscreen, since some tests need a real window and others just
// a drawing surface.
class FrontendTest : public testing::Test {
protected:
    void SetUp() override {
        // A skip here keeps the test body from running, but TearDown still runs, with world and
        // frontend both null.
        if (env->display->name().empty()) GTEST_SKIP() << "no virtual display: " << env->display->error();
        world = std::make_unique<World>();
        Application::SetPersistentDataPath(dir.str());
        // The fixed numbers in the tests rest on this size: the middle of the screen is (540,
        // 1170).
        Screen::SetSize(1080, 2340);
    }
    // The front end goes first, while the world it draws still exists. Then the scene's objects
    // are unloaded, and only then is the world destroyed. The null check covers a skipped SetUp.
    void TearDown() override {
        frontend.reset();
        if (world) world->UnloadSceneObjects();
        world.reset();
    }
    /// An offscreen front end for drawing tests without the game; false (with the
    /// reason reported) when none can be made.
    bool OpenOffscreen() {
        // ADD_FAILURE records the reason but does not stop the test, so callers wrap this call in
        // ASSERT_TRUE and never go on with a null front end.
        std::string error;
        frontend::FrontendConfig config;
        config.offscreen = true;
        frontend = frontend::SdlFrontend::Open(config, error);
        if (!frontend) ADD_FAILURE() << error;
        return frontend != nullptr;
    }
    /// A camera looking down +z from z = -10 that shows ten world units top to bottom.
    Camera* OrthographicCamera() {
        // orthographicSize is half the visible height, so 5 shows y from -5 to 5. On the 2340 high
        // screen that is 234 pixels per unit, and about 4.6 units fit across the 1080 width.
        GameObject* camObj = GameObject::Create("Camera");
        camObj->transform()->SetPosition({0, 0, -10});
        auto* cam = camObj->AddComponent<Camera>();
        cam->orthographic = true;
        cam->orthographicSize = 5;
        cam->backgroundColor = {0, 0, 0, 1};
        return cam;
    }
    /// The game's start scene without advertisements in the way.
    void BootGame() {
        // Settings come first, then the game's installation, then the scene. The helper returns
        // void because the ASSERT macros can only be used in functions that do.
        std::string error;
        ASSERT_TRUE(sdk::ConfigureFromArgs({{"ads", "never"}}, true, error)) << error;
        InstallGame();
        ASSERT_TRUE(LoadStartScene());
    }
    /// Steps (without drawing) until the main game screen stands: its gold label is
    /// there once loading is over. Today's start scene may not get there by itself, so
    /// the screen's prefab is placed on the first layer in that case.
    void ReachMainScreen() {
        // Steps the world alone, which is quicker than drawing each frame. The limit of 3600 steps
        // ends the wait when the label does not appear, and the prefab branch below takes over.
        for (int i = 0; i < 3600 && !GameObject::Find("GoldText"); ++i)
            world->Step();
        if (!GameObject::Find("GoldText")) {
            GameObject* layer = GameObject::Find("Game/UIRoot/FirstLayer");
            ASSERT_NE(layer, nullptr);
            GameObject* prefab = Resources::Load("Panel/GamePanel");
            ASSERT_NE(prefab, nullptr);
            Object::Instantiate(prefab, layer->transform());
        }
        // Both ways of getting here end with these thirty frames, so a freshly placed panel has
        // had time to start up before a test looks at it.
        world->StepFrames(30);
    }
    void OpenWindow() {
        std::string error;
        frontend::FrontendConfig config;
        config.fpsCap = -1;
        frontend = frontend::SdlFrontend::Open(config, error);
        ASSERT_NE(frontend, nullptr) << error;
    }
    // The order matters: an event pushed before Frames(1) is taken in by PumpEvents, acted on by
    // Step and visible in what Present draws, all within the same frame.
    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            frontend->PumpEvents();
            world->Step();
            frontend->Present();
        }
    }
    // The capture shows the world as it stands at the call; tests change a text or switch off a
    // component and take the next shot with no frame between. A failed capture is reported without
    // stopping the test, so callers also check Picture::ok().
    std::string Shot(const std::string& name) {
        std::string path = ShotsDir() + "/" + name + ".png";
        std::string error;
        EXPECT_TRUE(ScreenCapture::Current().Capture(path, error)) << error;
        return path;
    }

    // Declared first and therefore destroyed last: the data directory is still there while the
    // world is unloaded and can write its save.
    testing_support::TempDir dir;
    std::unique_ptr<World> world;
    std::unique_ptr<frontend::SdlFrontend> frontend;
};

} // namespace

TEST_F(FrontendTest, WindowIsPortraitLetterboxedAndMapsThePointerToTheLogicalScreen) {
    OpenWindow();
    int w = 0, h = 0;
    SDL_GetWindowSize(frontend->window(), &w, &h);
    EXPECT_GT(h, w);
    // 13/6 is 2340/1080, about 2.167. The tolerance allows for window sizes being whole pixels.
    EXPECT_NEAR(static_cast<double>(h) / w, 13.0 / 6.0, 0.03);
    // A square window: bars left and right, the logical screen in the middle.
    SDL_SetWindowSize(frontend->window(), 800, 800);
    // The resize reaches the front end as an event, so frames have to run before the new mapping
    // is asked for.
    Frames(2);
    float sx = 0, sy = 0;
    // In an 800 by 800 window the logical screen fills the height and is 800 * 1080 / 2340, about
    // 369 pixels wide, leaving bars of about 215 on either side. The window's middle is thus the
    // screen's middle, while x = 5 lies in the left bar.
    ASSERT_TRUE(frontend->WindowToScreen(400, 400, sx, sy));
    // One window pixel is now 2340 / 800, about 2.9 logical units, so a tolerance of 4 allows an
    // error of about one pixel.
    EXPECT_NEAR(sx, 540, 4);
    EXPECT_NEAR(sy, 1170, 4);
    EXPECT_FALSE(frontend->WindowToScreen(5, 400, sx, sy)) << "the bar is outside the screen";

    int lx = 0, ly = 0; // window position of the logical point (270, 585 from the top)
    SDL_RenderLogicalToWindow(frontend->renderer(), 270, 585, &lx, &ly);
    // A hand-made event has to carry the window's id and window coordinates, like one from a real
    // mouse; the front end does the mapping that is under test.
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.windowID = SDL_GetWindowID(frontend->window());
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = SDL_PRESSED;
    e.button.x = lx;
    e.button.y = ly;
    SDL_PushEvent(&e);
    Frames(1);
    EXPECT_TRUE(EventSystem::Current().IsPrimaryButtonHeld());
    EXPECT_NEAR(EventSystem::Current().pointerPosition().x, 270, 4);
    // SDL counts from the top and the engine from the bottom, so 585 from the top is expected as
    // 2340 - 585 = 1755.
    EXPECT_NEAR(EventSystem::Current().pointerPosition().y, 2340 - 585, 4);
    e.type = SDL_MOUSEBUTTONUP;
    e.button.state = SDL_RELEASED;
    SDL_PushEvent(&e);
    Frames(1);
    EXPECT_FALSE(EventSystem::Current().IsPrimaryButtonHeld());
}

TEST_F(FrontendTest, OnlyARealWindowOpensWebPagesInTheDesktopBrowser) {
    {
        // The inner block destroys the offscreen window before the second one opens, so the mode
        // checked at the end comes from the windowed one alone.
        Options offscreen;
        offscreen.headless = true;
        offscreen.screenshot = dir.str() + "/x.png";
        auto window = GameWindow::Open(offscreen);
        ASSERT_NE(window, nullptr);
        EXPECT_FALSE(window->windowed());
        EXPECT_EQ(Browser::mode(), Browser::Mode::Headless);
    }
    Options windowed;
    auto window = GameWindow::Open(windowed);
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(window->windowed());
    EXPECT_EQ(Browser::mode(), Browser::Mode::Desktop);
}

TEST_F(FrontendTest, F3ShowsTheImGuiLayerWhichTakesThePointerOverItsWindow) {
    OpenWindow();
    if (!frontend->imgui()) GTEST_SKIP() << "built without Dear ImGui";
    Frames(2);
    // The baseline for the comparison below, taken before the key press.
    Picture hidden(Shot("imgui-hidden"));
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.windowID = SDL_GetWindowID(frontend->window());
    key.key.keysym.sym = SDLK_F3;
    SDL_PushEvent(&key);
    Frames(3);
    ASSERT_TRUE(frontend->imgui()->visible());
    Picture shown(Shot("imgui-shown"));
    ASSERT_TRUE(hidden.ok() && shown.ok());
    // Looks at the top left 160 by 80 pixels, 12800 in all, and asks for more than 500 to have
    // changed. Differences of 30 or less count as noise.
    int changed = 0;
    for (int y = 0; y < 80; ++y)
        for (int x = 0; x < 160; ++x)
            if (shown.At(x, y).Distance(hidden.At(x, y)) > 30) ++changed;
    EXPECT_GT(changed, 500) << "the frame window is painted in the top left corner";
    // A press over the ImGui window stays there; the game's pointer is not pressed.
    SDL_WarpMouseInWindow(frontend->window(), 30, 30);
    // Dear ImGui decides during its own frame whether it wants the mouse, from the position it
    // knows then. These frames let it notice the pointer over its window before the press arrives.
    Frames(2);
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.windowID = SDL_GetWindowID(frontend->window());
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = SDL_PRESSED;
    e.button.x = 30;
    e.button.y = 30;
    SDL_PushEvent(&e);
    Frames(1);
    EXPECT_FALSE(EventSystem::Current().IsPrimaryButtonHeld());
    // The same key event again: F3 is a toggle, so the second press hides the layer.
    SDL_PushEvent(&key);
    Frames(1);
    EXPECT_FALSE(frontend->imgui()->visible());
}

TEST_F(FrontendTest, ClosingTheWindowQuitsAndFocusAndMinimisingReachThePauseEvents) {
    BootGame();
    OpenWindow();
    ReachMainScreen();
    Frames(3);
    std::vector<std::string> seen;
    ApplicationEvents::Current().onPause.AddListener([&](bool p) { seen.push_back(p ? "pause" : "resume"); });
    ApplicationEvents::Current().onFocus.AddListener([&](bool f) { seen.push_back(f ? "focus" : "blur"); });
    Uint32 id = SDL_GetWindowID(frontend->window());
    // Each event is pumped by itself and no world step runs in between, so the list shows the
    // order in which the listeners were called and nothing from a frame's own work.
    for (Uint8 what : {SDL_WINDOWEVENT_FOCUS_LOST, SDL_WINDOWEVENT_MINIMIZED, SDL_WINDOWEVENT_RESTORED,
                       SDL_WINDOWEVENT_FOCUS_GAINED}) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.windowID = id;
        e.window.event = what;
        SDL_PushEvent(&e);
        frontend->PumpEvents();
    }
    // An exact comparison: losing the focus alone must not pause, minimising alone must not report
    // a blur, and no event may be reported twice.
    EXPECT_EQ(seen, (std::vector<std::string>{"blur", "pause", "resume", "focus"}));
    EXPECT_FALSE(Application::quitRequested());
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    frontend->PumpEvents();
    EXPECT_TRUE(Application::quitRequested());
    // The program's clean shutdown after the loop ends leaves the save in place.
    world->UnloadSceneObjects();
    // Looked at while the temporary directory still exists. The order inside the check matters as
    // well, because is_empty throws on a path that is not there.
    std::filesystem::path saves = std::filesystem::path(dir.str()) / "data";
    EXPECT_TRUE(std::filesystem::exists(saves) && !std::filesystem::is_empty(saves)) << "the save is written";
}

TEST_F(FrontendTest, LoadingScreenIsDrawnWithItsTexts) {
    BootGame();
    OpenWindow();
    Frames(20);
    Picture pic(Shot("loading"));
    ASSERT_TRUE(pic.ok());
    std::set<int> colours;
    for (int y = 0; y < pic.height(); y += 5)
        for (int x = 0; x < pic.width(); x += 5) {
            Pixel p = pic.At(x, y);
            // Packs a colour into a 12 bit key with 16 levels per channel, so slightly different
            // shades from smoothing mostly count once. For example (255, 128, 0) becomes 15, 8, 0
            // and the key 3968.
            colours.insert((p.r / 16) << 8 | (p.g / 16) << 4 | (p.b / 16));
        }
    EXPECT_GT(colours.size(), 4u) << "not blank";
}

TEST_F(FrontendTest, MainScreenDrawsTheBoardCellsWhereTheyProject) {
    BootGame();
    OpenWindow();
    ReachMainScreen();
    Frames(3);
    Picture pic(Shot("main"));
    ASSERT_TRUE(pic.ok());
    // Not blank: more than a couple of colours across the picture.
    std::set<int> colours;
    for (int y = 0; y < pic.height(); y += 7)
        for (int x = 0; x < pic.width(); x += 7) {
            Pixel p = pic.At(x, y);
            colours.insert((p.r / 16) << 8 | (p.g / 16) << 4 | (p.b / 16));
        }
    EXPECT_GT(colours.size(), 2u);

    Camera* cam = CommonCtrl::SceneCamera();
    ASSERT_NE(cam, nullptr);
    int checked = 0, matched = 0;
    for (Component* c : AllOf([](Component* c) { return dynamic_cast<MeshRenderer*>(c) != nullptr; })) {
        auto* mr = static_cast<MeshRenderer*>(c);
        // AllOf skips inactive objects but not disabled components, and a disabled renderer draws
        // nothing to compare with.
        if (!mr->enabled) continue;
        // The point projected is the middle of the face seen from above: half the height up for a
        // box, the object's own plane for other shapes.
        Vector3 top =
            mr->transform()->TransformPoint({0, mr->shape == MeshShape::Box ? mr->size.y / 2 : 0, 0});
        Vector3 s = cam->WorldToScreenPoint(top);
        // A z of zero or less lies behind the camera, where the projected x and y mean nothing.
        // Cells off the screen are left out too, since Picture::At would clamp them to an edge
        // pixel.
        if (s.z <= 0 || s.x < 0 || s.y < 0 || s.x >= Screen::width() || s.y >= Screen::height()) continue;
        ++checked;
        // A unit or the tutorial hand may stand on part of a cell: two points of five do.
        Pixel want = ToPixel(mr->DrawColor());
        // Offsets of 0.3 of the size sit 60% of the way from the middle to the edge, so the four
        // outer samples stay clear of the borders between cells.
        Vector3 h = mr->size * 0.3f;
        int hits = 0;
        for (Vector3 d : {Vector3{0, 0, 0}, Vector3{-h.x, 0, -h.z}, Vector3{h.x, 0, -h.z},
                          Vector3{-h.x, 0, h.z}, Vector3{h.x, 0, h.z}}) {
            Vector3 p = cam->WorldToScreenPoint(mr->transform()->TransformPoint(
                {d.x, mr->shape == MeshShape::Box ? mr->size.y / 2 : 0, d.z}));
            if (pic.AtScreen({p.x, p.y}).Distance(want) < 40) ++hits;
        }
        if (hits >= 2) ++matched;
    }
    // Without this the next check would pass on an empty board, as 0 >= 0.
    ASSERT_GT(checked, 0) << "no board cell in view";
    // At least 80%, in whole numbers: of 30 cells, 24 pass (240 >= 240) and 23 fail (230 < 240).
    EXPECT_GE(matched * 10, checked * 8) << matched << " of " << checked << " cells drawn in their colour";
}

TEST_F(FrontendTest, GoldTextIsDrawnInsideItsLabel) {
    BootGame();
    OpenWindow();
    ReachMainScreen();
    Frames(2);
    GameObject* gold = GameObject::Find("GoldText");
    ASSERT_NE(gold, nullptr);
    auto* text = gold->GetComponent<Text>();
    ASSERT_NE(text, nullptr);
    // No frame runs between the two shots, so animations and effects stand still and the label's
    // text is the one thing that changes. The demand for zero changed pixels outside the label
    // depends on this.
    text->SetText("8888");
    Picture with(Shot("gold"));
    text->SetText("");
    Picture without(Shot("gold-empty"));
    ASSERT_TRUE(with.ok() && without.ok());

    Vector3 wc[4];
    static_cast<RectTransform*>(gold->transform())->GetWorldCorners(wc);
    Canvas* canvas = text->canvas();
    ASSERT_NE(canvas, nullptr);
    // Of the four corners, 0 is the bottom left and 2 the top right.
    Vector2 lo = canvas->WorldToScreen(wc[0]), hi = canvas->WorldToScreen(wc[2]);
    // The larger screen y gives the smaller picture row, hence hi.y for y0 and lo.y for y1. Two
    // pixels of slack allow for smoothed edges and for coordinates cut to whole pixels.
    int x0 = with.ToX(lo.x) - 2, x1 = with.ToX(hi.x) + 2, y0 = with.ToY(hi.y) - 2, y1 = with.ToY(lo.y) + 2;
    int inside = 0, outside = 0;
    for (int y = 0; y < with.height(); ++y)
        for (int x = 0; x < with.width(); ++x) {
            if (with.At(x, y).Distance(without.At(x, y)) < 60) continue;
            (x >= x0 && x <= x1 && y >= y0 && y <= y1 ? inside : outside)++;
        }
    EXPECT_GT(inside, 20) << "the digits change the label's pixels";
    EXPECT_EQ(outside, 0) << "and nothing outside it";
}

namespace {
/// A UI part's rectangle in picture pixels: x0, y0, x1, y1 (y down).
std::array<int, 4> PictureRect(const Picture& pic, RectTransform* rect) {
    // Uses two opposite corners, so the result fits rectangles that are not rotated. The part must
    // sit under a Canvas, whose WorldToScreen does the projection.
    Vector3 wc[4];
    rect->GetWorldCorners(wc);
    Canvas* canvas = rect->gameObject()->GetComponentInParent<Canvas>();
    Vector2 lo = canvas->WorldToScreen(wc[0]), hi = canvas->WorldToScreen(wc[2]);
    return {pic.ToX(lo.x), pic.ToY(hi.y), pic.ToX(hi.x), pic.ToY(lo.y)};
}
/// The share of the rectangle's pixels that differ between two pictures.
double Changed(const Picture& a, const Picture& b, std::array<int, 4> r) {
    // Right and bottom edges are left out, so the rectangle {0, 0, 60, 60} has 3600 pixels. An
    // empty rectangle counts as fully changed, so that a "stayed the same" check cannot pass by
    // comparing nothing.
    int changed = 0, all = 0;
    for (int y = r[1]; y < r[3]; ++y)
        for (int x = r[0]; x < r[2]; ++x, ++all)
            if (a.At(x, y).Distance(b.At(x, y)) > 40) ++changed;
    return all ? static_cast<double>(changed) / all : 1.0;
}
} // namespace

// The level badge stands beside the unit's health bar on the HUD: a unit turned to face
// left is drawn mirrored, its badge is not; it stays clear of the bar of the unit in
// the row above; a dead unit's badge leaves the field.
TEST_F(FrontendTest, LevelBadgesAreNeverMirroredStayOffTheRowAboveAndGoWithTheUnit) {
    BootGame();
    OpenWindow();
    ReachMainScreen();
    auto& record = UserdataCtrl::Instance()->UserData;
    record.monsterArr[7] = 2; // right above the first dragon, on cell 12
    record.tutorialStep = 6;  // no hand sliding over the board between the pictures
    // Comes after the record is changed, so that the state change sees the extra unit and the
    // finished tutorial.
    GameCtrl::Instance()->OnHandleGameState(GameState::Ready);
    Frames(90);
    auto* region = RegionCtrl::Instance();
    std::shared_ptr<Monster> unit = region->platfromArr[12]->ItemMonster();
    std::shared_ptr<Monster> above = region->platfromArr[7]->ItemMonster();
    ASSERT_TRUE(unit && above && unit->monsterBlood() && above->monsterBlood());
    Image* badge = unit->monsterBlood()->badgeImage();
    ASSERT_TRUE(badge && badge->gameObject()->activeInHierarchy());
    auto* badgeRect = static_cast<RectTransform*>(badge->transform());

    Picture right(Shot("badge-right"));
    ASSERT_TRUE(right.ok());
    // Measured once and used for all later comparisons: the badge is expected to keep this very
    // place when the unit turns.
    std::array<int, 4> at = PictureRect(right, badgeRect);
    std::array<int, 4> bar = PictureRect(right, above->monsterBlood()->bloodTrans());
    // Two rectangles are apart when at least one of these holds: the badge starts below the bar,
    // ends above it, ends left of it or starts right of it. Rows grow downwards, so "below" is the
    // larger number.
    EXPECT_TRUE(at[1] >= bar[3] || at[3] <= bar[1] || at[2] <= bar[0] || at[0] >= bar[2])
        << "the badge covers the bar of the row above";

    unit->MonsterTrans()->SetForward({-1, 0, 0});
    // A single frame, so that little besides the turn can differ between the two pictures.
    Frames(1);
    Picture left(Shot("badge-left"));
    ASSERT_TRUE(left.ok());
    // A point 1.2 units above the unit's position. The 60 by 60 pixel square around it must change
    // by more than 5%, over 180 pixels, which proves the turn was drawn and gives the badge check
    // its meaning.
    Vector3 s = CommonCtrl::SceneCamera()->WorldToScreenPoint(unit->Pos() + Vector3{0, 1.2f, 0});
    int cx = left.ToX(s.x), cy = left.ToY(s.y);
    EXPECT_GT(Changed(right, left, {cx - 30, cy - 30, cx + 30, cy + 30}), 0.05) << "the unit itself turned";
    EXPECT_LT(Changed(right, left, at), 0.02) << "the badge did not";

    // Taken before the unit dies, since the plain badge pointer must not be used once its object
    // is gone. The handle turns false when the object is destroyed, and that is what is checked
    // after the two frames.
    Handle<GameObject> badgeObj = badge->gameObject();
    unit->BloodVaue = 0;
    unit->UpdateBlood();
    Frames(2);
    EXPECT_FALSE(badgeObj);
    Picture dead(Shot("badge-dead"));
    ASSERT_TRUE(dead.ok());
    EXPECT_GT(Changed(left, dead, at), 0.3) << "the badge's pixels are gone from the field";
}

TEST_F(FrontendTest, ButtonPressIsHeardThroughTheMixer) {
    BootGame();
    OpenWindow();
    Frames(3);
    // Silence everything the game plays by itself, so only the press can be heard.
    for (Component* c : AllOf([](Component* c) { return dynamic_cast<AudioSource*>(c) != nullptr; }))
        static_cast<AudioSource*>(c)->SetMute(true);
    GameObject* layer = GameObject::Find("Game/UIRoot/FirstLayer");
    ASSERT_NE(layer, nullptr);
    GameObject* go = GameObject::CreateUI("SoundButton");
    go->transform()->SetParent(layer->transform(), false);
    auto* rt = static_cast<RectTransform*>(go->transform());
    rt->SetSizeDelta({400, 400});
    rt->SetAnchoredPosition({0, 0});
    go->AddComponent<Image>();
    auto* button = go->AddComponent<Button>();
    // Created after the muting loop above, so it is the one source the loop cannot have silenced.
    auto* source = go->AddComponent<AudioSource>();
    auto clip = AudioDecode::LoadClip("Audio/btn");
    ASSERT_NE(clip, nullptr);
    bool clicked = false;
    button->onClick().AddListener([&] {
        clicked = true;
        source->PlayOneShot(clip);
    });
    Frames(2);
    // The sound device runs on real time, not on world steps. The pause lets sound from before the
    // press reach the file, so it falls before the start mark.
    SDL_Delay(300);
    Frames(1);
    // Opened at the end, so tellg gives the file's size so far: the byte offset that divides
    // "before the press" from "after it".
    std::ifstream before(env->audioFile, std::ios::binary | std::ios::ate);
    auto start = static_cast<long>(before.tellg());

    Vector2 centre = layer->GetComponent<Canvas>()->WorldToScreen(rt->position());
    int wx = 0, wy = 0;
    // SDL's logical y goes down, so the screen point is turned over first. The result is a window
    // position, as a real mouse would report it.
    SDL_RenderLogicalToWindow(frontend->renderer(), centre.x, Screen::height() - centre.y, &wx, &wy);
    // Press and release each get a frame of their own, as with a real click, so the button sees
    // the pointer held before it is let go.
    for (Uint32 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
        SDL_Event e{};
        e.type = type;
        e.button.windowID = SDL_GetWindowID(frontend->window());
        e.button.button = SDL_BUTTON_LEFT;
        e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.button.x = wx;
        e.button.y = wy;
        SDL_PushEvent(&e);
        Frames(1);
    }
    EXPECT_TRUE(clicked);
    // About 600 ms of real time with frames still running, so the clip can play out into the file.
    for (int i = 0; i < 12; ++i) {
        SDL_Delay(50);
        Frames(1);
    }
    frontend.reset(); // closes the device, so the file holds everything played

    std::ifstream in(env->audioFile, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GT(static_cast<long>(bytes.size()), start);
    // Finds the highest peak among 16 bit samples, low byte first: bytes 0x34 0x12 are 0x1234 =
    // 4660. The casts to uint8_t stop a negative char from spoiling the upper half, and widening
    // to int keeps abs correct for -32768. The range has to start on an even offset, or the halves
    // of neighbouring samples are mixed; an odd byte at the end is ignored.
    auto loudest = [&](long from, long to) {
        int peak = 0;
        for (long i = from; i + 1 < to; i += 2) {
            int16_t v = static_cast<int16_t>(static_cast<uint8_t>(bytes[i]) |
                                             (static_cast<uint8_t>(bytes[i + 1]) << 8));
            peak = std::max(peak, std::abs(static_cast<int>(v)));
        }
        return peak;
    };
    // Full scale is 32767, so 50 is close to silence and 500 is about 1.5%, low enough for a quiet
    // clip.
    EXPECT_LT(loudest(0, start), 50) << "muted before the press";
    EXPECT_GT(loudest(start, static_cast<long>(bytes.size())), 500) << "heard after it";
}

TEST_F(FrontendTest, MissingImageAndFontGiveOneErrorLineAndAVisiblePlaceholder) {
    ASSERT_TRUE(OpenOffscreen());
    GameObject* canvasObj = GameObject::CreateUI("Canvas");
    canvasObj->AddComponent<Canvas>();
    GameObject* go = GameObject::CreateUI("Missing");
    go->transform()->SetParent(canvasObj->transform(), false);
    static_cast<RectTransform*>(go->transform())->SetSizeDelta({600, 600});
    auto* image = go->AddComponent<Image>();
    image->SetSprite(Sprite::Create("nope", "Atlas/NoSuchAtlas.png", {0, 0, 64, 64}));
    // Has to exist before the first draw, since the error is logged when the image is first
    // needed.
    LogCapture log;
    world->StepFrames(2);
    Picture pic(Shot("missing"));
    // A second drawing of the same scene. The count of one error below shows that a failed load is
    // remembered and not reported each time.
    Shot("missing-again");
    ASSERT_TRUE(pic.ok());
    ASSERT_EQ(log.Errors().size(), 1u);
    EXPECT_NE(log.Errors()[0].find("Atlas/NoSuchAtlas.png"), std::string::npos) << log.Errors()[0];
    // The placeholder: a magenta frame and cross over a see-through magenta fill.
    int frame = 0;
    for (int y = 0; y < pic.height(); ++y)
        for (int x = 0; x < pic.width(); ++x)
            if (pic.At(x, y).Distance({255, 0, 255}) < 30) ++frame;
    EXPECT_GT(frame, 600) << "the frame shows where the image is";
    // The fill: the sprite's placeholder tint (white here), see-through over the background.
    Pixel inside = pic.At(pic.width() / 2 + 40, pic.height() / 2), background = pic.At(2, 2);
    // The sample 40 pixels right of the middle lies between the arms of the cross, which run along
    // the diagonals, so it meets the fill and not the lines. The pixel at (2, 2) is outside the
    // 600 by 600 image.
    EXPECT_GT(inside.Distance(background), 60);

    frontend::TextCache texts(frontend->renderer(), "/no/such/fonts");
    // Two different texts at two sizes, so the second cannot be answered from the first one's
    // entry. Both give a null texture, yet the missing font adds just one error line, the second
    // in the log.
    EXPECT_EQ(texts.Get("abc", 20, false, 0, 0).texture, nullptr);
    EXPECT_EQ(texts.Get("abcd", 30, false, 0, 0).texture, nullptr);
    ASSERT_EQ(log.Errors().size(), 2u);
    EXPECT_NE(log.Errors()[1].find("/no/such/fonts/NotoSansCJK-Regular.ttc"), std::string::npos)
        << log.Errors()[1];
}

TEST_F(FrontendTest, TiltedScreenSizedImageFromTheLargestAtlasDrawsOffscreen) {
    // A triangle that covers half the screen and samples far into a big texture is what
    // the software rasteriser's 32-bit sums cannot take whole (the battle ground seen
    // through the scene camera is one); the drawer hands it over in pieces.
    ASSERT_TRUE(OpenOffscreen());
    GameObject* root = GameObject::CreateUI("Canvas");
    root->AddComponent<Canvas>();
    GameObject* go = GameObject::CreateUI("Backdrop");
    go->transform()->SetParent(root->transform(), false);
    auto* rt = static_cast<RectTransform*>(go->transform());
    // Larger than the screen, so the tilted edges stay out of view: turned by 8 degrees, the
    // screen's corners reach about 698 across and 1234 up from the middle, within the image's 750
    // and 1500.
    rt->SetSizeDelta({1500, 3000});
    rt->SetLocalEulerAngles({0, 0, 8});
    auto* image = go->AddComponent<Image>();
    image->SetSprite(Sprite::Create("all", "Atlas/Backdrops.png", {0, 0, 2052, 2954}));
    world->StepFrames(2);
    Picture pic(Shot("tilted-backdrop"));
    ASSERT_TRUE(pic.ok());
    // Middle and corner both lie on the image, so a difference shows that the atlas's own content
    // was drawn and not one flat colour.
    EXPECT_GT(pic.At(pic.width() / 2, pic.height() / 2).Distance(pic.At(0, 0)), 0)
        << "the atlas covers the middle of the screen";
}

TEST_F(FrontendTest, FillsMasksGroupAlphaAndTheTutorialHoleCoverWhatTheySay) {
    ASSERT_TRUE(OpenOffscreen());
    GameObject* root = GameObject::CreateUI("Canvas");
    root->AddComponent<Canvas>(); // overlay: one canvas unit is one screen pixel
    // Positions count from the middle of the parent. The order of the calls matters too: later
    // siblings are painted over earlier ones, which is how the dim layer made further down covers
    // all the fills.
    auto place = [&](const char* name, Transform* parent, Vector2 at, Vector2 size, Color color) {
        GameObject* go = GameObject::CreateUI(name);
        go->transform()->SetParent(parent, false);
        auto* rt = static_cast<RectTransform*>(go->transform());
        rt->SetAnchoredPosition(at);
        rt->SetSizeDelta(size);
        auto* image = go->AddComponent<Image>();
        image->SetColor(color);
        return image;
    };
    const Color red{1, 0, 0, 1};
    // Centres, from the middle of the 1080x2340 screen.
    const Vector2 radial{-270, 700}, horizontal{270, 700}, vertical{-270, 0}, masked{270, 0},
        faded{-270, -700};
    Image* r = place("Radial", root->transform(), radial, {400, 400}, red);
    r->type = Image::Type::Filled;
    r->fillMethod = Image::FillMethod::Radial360;
    r->fillOrigin = 2; // from the top, clockwise: a quarter is the upper right
    r->SetFillAmount(0.25f);
    Image* h = place("Horizontal", root->transform(), horizontal, {400, 400}, red);
    h->type = Image::Type::Filled;
    h->fillMethod = Image::FillMethod::Horizontal;
    // Half of 400 covers x from -200 to 0 around the centre, so the samples at -100 and 100 fall
    // on either side of the edge.
    h->SetFillAmount(0.5f);
    Image* v = place("Vertical", root->transform(), vertical, {400, 400}, red);
    v->type = Image::Type::Filled;
    v->fillMethod = Image::FillMethod::Vertical;
    // 30% of 400 is 120, so the fill reaches from -200 up to -80. The sample at -150 is red and
    // the one at 50 is not.
    v->SetFillAmount(0.3f);
    // The mask is transparent and 200 wide, its child red and 600 wide. A sample 200 off the
    // centre on both axes is inside the child but outside the mask, so red there would mean that
    // clipping failed.
    Image* mask = place("Mask", root->transform(), masked, {200, 200}, {0, 0, 0, 0});
    mask->gameObject()->AddComponent<RectMask2D>();
    place("Big", mask->transform(), {0, 0}, {600, 600}, red);
    // The group's own image is transparent as well, so red at this place could only come from the
    // child, which the group's alpha of 0 has to hide.
    Image* group = place("Group", root->transform(), faded, {400, 400}, {0, 0, 0, 0});
    group->gameObject()->AddComponent<CanvasGroup>()->SetAlpha(0);
    place("Hidden", group->transform(), {0, 0}, {400, 400}, red);
    // The tutorial mask: full screen, a hole of radius 150 around (270, -700).
    Image* dim = place("Guide", root->transform(), {0, 0}, {1080, 2340}, {0, 0, 0, 0.5f});
    auto hole = std::make_shared<Material>("UI/HoleCircle");
    hole->SetVector("_Center", {270, -700, 0, 0});
    hole->SetFloat("_Slider", 150);
    dim->SetMaterial(hole);
    // A label with an outline, below the fills: white glyphs ringed in green.
    GameObject* labelObj = GameObject::CreateUI("Label");
    labelObj->transform()->SetParent(root->transform(), false);
    static_cast<RectTransform*>(labelObj->transform())->SetAnchoredPosition({0, -1000});
    static_cast<RectTransform*>(labelObj->transform())->SetSizeDelta({800, 200});
    auto* label = labelObj->AddComponent<Text>();
    label->SetText("88");
    label->fontSize = 120;
    label->alignment = TextAnchor::MiddleCenter;
    label->outlineWidth = 6;
    label->outlineColor = {0, 1, 0, 1};
    world->StepFrames(2);
    Picture pic(Shot("fills"));
    ASSERT_TRUE(pic.ok());

    // Turns an offset from a shape's centre into a screen point. For the radial fill, (100, 100)
    // gives (540 - 270 + 100, 1170 + 700 + 100) = (370, 1970).
    auto at = [&](Vector2 centre, float dx, float dy) {
        return pic.AtScreen({540 + centre.x + dx, 1170 + centre.y + dy});
    };
    Pixel bg = pic.At(1, 1); // dimmed background
    struct Case {
        const char* what;
        Vector2 centre;
        float dx, dy;
        bool red;
    };
    // Each fill has at least one sample that must be covered and one that must not, so neither a
    // missing shape nor a completely filled one can pass.
    const Case cases[] = {
        {"radial, upper right", radial, 100, 100, true},
        {"radial, upper left", radial, -100, 100, false},
        {"radial, lower right", radial, 100, -100, false},
        {"horizontal, left half", horizontal, -100, 0, true},
        {"horizontal, right half", horizontal, 100, 0, false},
        {"vertical, bottom", vertical, 0, -150, true},
        {"vertical, above 30%", vertical, 0, 50, false},
        {"mask, inside", masked, 50, 50, true},
        {"mask, outside", masked, 200, 200, false},
        {"group alpha 0", faded, 0, 0, false},
    };
    for (const auto& c : cases) {
        Pixel p = at(c.centre, c.dx, c.dy);
        // Red under the dim layer is about half red; uncovered places look like the background.
        if (c.red)
            EXPECT_TRUE(p.r > 100 && p.g < 40 && p.b < 40)
                << c.what << ": " << p.r << "," << p.g << "," << p.b;
        else
            EXPECT_LT(p.Distance(bg), 30) << c.what << ": " << p.r << "," << p.g << "," << p.b;
    }
    int green = 0, white = 0;
    // The label's rectangle: screen y from 270 down to 70 and x from 140 to 940. The loop starts
    // from the larger y because that is the upper row in the picture.
    for (int y = pic.ToY(-1000 + 1170 + 100); y < pic.ToY(-1000 + 1170 - 100); ++y)
        for (int x = pic.ToX(140); x < pic.ToX(940); ++x) {
            Pixel p = pic.At(x, y);
            // The limits are well below full brightness, so thin smoothed edges still count, while
            // the cap on the other two channels keeps white and grey pixels out.
            if (p.g > 60 && p.r < 40 && p.b < 40) ++green;
            if (p.r > 90 && p.g > 90 && p.b > 90) ++white;
        }
    EXPECT_GT(white, 100) << "the glyphs";
    EXPECT_GT(green, 100) << "their outline";
    // The hole shows the background undimmed; beside it the dim layer darkens it.
    const Vector2 holeAt{270, -700};
    // 250 above the centre is outside the radius of 150, and no visible shape stands there. The
    // distance to black serves as brightness, so the hole must be lighter by more than 15.
    Pixel inHole = at(holeAt, 0, 0), beside = at(holeAt, 0, 250);
    EXPECT_GT(inHole.Distance({0, 0, 0}), beside.Distance({0, 0, 0}) + 15)
        << inHole.r << "," << inHole.g << "," << inHole.b << " vs " << beside.r << "," << beside.g << ","
        << beside.b;
}

TEST_F(FrontendTest, ATilingSpriteRepeatsAtItsTileSizeInsteadOfStretching) {
    // An image red on its left half and blue on its right, laid twice across the sprite.
    std::string old = Application::resourcesPath();
    // The resources path is global and outlasts this test's world, so the old value is put back at
    // the end for the tests that load the game's real files.
    Application::SetResourcesPath(dir.str());
    SDL_Surface* sheet = SDL_CreateRGBSurfaceWithFormat(0, 16, 8, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_Rect left{0, 0, 8, 8}, right{8, 0, 8, 8};
    SDL_FillRect(sheet, &left, SDL_MapRGBA(sheet->format, 255, 0, 0, 255));
    SDL_FillRect(sheet, &right, SDL_MapRGBA(sheet->format, 0, 0, 255, 255));
    ASSERT_EQ(IMG_SavePNG(sheet, (dir.str() + "/tile.png").c_str()), 0);
    SDL_FreeSurface(sheet);
    ASSERT_TRUE(OpenOffscreen());
    OrthographicCamera();
    GameObject* ground = GameObject::Create("Ground");
    auto* sr = ground->AddComponent<SpriteRenderer>();
    sr->sprite = Sprite::Create("tile", "tile.png", {0, 0, 16, 8});
    sr->billboard = false;
    // Four units wide fits in view, as the camera shows about 4.6 across, so all four quarters can
    // be sampled.
    sr->size = {4, 2};
    const float unit = 2340.0f / 10; // screen pixels per world unit
    // Samples along the middle row: world x = -1.5 is 540 - 1.5 * 234 = column 189 of the logical
    // screen.
    auto at = [&](Picture& pic, float x) { return pic.AtScreen({540 + x * unit, 1170}); };
    world->StepFrames(1);
    Picture stretched(Shot("ground-stretched"));
    ASSERT_TRUE(stretched.ok());
    // Without a tile size the image spans x from -2 to 2 once: red left of zero, blue right of it.
    EXPECT_LT(at(stretched, -0.5f).Distance({255, 0, 0}), 60);
    EXPECT_LT(at(stretched, 0.5f).Distance({0, 0, 255}), 60);
    // Two units per copy puts one from -2 to 0 and the next from 0 to 2. The colours then run red,
    // blue, red, blue in steps of one unit, so -0.5 turns from red to blue and 0.5 from blue to
    // red.
    sr->tileSize = {2, 2};
    world->StepFrames(1);
    Picture tiled(Shot("ground-tiled"));
    ASSERT_TRUE(tiled.ok());
    EXPECT_LT(at(tiled, -1.5f).Distance({255, 0, 0}), 60);
    EXPECT_LT(at(tiled, -0.5f).Distance({0, 0, 255}), 60);
    EXPECT_LT(at(tiled, 0.5f).Distance({255, 0, 0}), 60) << "the second copy starts again on the left half";
    EXPECT_LT(at(tiled, 1.5f).Distance({0, 0, 255}), 60);
    Application::SetResourcesPath(old);
}

TEST_F(FrontendTest, AnimatedUnitsDrawTheirStatesFrameFromTheMotionAtlas) {
    // A unit sprite "unit_x" whose motion atlas has four Idle frames: red, green, blue, yellow.
    std::string old = Application::resourcesPath();
    Application::SetResourcesPath(dir.str());
    SDL_Surface* sheet = SDL_CreateRGBSurfaceWithFormat(0, 64, 16, 32, SDL_PIXELFORMAT_RGBA32);
    const Uint8 colours[4][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 0}};
    for (int k = 0; k < 4; ++k) {
        SDL_Rect r{k * 16, 0, 16, 16};
        SDL_FillRect(sheet, &r, SDL_MapRGBA(sheet->format, colours[k][0], colours[k][1], colours[k][2], 255));
    }
    // Saving a PNG does not create missing folders, so they are made first.
    std::filesystem::create_directories(dir.str() + "/Atlas/Units");
    ASSERT_EQ(IMG_SavePNG(sheet, (dir.str() + "/Atlas/Units/unit_x.png").c_str()), 0);
    SDL_FreeSurface(sheet);
    std::string frames;
    // Builds one JSON entry for each 16 pixel square, Idle_0 to Idle_3, with a comma before all
    // but the first.
    for (int k = 0; k < 4; ++k)
        frames += std::string(k ? "," : "") + R"({"name": "Idle_)" + std::to_string(k) + R"(", "rect": [)" +
                  std::to_string(k * 16) + ", 0, 16, 16]}";
    // Shares the sprite's name, unit_x, which ties the motion frames to the sprite. At 4 pixels
    // per unit a 16 pixel frame is 4 units wide, the same as the renderer's size.
    dir.Write("Atlas/Units/unit_x.asset.json",
              R"({"texture": "Atlas/Units/unit_x.png", "pixelsPerUnit": 4, "sprites": [)" + frames + "]}");
    dir.Write("Animators/Unit.asset.json",
              R"({"layers": [{"name": "Base Layer", "defaultState": "Idle",
                  "states": [{"name": "Idle", "length": 1, "loop": true}]}]})");

    ASSERT_TRUE(OpenOffscreen());
    OrthographicCamera();
    GameObject* unit = GameObject::Create("Unit");
    auto* animator = unit->AddComponent<Animator>();
    animator->controllerPath = "Animators/Unit";
    // The animator is on the parent and the renderer on its child, so the test also covers finding
    // the animator further up the tree.
    GameObject* body = GameObject::Create("Body");
    body->transform()->SetParent(unit->transform(), false);
    auto* sr = body->AddComponent<SpriteRenderer>();
    // This picture does not exist on purpose: a right colour in the middle can only have come from
    // the motion atlas.
    sr->sprite = Sprite::Create("unit_x", "Atlas/NoStaticPicture.png", {0, 0, 16, 16});
    sr->size = {4, 4};

    // For a picture that cannot be read it returns a colour no pixel can have. Its distance to
    // pure green is 1 + 256 + 1 = 258, so the colour checks on the second and third frames fail
    // instead of passing by chance.
    auto centre = [&](const std::string& name) {
        Picture pic(Shot(name));
        return pic.ok() ? pic.At(pic.width() / 2, pic.height() / 2) : Pixel{-1, -1, -1};
    };
    // With four frames in a loop of length 1, the index is the normalized time times four, cut
    // down: 0.33 gives 1.33 and frame 1, green. After the next twenty steps 0.67 gives 2.67 and
    // frame 2, blue.
    world->StepFrames(20); // normalized time about 0.33: the second frame
    Pixel second = centre("motion-second");
    EXPECT_LT(second.Distance({0, 255, 0}), 40) << second.r << "," << second.g << "," << second.b;
    world->StepFrames(20); // about 0.67: the third
    Pixel third = centre("motion-third");
    EXPECT_LT(third.Distance({0, 0, 255}), 40) << third.r << "," << third.g << "," << third.b;
    // Without an animator the static sprite is drawn (here its image is missing: the placeholder).
    animator->SetEnabled(false);
    // The last motion frame was blue, so a colour far from blue shows that the disabled animator
    // no longer picks the picture.
    Pixel still = centre("motion-static");
    EXPECT_GT(still.Distance({0, 0, 255}), 100);
    Application::SetResourcesPath(old);
}

namespace {

/// Runs the program with the arguments; its output (both streams) and exit code.
int RunProgram(const std::string& args, std::string& output) {
    // The display variables are removed for the child alone; the test process keeps its virtual
    // display. The arguments go to the shell as they are, so callers put quotes around paths.
    std::string cmd = std::string("env -u DISPLAY -u WAYLAND_DISPLAY SDL_AUDIODRIVER=dummy '") +
                      DRAGONS_PROGRAM + "' " + args + " 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return -1;
    char buf[4096];
    size_t n;
    // Reads until the child closes its output and only then calls pclose, so a child with much to
    // say is not stuck on a full pipe.
    while ((n = fread(buf, 1, sizeof buf, p)) > 0)
        output.append(buf, n);
    int status = pclose(p);
    // A child ended by a signal has no exit code. -1 stands for that and for a failed start, and
    // cannot be mistaken for a real code from 0 to 255.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Moves on by one character after each hit, so overlapping matches count: "aa" is found twice in
// "aaa". The text searched for must not be empty.
size_t Count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

} // namespace

TEST(FrontendProgramTest, WithoutADisplayRunsHeadlessAndSaysSoOnce) {
    // A plain TEST without the fixture: the program runs as its own process, and all it needs from
    // here is a data directory that is removed afterwards.
    testing_support::TempDir dir;
    std::string out;
    EXPECT_EQ(RunProgram("--frames 5 --data-dir '" + dir.str() + "'", out), 0) << out;
    EXPECT_EQ(Count(out, "no window could open"), 1u) << out;
    EXPECT_NE(out.find("running headless"), std::string::npos);
}

TEST(FrontendProgramTest, HeadlessScreenshotWritesAPictureOfTheLastFrame) {
    testing_support::TempDir dir;
    std::string png = dir.str() + "/shot.png";
    std::string out;
    EXPECT_EQ(
        RunProgram("--headless --frames 20 --screenshot '" + png + "' --data-dir '" + dir.str() + "'", out),
        0)
        << out;
    Picture pic(png);
    ASSERT_TRUE(pic.ok()) << out;
    EXPECT_GT(pic.height(), pic.width());
    // Collected apart from the first run's output, so the path looked for below can only come from
    // the failing run.
    std::string bad;
    EXPECT_EQ(
        RunProgram("--headless --frames 2 --screenshot /no/such/dir/x.png --data-dir '" + dir.str() + "'",
                   bad),
        1);
    EXPECT_NE(bad.find("/no/such/dir/x.png"), std::string::npos) << bad;
}

// The frame-time figure for the issue notes (not a check; run it by name with
// --gtest_also_run_disabled_tests, with SDL_RENDER_DRIVER=software): the main game
// screen over a full board of units and enemies with their effects.
TEST_F(FrontendTest, DISABLED_MainScreenFrameTimes) {
    BootGame();
    OpenWindow();
    ReachMainScreen();
    // The first level's battle: the board's starting units against its line-up.
    GameCtrl::Instance()->OnHandleGameState(GameState::Start);
    ASSERT_EQ(GameCtrl::Instance()->GameStating(), GameState::Runing);
    // Frames that run before timing starts, so that loading on first use does not count towards
    // the figures.
    Frames(10);
    Shot("battle-load");
    std::vector<double> total, draw, present;
    for (int i = 0; i < 300; ++i) {
        auto t0 = std::chrono::steady_clock::now();
        frontend->PumpEvents();
        world->Step();
        frontend->Present();
        // Recorded before the check that may leave the loop, so there is at least one sample and
        // the median below never reads from an empty list.
        total.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
        draw.push_back(frontend->stats().lastDraw);
        present.push_back(frontend->stats().lastPresent);
        if (GameCtrl::Instance()->GameStating() != GameState::Runing)
            break; // only frames of the battle count
    }
    // Takes a copy, because sorting the original would break the pairing of total and draw by
    // index. With an even count it returns the upper of the two middle values.
    auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    // The share is the sum of drawing time over the sum of frame time, so long frames weigh more
    // than in an average of single shares.
    double drawn = 0, all = 0;
    for (size_t i = 0; i < total.size(); ++i)
        drawn += draw[i], all += total[i];
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(frontend->renderer(), &info);
    int w = 0, h = 0;
    SDL_GetWindowSize(frontend->window(), &w, &h);
    std::printf("%zu battle frames; ", total.size());
    std::printf(
        "renderer %s, window %dx%d: median frame %.2f ms (drawing median %.2f ms, of it presenting %.2f ms), "
        "drawing share %.0f%%\n",
        info.name, w, h, median(total) * 1000, median(draw) * 1000, median(present) * 1000,
        100 * drawn / all);
}

// Playable with the mouse: a windowed run starts signed out; the sign-in button and
// the sign-in dialog's guest button, clicked through the window, reach the main screen.
TEST_F(FrontendTest, SigningInWithTheMouseReachesTheMainScreen) {
    std::string error;
    // Signed out, as a windowed run starts (said outright: the settings outlive worlds).
    ASSERT_TRUE(sdk::ConfigureFromArgs({{"ads", "never"}, {"account", "none"}}, /*headless=*/false, error))
        << error;
    InstallGame();
    ASSERT_TRUE(LoadStartScene());
    OpenWindow();
    // Takes an engine screen point, turns it over for SDL and maps it into the window, then sends
    // press and release in separate frames.
    auto click = [&](Vector2 screen) {
        int wx = 0, wy = 0;
        SDL_RenderLogicalToWindow(frontend->renderer(), screen.x, Screen::height() - screen.y, &wx, &wy);
        for (Uint32 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
            SDL_Event e{};
            e.type = type;
            e.button.windowID = SDL_GetWindowID(frontend->window());
            e.button.button = SDL_BUTTON_LEFT;
            e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
            e.button.x = wx;
            e.button.y = wy;
            SDL_PushEvent(&e);
            Frames(1);
        }
    };
    world->StepFrames(400); // loading, until the sign-in button takes presses
    GameObject* login = nullptr;
    // Steps until the label turns up or 1200 steps are over. The search goes by the shown text,
    // and if several labels match in one step, the last one found is kept.
    for (int i = 0; i < 1200 && !login; ++i) {
        world->Step();
        for (Component* c : AllOf([](Component* c) {
                 auto* t = dynamic_cast<Text*>(c);
                 return t && t->text() == "登录";
             }))
            login = c->gameObject(); // the label in the middle of its button
    }
    ASSERT_NE(login, nullptr) << "the sign-in button";
    Frames(2);
    // Pressing the label's middle also presses the button around it. The canvas that holds the
    // label does the projection to the screen.
    click(login->GetComponentInParent<Canvas>()->WorldToScreen(login->transform()->position()));
    Frames(10);
    const OverlayItem* dialog = Overlay::Current().FindKind("signIn");
    ASSERT_NE(dialog, nullptr);
    ASSERT_FALSE(dialog->buttons.empty());
    Shot("sign-in");
    // The dialog belongs to the overlay and may be gone after this click, so its pointer is not
    // used again; the last check looks it up afresh.
    click(dialog->buttons.front().rect.center());
    for (int i = 0; i < 1200 && !GameObject::Find("GoldText"); ++i)
        world->Step();
    // The label is the same sign of the main screen that ReachMainScreen waits for, but here no
    // prefab is placed, so the sign-in itself has to lead there.
    EXPECT_NE(GameObject::Find("GoldText"), nullptr);
    EXPECT_EQ(Overlay::Current().FindKind("signIn"), nullptr);
}
