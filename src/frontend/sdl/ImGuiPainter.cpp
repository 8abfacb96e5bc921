#include "frontend/sdl/ImGuiPainter.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <type_traits>

// ImVec2 arithmetic, from the library itself.
#define IMGUI_DEFINE_MATH_OPERATORS
#include <backends/imgui_impl_sdl.h>
#include <backends/imgui_impl_sdlrenderer.h>
#include <imgui.h>
#include <imgui_internal.h>

#include "engine/Application.h"
#include "engine/Debug.h"
#include "engine/Overlay.h"
#include "engine/World.h"

#ifndef DRAGONS_FONT_DIR
#define DRAGONS_FONT_DIR "/usr/share/fonts/opentype/noto"
#endif

namespace frontend {

namespace {

static_assert(std::is_same_v<ImWchar, unsigned short>, "the glyph ranges are kept as ImWchar");

/// The font is rasterised this large and scaled down to each control's size, so the
/// letterboxed window still gets sharp text.
constexpr float kRasterSize = 32;
/// Size of texts whose style leaves it open, in logical pixels: the log lines, readable
/// on a phone held upright.
constexpr float kDefaultSize = 36;
/// The simplified Chinese face of the collection, the one the game's texts use.
constexpr int kFaceIndex = 2;
/// Behind the log view, so its coloured lines read over any scene.
constexpr ImU32 kScrollBackground = IM_COL32(235, 235, 235, 200);

ImU32 ToImColor(const engine::Color& c) {
    auto byte = [](float v) { return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); };
    return IM_COL32(byte(c.r), byte(c.g), byte(c.b), byte(c.a));
}

float SizeOf(const engine::GUICall& call) {
    return call.style.fontSize > 0 ? static_cast<float>(call.style.fontSize) : kDefaultSize;
}

/// Decodes UTF-8, calling f with every code point of the basic plane; bad bytes are skipped.
template <class F>
void ForEachCodePoint(const std::string& text, F&& f) {
    const char* p = text.data();
    const char* end = p + text.size();
    while (p < end) {
        unsigned c = 0;
        int used = ImTextCharFromUtf8(&c, p, end);
        if (used <= 0) break;
        p += used;
        if (c > 0 && c <= 0xFFFF) f(c);
    }
}

} // namespace

bool ImGuiPainter::HasCalls() const {
    if (!engine::World::HasCurrent()) return false;
    auto* overlay = engine::World::Current().FindService<engine::Overlay>();
    return overlay && !overlay->guiCalls().empty();
}

bool ImGuiPainter::LearnGlyphs() {
    if (!engine::World::HasCurrent()) return false;
    auto* overlay = engine::World::Current().FindService<engine::Overlay>();
    if (!overlay) return false;
    size_t before = glyphs_.size();
    for (const auto& call : overlay->guiCalls())
        ForEachCodePoint(call.text, [this](unsigned c) { glyphs_.insert(c); });
    return glyphs_.size() != before;
}

void ImGuiPainter::PrepareFonts() {
    if (!built_) {
        // Latin-1 and the CJK and full-width punctuation to begin with; other characters
        // join when a text shows them.
        for (unsigned c = 0x20; c <= 0xFF; ++c)
            glyphs_.insert(c);
        for (unsigned c = 0x3000; c <= 0x303F; ++c)
            glyphs_.insert(c);
        for (unsigned c = 0xFF00; c <= 0xFFEF; ++c)
            glyphs_.insert(c);
    }
    if (!LearnGlyphs() && built_) return;
    built_ = true;
    ImGuiIO& io = ImGui::GetIO();
    // Ranges are pairs of first and last code point, ending with 0.
    ranges_.clear();
    for (auto it = glyphs_.begin(); it != glyphs_.end();) {
        unsigned first = *it, last = *it;
        while (++it != glyphs_.end() && *it == last + 1)
            last = *it;
        ranges_.push_back(static_cast<ImWchar>(first));
        ranges_.push_back(static_cast<ImWchar>(last));
    }
    ranges_.push_back(0);
    ImGui_ImplSDLRenderer_DestroyFontsTexture();
    io.Fonts->Clear();
    io.Fonts->AddFontDefault();
    ImFontConfig config;
    config.FontNo = kFaceIndex;
    config.OversampleH = 1;
    config.OversampleV = 1;
    font_ = io.Fonts->AddFontFromFileTTF(DRAGONS_FONT_DIR "/NotoSansCJK-Regular.ttc", kRasterSize, &config,
                                         ranges_.data());
    if (!font_) {
        engine::Debug::LogWarning(
            "the overlay font is missing; painting with Dear ImGui's own: " DRAGONS_FONT_DIR
            "/NotoSansCJK-Regular.ttc");
        ImFontConfig fallback;
        fallback.SizePixels = kRasterSize;
        font_ = io.Fonts->AddFontDefault(&fallback);
    }
    ImGui_ImplSDLRenderer_CreateFontsTexture();
}

// -- painting ----------------------------------------------------------------------------------

void ImGuiPainter::Paint(float scale, float offsetX, float offsetY) {
    wantsMouse_ = false;
    if (!engine::World::HasCurrent() || !font_) return;
    auto* overlay = engine::World::Current().FindService<engine::Overlay>();
    if (!overlay || overlay->guiCalls().empty()) return;
    const std::vector<engine::GUICall>& calls = overlay->guiCalls();
    const ImVec2 corner(offsetX, offsetY);

    // A see-through window over the logical screen holds what the layout places.
    ImGui::SetNextWindowPos(corner);
    ImGui::SetNextWindowSize(ImVec2(static_cast<float>(engine::Screen::width()) * scale,
                                    static_cast<float>(engine::Screen::height()) * scale));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0);
    ImGui::PushStyleVar(ImGuiStyleVar_ChildBorderSize, 0);
    ImGui::PushStyleVar(ImGuiStyleVar_ScrollbarSize, 28 * scale);
    ImGui::PushStyleColor(ImGuiCol_ChildBg, kScrollBackground);
    ImGui::PushFont(font_);
    ImGui::Begin("##overlay", nullptr,
                 ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoBackground |
                     ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoBringToFrontOnFocus |
                     ImGuiWindowFlags_NoFocusOnAppearing | ImGuiWindowFlags_NoNav |
                     ImGuiWindowFlags_NoScrollWithMouse);
    // Scroll views open now: the record index of their start and the layout cursor to
    // restore after a view placed by rectangle.
    struct Open {
        int index;
        bool placed;
        ImVec2 cursor;
    };
    std::vector<Open> open;
    bool wantsMouse = false;
    // Controls placed by rectangle sit in the coordinates of the view that holds them.
    auto origin = [] { return ImGui::GetWindowPos() - ImVec2(ImGui::GetScrollX(), ImGui::GetScrollY()); };
    for (int i = 0; i < static_cast<int>(calls.size()); ++i) {
        const engine::GUICall& call = calls[i];
        const float size = SizeOf(call) * scale;
        switch (call.type) {
        case engine::GUICallType::Label:
            if (call.layout) {
                ImGui::SetWindowFontScale(size / kRasterSize);
                ImGui::PushStyleColor(ImGuiCol_Text, ToImColor(call.TextColor()));
                ImGui::PushTextWrapPos(0);
                ImGui::TextUnformatted(call.text.c_str(), call.text.c_str() + call.text.size());
                ImGui::PopTextWrapPos();
                ImGui::PopStyleColor();
                ImGui::SetWindowFontScale(1);
            } else {
                // In front of every view, as the frame rate over the open log.
                ImVec2 at = origin() + ImVec2(call.rect.x * scale, call.rect.y * scale);
                ImGui::GetForegroundDrawList()->AddText(font_, size, at, ToImColor(call.TextColor()),
                                                        call.text.c_str(),
                                                        call.text.c_str() + call.text.size());
            }
            break;
        case engine::GUICallType::Toggle: {
            ImVec2 at = origin() + ImVec2(call.rect.x * scale, call.rect.y * scale);
            ImVec2 area(std::max(1.0f, call.rect.width * scale), std::max(1.0f, call.rect.height * scale));
            // A window of its own, kept in front, so a scroll view opened after it (the
            // log view under the log toggle) never hides it from the mouse.
            char id[32];
            std::snprintf(id, sizeof id, "##toggle%d", i);
            ImGui::SetNextWindowPos(at);
            ImGui::SetNextWindowSize(area);
            ImGui::Begin(id, nullptr,
                         ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoBackground |
                             ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoFocusOnAppearing |
                             ImGuiWindowFlags_NoNav);
            ImGui::BringWindowToDisplayFront(ImGui::GetCurrentWindow());
            // The whole rectangle answers, as the control's area on a phone.
            if (ImGui::InvisibleButton("toggle", area)) overlay->ClickGUIControl(i);
            bool hovered = ImGui::IsItemHovered();
            if (hovered || ImGui::IsItemActive()) wantsMouse = true;
            ImGui::End();
            ImDrawList* draw = ImGui::GetForegroundDrawList();
            ImU32 colour = ToImColor(call.TextColor());
            float box = size;
            draw->AddRect(at, at + ImVec2(box, box), colour, 0, 0, hovered ? 3.0f : 2.0f);
            if (call.value)
                draw->AddRectFilled(at + ImVec2(box * 0.25f, box * 0.25f),
                                    at + ImVec2(box * 0.75f, box * 0.75f), colour);
            draw->AddText(font_, size, at + ImVec2(box * 1.3f, 0), colour, call.text.c_str(),
                          call.text.c_str() + call.text.size());
            break;
        }
        case engine::GUICallType::BeginScrollView: {
            Open view{i, !call.layout, ImGui::GetCursorScreenPos()};
            if (view.placed)
                ImGui::SetCursorScreenPos(origin() + ImVec2(call.rect.x * scale, call.rect.y * scale));
            // The game's own position wins when it changed; otherwise ImGui's scrolling stands.
            auto known = scrolls_.find(i);
            if (known == scrolls_.end() || known->second != call.scroll)
                ImGui::SetNextWindowScroll(ImVec2(call.scroll.x * scale, call.scroll.y * scale));
            ImGui::PushID(i);
            const ImGuiID id = ImGui::GetID("scroll");
            ImGui::PopID();
            ImGui::BeginChild(id, ImVec2(std::max(1.0f, call.rect.width), std::max(1.0f, call.rect.height)),
                              false, ImGuiWindowFlags_HorizontalScrollbar | ImGuiWindowFlags_NoNav);
            open.push_back(view);
            break;
        }
        case engine::GUICallType::EndScrollView: {
            if (open.empty()) break;
            Open view = open.back();
            open.pop_back();
            engine::Vector2 now(ImGui::GetScrollX() / scale, ImGui::GetScrollY() / scale);
            const engine::Vector2 shown = calls[view.index].scroll;
            if (std::fabs(now.x - shown.x) > 0.5f || std::fabs(now.y - shown.y) > 0.5f)
                overlay->ScrollGUI(view.index, now);
            scrolls_[view.index] = now;
            ImGui::EndChild();
            if (view.placed) ImGui::SetCursorScreenPos(view.cursor);
            break;
        }
        }
    }
    while (!open.empty()) {
        ImGui::EndChild();
        open.pop_back();
    }
    // Scroll bars count too (the toggles are checked in their own windows).
    wantsMouse = wantsMouse || ImGui::IsAnyItemHovered() || ImGui::IsAnyItemActive();
    ImGui::End();
    ImGui::PopFont();
    ImGui::PopStyleColor();
    ImGui::PopStyleVar(4);
    wantsMouse_ = wantsMouse;
}

} // namespace frontend
