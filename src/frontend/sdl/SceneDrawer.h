#pragma once
// Draws the current world's scene graph into an SDL renderer whose logical size is the
// engine's screen. Reads the scene only; the game never calls it.
//
// Order of one frame:
//   1. the battlefield through every scene camera (cameras that no canvas uses), by
//      camera depth: backdrop sprites that are not billboarded (laid in their object's
//      x-z plane), then mesh renderers (the board cells), then billboarded sprites and
//      particles, each group from far to near;
//   2. the canvases by sorting order (ties in hierarchy order), each subtree in sibling
//      order: images (simple, nine-slice, filled), texts, canvas-group alpha, rect
//      masks, the tutorial mask's hole;
//   3. the engine's overlay items (advertisements, the sign-in dialog) on top.
// A sprite renderer under an Animator draws the frame "<State>_<k>" of the atlas
// "Atlas/Units/<sprite>" when that atlas exists, else its static sprite.

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <SDL.h>

#include "engine/Math.h"

namespace engine {
class Camera;
class Canvas;
class GameObject;
class Image;
class Sprite;
class SpriteAtlas;
class SpriteRenderer;
class Text;
class World;
} // namespace engine

namespace frontend {

class TextCache;
class TextureCache;

class SceneDrawer {
public:
    SceneDrawer(SDL_Renderer* renderer, TextureCache& textures, TextCache& texts);
    ~SceneDrawer();

    /// Draws the whole frame (without presenting it).
    void Draw();
    /// Quads and texts drawn by the last Draw (for tests and the frame statistics).
    int drawnQuads() const { return quads_; }

private:
    struct Vertex2 {
        engine::Vector2 p; // engine screen pixels, origin bottom-left
        engine::Vector2 uv;
    };
    struct SceneItem;

    // -- batching ------------------------------------------------------------------------
    void Emit(SDL_Texture* texture, const Vertex2* v, int count, const int* indices, int indexCount,
              engine::Color color);
    void Flush();
    void SetClip(const SDL_Rect* clip);
    /// A quad from four screen corners (bottom-left, top-left, top-right, bottom-right).
    void Quad(SDL_Texture* texture, const engine::Vector2 corners[4], float u0, float v0, float u1, float v1,
              engine::Color color);

    /// A quad given by world corners and their texture coordinates, seen through the
    /// camera: clipped to the near plane and to a band around the screen.
    void WorldQuad(engine::Camera& camera, SDL_Texture* texture, const engine::Vector3 corners[4],
                   const engine::Vector2 uv[4], engine::Color color);

    // -- scene ---------------------------------------------------------------------------
    void Collect(engine::GameObject* go);
    void DrawCamera(engine::Camera& camera);
    void DrawSprite(engine::Camera& camera, const SceneItem& item);
    void DrawMesh(engine::Camera& camera, const SceneItem& item);
    void DrawParticles(engine::Camera& camera, const SceneItem& item);
    /// The animation frame that stands in for the sprite, or the sprite itself.
    std::shared_ptr<engine::Sprite> AnimatedSprite(engine::SpriteRenderer& renderer);

    // -- UI ------------------------------------------------------------------------------
    void DrawCanvas(engine::Canvas& canvas);
    void DrawUI(engine::GameObject* go, engine::Canvas& canvas, float alpha, SDL_Rect clip, bool root);
    void DrawImage(engine::Image& image, engine::Canvas& canvas, float alpha);
    void DrawHole(engine::Image& image, engine::Canvas& canvas, const engine::Vector2 corners[4],
                  engine::Color color);
    void DrawText(engine::Text& text, engine::Canvas& canvas, float alpha);
    void DrawOverlay();
    /// What stands in for a missing image: a see-through fill of the tint, a magenta
    /// frame and cross, so the gap is plain without hiding what lies under it.
    void Placeholder(const engine::Vector2 corners[4], engine::Color fill, float alpha);
    /// The sprite's region as texture coordinates (top-left origin) and its texture.
    SDL_Texture* SpriteTexture(const engine::Sprite* sprite, float& u0, float& v0, float& u1, float& v1);

    SDL_Renderer* renderer_;
    TextureCache& textures_;
    TextCache& texts_;
    int screenHeight_ = 0;

    std::vector<SceneItem> items_;
    std::vector<engine::Canvas*> canvases_;

    // Batch in progress: one texture, one clip.
    SDL_Texture* batchTexture_ = nullptr;
    float texelU_ = 0, texelV_ = 0; // half a texel of the batch texture
    float maxArea_ = 1e30f;         // largest triangle (logical pixels) for the batch texture
    std::vector<SDL_Vertex> vertices_;
    std::vector<int> indices_;
    int quads_ = 0;

    // Unit sprite names without a motion atlas; cleared when the world changes.
    const engine::World* atlasWorld_ = nullptr;
    std::set<std::string> motionMissing_;
    std::map<std::string, int> motionFrames_; // "<sprite>/<State>" -> frame count
    SDL_Texture* dot_ = nullptr;              // soft round particle
};

} // namespace frontend
