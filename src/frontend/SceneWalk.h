#pragma once
// Walks the current world's scene graph into a draw list, in the order a frame paints
// it. Reads the scene only; the game never calls it. The textures come from the front
// end that will submit the list (DrawSources), so the same walk serves every renderer.
//
// Order of one frame:
//   1. the battlefield through every scene camera (cameras that no canvas uses), by
//      camera depth: backdrop sprites that are not billboarded (laid in their object's
//      x-z plane), then mesh renderers (the board cells), then billboarded sprites and
//      particles, each group from far to near;
//   2. the canvases by sorting order (ties in hierarchy order), each subtree in sibling
//      order: images (simple, nine-slice, filled), texts, canvas-group alpha, rect
//      masks, the tutorial mask's hole;
//   3. the engine's overlay items (advertisements, the sign-in dialog) on top;
//   4. with drawGui, the overlay's immediate-mode GUI calls of its last paint (labels,
//      toggles, scroll views), for a front end with no GUI layer of its own.
// A sprite renderer under an Animator draws the frame "<State>_<k>" of the atlas
// "Atlas/Units/<sprite>" when that atlas exists (and its image is ready), else its
// static sprite.

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/Math.h"
#include "frontend/DrawList.h"

namespace engine {
class Camera;
class Canvas;
class Component;
class GameObject;
class Image;
class Sprite;
class SpriteRenderer;
class Text;
class World;
} // namespace engine

namespace frontend {

/// The textures a walk draws with, as the submitting renderer holds them. Every call
/// answers at once: with the image, or with one still being prepared (pending).
class DrawSources {
public:
    struct Texture {
        TextureId id = 0;
        int width = 1, height = 1;
        /// The checkered stand-in for an image that would not load.
        bool placeholder = false;
        /// Still on its way (a renderer that prepares images while the game runs): a
        /// texture that shows nothing for now.
        bool pending = false;
    };
    virtual ~DrawSources() = default;
    /// The image at the resource path (relative to the resources root); the
    /// placeholder, with one error line, when it cannot be had.
    virtual Texture Image(const std::string& resourcePath) = 0;
    /// Plain white, for untextured shapes tinted by vertex colour.
    virtual Texture White() = 0;
    virtual Texture Placeholder() = 0;
    /// The soft round dot of particles (ParticleDotPixels).
    virtual Texture ParticleDot() = 0;
    /// The text rendered white at the pixel size; wrapWidth 0 keeps one line per line
    /// break; halign 0 left, 1 centre, 2 right; with an outline (pixels) the glyphs'
    /// outline only, outline pixels larger on every side. Id 0 when nothing to draw.
    /// The texture stays valid until the frame's list has been submitted.
    virtual Texture Label(const std::string& text, int pixelSize, bool bold, int wrapWidth, int halign,
                          int outline = 0) = 0;
    /// The size the label would take, without keeping a texture; false when unknown.
    virtual bool MeasureLabel(const std::string& text, int pixelSize, bool bold, int wrapWidth, int& w,
                              int& h) = 0;
};

class SceneWalk {
public:
    explicit SceneWalk(DrawSources& sources);
    ~SceneWalk();

    /// Replaces the list's contents with the whole frame as the scene stands.
    void Build(DrawList& out);

    /// Draws the overlay's GUI calls too (the SDL front end paints them with its own layer).
    bool drawGui = false;

private:
    struct SceneItem;

    // -- shapes ----------------------------------------------------------------------------
    void Emit(TextureId texture, const DrawPoint* v, const int* indices, int indexCount, engine::Color color);
    void SetClip(const ClipRect* clip);
    /// A quad from four screen corners (bottom-left, top-left, top-right, bottom-right).
    void Quad(TextureId texture, const engine::Vector2 corners[4], float u0, float v0, float u1, float v1,
              engine::Color color);
    /// A quad given by world corners and their texture coordinates, seen through the
    /// camera: clipped to the near plane.
    void WorldQuad(engine::Camera& camera, TextureId texture, const engine::Vector3 corners[4],
                   const engine::Vector2 uv[4], engine::Color color);

    // -- scene ---------------------------------------------------------------------------
    void Collect(engine::GameObject* go);
    /// The first camera's flat sprites and meshes become the list's backdrop.
    void DrawCamera(engine::Camera& camera, bool first);
    void DrawSprite(engine::Camera& camera, const SceneItem& item);
    void DrawMesh(engine::Camera& camera, const SceneItem& item);
    void DrawParticles(engine::Camera& camera, const SceneItem& item);
    /// The animation frame that stands in for the sprite, or the sprite itself.
    std::shared_ptr<engine::Sprite> AnimatedSprite(engine::SpriteRenderer& renderer);

    // -- UI ------------------------------------------------------------------------------
    void DrawCanvas(engine::Canvas& canvas);
    void DrawUI(engine::GameObject* go, engine::Canvas& canvas, float alpha, ClipRect clip, bool root);
    void DrawImage(engine::Image& image, engine::Canvas& canvas, float alpha);
    void DrawHole(engine::Image& image, engine::Canvas& canvas, const engine::Vector2 corners[4],
                  engine::Color color);
    void DrawText(engine::Text& text, engine::Canvas& canvas, float alpha);
    void DrawOverlay();
    void DrawGuiCalls();
    /// What stands in for a missing image: a see-through fill of the tint, a magenta
    /// frame and cross, so the gap is plain without hiding what lies under it.
    void Placeholder(const engine::Vector2 corners[4], engine::Color fill, float alpha);
    /// The sprite's region as texture coordinates (top-left origin) and its texture.
    TextureId SpriteTexture(const engine::Sprite* sprite, float& u0, float& v0, float& u1, float& v1);

    DrawSources& sources_;
    DrawList* list_ = nullptr; // the list being built
    int screenHeight_ = 0;

    std::vector<SceneItem> items_;
    std::vector<engine::Canvas*> canvases_;

    // Unit sprite names without a motion atlas; cleared when the world changes.
    const engine::World* atlasWorld_ = nullptr;
    std::set<std::string> motionMissing_;
    std::map<std::string, int> motionFrames_; // "<sprite>/<State>" -> frame count
};

} // namespace frontend
