/*
 * Decides which window events the game gets to see, and builds one ImGui frame per Paint from the
 * painter's GUI calls and the F3 panel. Paint stores whether the mouse is over the panel, the
 * painter does the same for its controls, and ProcessEvent answers from both, so its hover answer
 * is as old as the last Paint. Paint reads the letterboxing from the renderer, so the logical size
 * must still be set when it starts; RenderDrawData clears it for ImGui's own drawing and then
 * restores it.
 */
#include "frontend/sdl/ImGuiOverlay.h"

#include <algorithm>
#include <string>

#include <imgui.h>
#include <imgui_impl_sdl.h>
#include <imgui_impl_sdlrenderer.h>

#include "engine/Overlay.h"
#include "engine/World.h"
#include "frontend/sdl/ImGuiPainter.h"
#include "frontend/sdl/SdlFrontend.h"

namespace frontend {

ImGuiOverlay::ImGuiOverlay(SDL_Window* window, SDL_Renderer* renderer)
    : window_(window), renderer_(renderer) {
    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    ImGui::GetIO().IniFilename = nullptr;                               // nothing written beside the game
    ImGui::GetIO().ConfigFlags |= ImGuiConfigFlags_NoMouseCursorChange; // the game's cursor
    ImGui::StyleColorsDark();
    // The SDL2 platform backend needs a window. Without one only the renderer backend runs, and
    // Paint fills in the display size and time step itself.
    if (window_) ImGui_ImplSDL2_InitForSDLRenderer(window_);
    ImGui_ImplSDLRenderer_Init(renderer_);
    painter_ = std::make_unique<ImGuiPainter>();
}

ImGuiOverlay::~ImGuiOverlay() {
    painter_.reset();
    // The backends keep their state in the ImGui context, so they shut down before it is
    // destroyed.
    ImGui_ImplSDLRenderer_Shutdown();
    if (window_) ImGui_ImplSDL2_Shutdown();
    ImGui::DestroyContext();
}

bool ImGuiOverlay::ProcessEvent(const SDL_Event& e) {
    if (!window_) return false;
    // Key repeats are left out so that holding F3 switches the panel once instead of flickering
    // it.
    if (e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_F3 && !e.key.repeat) {
        visible_ = !visible_;
        if (engine::World::HasCurrent()) engine::Overlay::Current().ShowDiagnostics(visible_);
        return true;
    }
    ImGui_ImplSDL2_ProcessEvent(&e);
    // The pointer is the overlay's over the panel or one of the painted GUI controls,
    // and for the rest of a press that began there.
    const bool over = (visible_ && panelHovered_) || painter_->wantsMouse();
    switch (e.type) {
    case SDL_MOUSEBUTTONDOWN:
        if (e.button.button == SDL_BUTTON_LEFT) pressTaken_ = over;
        return over;
    case SDL_MOUSEBUTTONUP: {
        // Read before the flag is cleared: a drag that began on the panel and ends outside it
        // still has its release kept from the game, which never saw the press.
        bool taken = pressTaken_ || over;
        if (e.button.button == SDL_BUTTON_LEFT) pressTaken_ = false;
        return taken;
    }
    case SDL_MOUSEMOTION:
        // Plain hovering still reaches the game; motion is held back only during a left press that
        // the overlay took.
        return pressTaken_;
    case SDL_MOUSEWHEEL:
        return over;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
    case SDL_TEXTINPUT:
        return visible_ && ImGui::GetIO().WantCaptureKeyboard;
    default:
        return false;
    }
}

void ImGuiOverlay::Paint(const FrameStats& stats, const std::function<DrawStats()>& drawStats,
                         int textsRasterised) {
    double now = SDL_GetTicks64() / 1000.0;
    // Zero means nothing was painted yet, so the first call has no interval to record. The timing
    // stands before the early return below, which keeps the history filling while the panel is
    // hidden.
    if (lastPaint_ > 0) {
        frameMs_[frameAt_] = static_cast<float>((now - lastPaint_) * 1000);
        frameAt_ = (frameAt_ + 1) % 120;
    }
    lastPaint_ = now;
    const bool gui = painter_->HasCalls();
    if (!visible_ && !gui) {
        panelHovered_ = false;
        return;
    }

    // Where the letterboxed logical screen lies, before the logical size is set aside.
    SDL_Rect viewport;
    // SDL reports the viewport divided by the render scale, so x and y are multiplied by it again
    // below. A logical 800x600 in a 2000x1200 output has scale 2 and bars of 200 pixels:
    // viewport.x is 100, and 100 * 2 gives the 200.
    SDL_RenderGetViewport(renderer_, &viewport);
    float sx = 1, sy = 1;
    SDL_RenderGetScale(renderer_, &sx, &sy);
    int ow = 0, oh = 0;
    SDL_GetRendererOutputSize(renderer_, &ow, &oh);

    // This may rebuild the font atlas and its texture, which must happen before NewFrame, since
    // ImGui locks the atlas during a frame.
    painter_->PrepareFonts();
    ImGuiIO& io = ImGui::GetIO();
    ImGui_ImplSDLRenderer_NewFrame();
    if (window_) {
        ImGui_ImplSDL2_NewFrame();
    } else {
        io.DisplaySize = ImVec2(static_cast<float>(ow), static_cast<float>(oh));
        io.DisplayFramebufferScale = ImVec2(1, 1);
        io.DeltaTime = 1.0f / 60.0f;
    }
    ImGui::NewFrame();
    // Output pixels to ImGui units (window points).
    const float fx = io.DisplayFramebufferScale.x > 0 ? io.DisplayFramebufferScale.x : 1;
    const float fy = io.DisplayFramebufferScale.y > 0 ? io.DisplayFramebufferScale.y : 1;
    // With the 800x600 example on a display of two pixels per point, fx is 2: the painter gets
    // scale 2 / 2 = 1 and a horizontal offset of 200 / 2 = 100 points.
    painter_->Paint(sx / fx, static_cast<float>(viewport.x) * sx / fx,
                    static_cast<float>(viewport.y) * sy / fy);
    panelHovered_ = false;
    // Only the GUI calls are shown, but the frame begun above must still be ended and drawn.
    if (!visible_) {
        ImGui::Render();
        RenderDrawData();
        return;
    }
    ImGui::SetNextWindowPos(ImVec2(8, 8), ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowBgAlpha(0.8f);
    // Begin returns false while the panel is collapsed. The contents are skipped then, yet End is
    // due either way.
    if (ImGui::Begin("Frame (F3)", nullptr, ImGuiWindowFlags_AlwaysAutoResize)) {
        panelHovered_ = ImGui::IsWindowHovered(ImGuiHoveredFlags_RootAndChildWindows);
        float sum = 0;
        int n = 0;
        // Slots not filled yet hold 0 and are left out, so the mean is right from the start: 16,
        // 17 and 18 ms give 17 ms, about 58.8 fps.
        for (float ms : frameMs_)
            if (ms > 0) sum += ms, ++n;
        float mean = n ? sum / n : 0;
        ImGui::Text("%.1f fps, %.2f ms a frame", mean > 0 ? 1000 / mean : 0, mean);
        ImGui::Text("drawing %.2f ms (showing %.2f ms)", stats.lastDraw * 1000, stats.lastPresent * 1000);
        const DrawStats cost = drawStats();
        ImGui::Text("%d draw calls, %d triangles, %d texture switches", cost.drawCalls, cost.triangles,
                    cost.textureSwitches);
        ImGui::Text("%.2f M pixels filled, overdraw %.2f", cost.pixelsFilled / 1e6, cost.overdraw);
        ImGui::Text("%d texts rasterised", textsRasterised);
        // frameAt_ is the next slot to overwrite and so the oldest one; as the plot's offset it
        // makes the curve run from oldest to newest.
        ImGui::PlotLines("##frames", frameMs_, 120, frameAt_, nullptr, 0, 50, ImVec2(240, 40));
        if (engine::World::HasCurrent())
            if (auto* overlay = engine::World::Current().FindService<engine::Overlay>()) {
                ImGui::Separator();
                ImGui::Text("overlay items: %zu", overlay->items().size());
                // Copies: a pressed button may close its item and change the list.
                std::vector<std::pair<int, std::string>> presses;
                for (const auto& item : overlay->items()) {
                    ImGui::BulletText("%s #%d %s", item.kind.c_str(), item.id, item.title.c_str());
                    for (const auto& b : item.buttons) {
                        ImGui::SameLine();
                        // ImGui hides what follows "##" but counts it in the widget's identity.
                        // Item 7 with button "ok" labelled "Close" gives "Close##7ok", so equal
                        // labels on two items stay separate buttons.
                        std::string label =
                            (b.label.empty() ? b.id : b.label) + "##" + std::to_string(item.id) + b.id;
                        if (ImGui::SmallButton(label.c_str())) presses.emplace_back(item.id, b.id);
                    }
                }
                for (const auto& [id, button] : presses)
                    overlay->PressButton(id, button);
            }
    }
    ImGui::End();
    ImGui::Render();
    RenderDrawData();
}

void ImGuiOverlay::RenderDrawData() {
    // ImGui draws in window pixels: the logical letterboxing is set aside meanwhile.
    int lw = 0, lh = 0;
    SDL_RenderGetLogicalSize(renderer_, &lw, &lh);
    SDL_RenderSetLogicalSize(renderer_, 0, 0);
    SDL_RenderSetScale(renderer_, 1, 1);
    SDL_RenderSetViewport(renderer_, nullptr);
    SDL_RenderSetClipRect(renderer_, nullptr);
    ImGui_ImplSDLRenderer_RenderDrawData(ImGui::GetDrawData());
    // SDL works out the viewport and scale again from the logical size, so those two need no
    // saving.
    SDL_RenderSetLogicalSize(renderer_, lw, lh);
}

} // namespace frontend
