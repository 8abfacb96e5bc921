#include "frontend/sdl/ImGuiOverlay.h"

#include <algorithm>
#include <string>

#include <imgui.h>
#include <imgui_impl_sdl.h>
#include <imgui_impl_sdlrenderer.h>

#include "engine/Overlay.h"
#include "engine/World.h"
#include "frontend/sdl/SdlFrontend.h"

namespace frontend {

ImGuiOverlay::ImGuiOverlay(SDL_Window* window, SDL_Renderer* renderer) : window_(window), renderer_(renderer) {
    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    ImGui::GetIO().IniFilename = nullptr; // nothing written beside the game
    ImGui::StyleColorsDark();
    ImGui_ImplSDL2_InitForSDLRenderer(window_);
    ImGui_ImplSDLRenderer_Init(renderer_);
}

ImGuiOverlay::~ImGuiOverlay() {
    ImGui_ImplSDLRenderer_Shutdown();
    ImGui_ImplSDL2_Shutdown();
    ImGui::DestroyContext();
}

bool ImGuiOverlay::ProcessEvent(const SDL_Event& e) {
    if (e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_F3 && !e.key.repeat) {
        visible_ = !visible_;
        return true;
    }
    ImGui_ImplSDL2_ProcessEvent(&e);
    if (!visible_) return false;
    bool pointer = e.type == SDL_MOUSEMOTION || e.type == SDL_MOUSEBUTTONDOWN || e.type == SDL_MOUSEBUTTONUP ||
                   e.type == SDL_MOUSEWHEEL;
    bool keys = e.type == SDL_KEYDOWN || e.type == SDL_KEYUP || e.type == SDL_TEXTINPUT;
    return (pointer && ImGui::GetIO().WantCaptureMouse) || (keys && ImGui::GetIO().WantCaptureKeyboard);
}

void ImGuiOverlay::Paint(const FrameStats& stats, int quads, int textsRasterised) {
    double now = SDL_GetTicks64() / 1000.0;
    if (lastPaint_ > 0) {
        frameMs_[frameAt_] = static_cast<float>((now - lastPaint_) * 1000);
        frameAt_ = (frameAt_ + 1) % 120;
    }
    lastPaint_ = now;
    if (!visible_) return;

    ImGui_ImplSDLRenderer_NewFrame();
    ImGui_ImplSDL2_NewFrame();
    ImGui::NewFrame();
    ImGui::SetNextWindowPos(ImVec2(8, 8), ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowBgAlpha(0.8f);
    if (ImGui::Begin("Frame (F3)", nullptr, ImGuiWindowFlags_AlwaysAutoResize)) {
        float sum = 0;
        int n = 0;
        for (float ms : frameMs_)
            if (ms > 0) sum += ms, ++n;
        float mean = n ? sum / n : 0;
        ImGui::Text("%.1f fps, %.2f ms a frame", mean > 0 ? 1000 / mean : 0, mean);
        ImGui::Text("drawing %.2f ms (showing %.2f ms)", stats.lastDraw * 1000, stats.lastPresent * 1000);
        ImGui::Text("%d quads, %d texts rasterised", quads, textsRasterised);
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
                        std::string label = (b.label.empty() ? b.id : b.label) + "##" + std::to_string(item.id) + b.id;
                        if (ImGui::SmallButton(label.c_str())) presses.emplace_back(item.id, b.id);
                    }
                }
                for (const auto& [id, button] : presses) overlay->PressButton(id, button);
            }
    }
    ImGui::End();
    ImGui::Render();
    // ImGui draws in window pixels: the logical letterboxing is set aside meanwhile.
    int lw = 0, lh = 0;
    SDL_RenderGetLogicalSize(renderer_, &lw, &lh);
    SDL_RenderSetLogicalSize(renderer_, 0, 0);
    SDL_RenderSetScale(renderer_, 1, 1);
    SDL_RenderSetViewport(renderer_, nullptr);
    SDL_RenderSetClipRect(renderer_, nullptr);
    ImGui_ImplSDLRenderer_RenderDrawData(ImGui::GetDrawData());
    SDL_RenderSetLogicalSize(renderer_, lw, lh);
}

} // namespace frontend
