// The SDL submitter's kept backdrop against drawing every run: the same pixels, on a
// software renderer over a plain surface (no display), letterboxed like the window.

#include <cstring>
#include <vector>

#include <SDL.h>
#include <gtest/gtest.h>

#include "frontend/DrawList.h"
#include "frontend/sdl/SdlSubmitter.h"

using frontend::DrawList;
using frontend::DrawPoint;
using frontend::SdlDrawSources;
using frontend::TextureId;

namespace {

/// A software renderer over a 90x200 surface showing a 100x200 logical screen.
struct Target {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 90, 200, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
    SDL_Texture* art = nullptr;
    frontend::SdlSubmitter submitter{renderer, SDL_PIXELFORMAT_RGBA32, true};

    Target() {
        SDL_RenderSetLogicalSize(renderer, 100, 200);
        SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
        // A small picture with see-through texels, so blending shows in the result.
        std::vector<Uint32> px(16 * 16);
        for (int i = 0; i < 256; ++i)
            px[static_cast<size_t>(i)] = (i % 3 == 0) ? 0x80ff2040u : 0xff40c0ffu;
        SDL_Surface* s =
            SDL_CreateRGBSurfaceWithFormatFrom(px.data(), 16, 16, 32, 64, SDL_PIXELFORMAT_RGBA32);
        art = SDL_CreateTextureFromSurface(renderer, s);
        SDL_FreeSurface(s);
        SDL_SetTextureBlendMode(art, SDL_BLENDMODE_BLEND);
    }
    ~Target() {
        SDL_DestroyTexture(art);
        SDL_DestroyRenderer(renderer);
        SDL_FreeSurface(surface);
    }
    std::vector<std::uint8_t> Pixels(const DrawList& list) {
        submitter.Submit(list);
        const auto* p = static_cast<const std::uint8_t*>(surface->pixels);
        return {p, p + static_cast<size_t>(surface->pitch) * static_cast<size_t>(surface->h)};
    }
};

void AddRect(DrawList& list, TextureId texture, float x, float y, float w, float h, engine::Color color) {
    const DrawPoint q[4] = {
        {{x, y}, {0, 1}}, {{x, y + h}, {0, 0}}, {{x + w, y + h}, {1, 0}}, {{x + w, y}, {1, 1}}};
    const int idx[6] = {0, 1, 2, 0, 2, 3};
    list.AddTriangles(texture, q, idx, 6, color);
}

/// The ground and a prop, then (when asked) the backdrop's end, a bar and a unit.
void Frame(DrawList& list, TextureId art, float propX, bool markBackdrop) {
    list.Clear(100, 200);
    list.clearColor = {0.1f, 0.2f, 0.3f, 1};
    AddRect(list, art, -20, -20, 140, 240, {1, 1, 1, 1});
    AddRect(list, 0, propX, 50, 30, 20, {0.9f, 0.5f, 0.1f, 0.6f});
    if (markBackdrop) list.EndBackdrop();
    AddRect(list, art, 0, 180, 100, 20, {0.5f, 1, 1, 0.8f});
    AddRect(list, 0, 40, 100, 13, 17, {0.2f, 0.9f, 0.3f, 0.7f});
}

} // namespace

TEST(SdlSubmitterTest, KeptBackdropDrawsTheSamePixelsAndFollowsItsChanges) {
    Target kept, plain;
    ASSERT_TRUE(kept.renderer && plain.renderer);
    ASSERT_TRUE(kept.submitter.cachesBackdrop());
    const TextureId art = SdlDrawSources::FromSdl(kept.art), plainArt = SdlDrawSources::FromSdl(plain.art);
    DrawList list, reference;
    for (float propX : {10.0f, 10.0f, 55.5f}) {
        Frame(list, art, propX, true);
        Frame(reference, plainArt, propX, false);
        EXPECT_EQ(kept.Pixels(list), plain.Pixels(reference)) << "prop at " << propX;
    }
    // Drawn anew only when what it holds moved.
    EXPECT_EQ(kept.submitter.backdropRedraws(), 2);

    // Runs settled over the scene's picture: the same pixels again.
    DrawList::RunHistory history;
    history.settleFrames = 1;
    Frame(list, art, 55.5f, true);
    list.SettleIntoBackdrop(history, 3);
    ASSERT_GT(list.backdropCommands(), list.sceneCommands());
    EXPECT_EQ(kept.Pixels(list), plain.Pixels(reference));
}
