/*
 * Turns the current world into one frame of painted triangles in a DrawList. Build gathers the
 * renderers and canvases of the active objects, draws the scene once per scene camera, then the
 * canvases in sorting order, the overlay and the recorded GUI calls. There is no depth test, so
 * what is emitted later covers what came before, and the sorting decides what hides what. World
 * geometry is cut at the near plane and projected here, while UI is laid out directly in screen
 * pixels. The shape helpers write through list_, which Build sets first, and textures come from
 * sources_ by id.
 */
#include "frontend/SceneWalk.h"

#include <algorithm>
#include <cmath>

#include "engine/Animator.h"
#include "engine/Application.h"
#include "engine/Camera.h"
#include "engine/Canvas.h"
#include "engine/CanvasGroup.h"
#include "engine/GameObject.h"
#include "engine/Image.h"
#include "engine/MeshRenderer.h"
#include "engine/Overlay.h"
#include "engine/ParticleSystem.h"
#include "engine/RectTransform.h"
#include "engine/ScrollRectLayout.h"
#include "engine/SpriteAtlas.h"
#include "engine/SpriteRenderer.h"
#include "engine/Text.h"
#include "engine/World.h"

namespace frontend {

using engine::Color;
using engine::Vector2;
using engine::Vector3;

namespace {

constexpr float kPi = 3.14159265f;

/// The point of the quad (bottom-left, top-left, top-right, bottom-right) at (s, t) in 0..1.
Vector2 QuadPoint(const Vector2 c[4], float s, float t) {
    // Adds a share of the bottom edge and a share of the left edge to c[0]. c[2] is not read, so
    // the quad is taken to be a parallelogram, which holds for a rotated or scaled rectangle. For
    // corners (0,0), (0,10), (20,10), (20,0), the point (0.5, 0.2) is (10, 2).
    return {c[0].x + (c[3].x - c[0].x) * s + (c[1].x - c[0].x) * t,
            c[0].y + (c[3].y - c[0].y) * s + (c[1].y - c[0].y) * t};
}

/// The overlap of two rectangles; an empty one at a's corner when they do not meet.
ClipRect Intersect(ClipRect a, ClipRect b) {
    const ClipRect none{a.x, a.y, 0, 0};
    // An empty input must stay empty, so nested masks cannot bring back an area that an outer one
    // removed.
    if (a.w <= 0 || a.h <= 0 || b.w <= 0 || b.h <= 0) return none;
    int x0 = std::max(a.x, b.x), x1 = std::min(a.x + a.w, b.x + b.w);
    int y0 = std::max(a.y, b.y), y1 = std::min(a.y + a.h, b.y + b.h);
    // Rectangles that merely touch share no pixel and count as not meeting: x from 0 to 10 against
    // x from 10 to 20 gives nothing.
    if (x1 <= x0 || y1 <= y0) return none;
    return {x0, y0, x1 - x0, y1 - y0};
}

/// Where the ray from c (inside the unit square) along angle a leaves the square.
Vector2 SquareExit(Vector2 c, float a) {
    // Each side the ray heads for gives a distance t, and the nearest one wins. From (0.5, 0.5) at
    // angle 0 only the right side counts: t = 0.5 and the exit is (1, 0.5).
    float dx = std::cos(a), dy = std::sin(a);
    float t = 1e9f;
    // The 1e-6 threshold treats a rounded zero as zero. sin(kPi) comes out slightly negative, and
    // without the threshold a ray along the bottom edge would stop at once with t = 0.
    if (dx > 1e-6f) t = std::min(t, (1 - c.x) / dx);
    if (dx < -1e-6f) t = std::min(t, -c.x / dx);
    if (dy > 1e-6f) t = std::min(t, (1 - c.y) / dy);
    if (dy < -1e-6f) t = std::min(t, -c.y / dy);
    if (t > 1e8f) t = 0;
    // The clamp takes off rounding, so texture coordinates made from the point stay within the
    // image.
    return {std::clamp(c.x + dx * t, 0.0f, 1.0f), std::clamp(c.y + dy * t, 0.0f, 1.0f)};
}

float Dot(Vector3 a, Vector3 b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

/// A UI rectangle's four corners in screen pixels, in the engine's corner order.
void ScreenCorners(const engine::RectTransform& rt, engine::Canvas& canvas, Vector2 (&c)[4]) {
    // The order is bottom-left, top-left, top-right, bottom-right, which QuadPoint, Quad and the
    // edge lengths in DrawImage rely on.
    Vector3 wc[4];
    rt.GetWorldCorners(wc);
    for (int i = 0; i < 4; ++i)
        c[i] = canvas.WorldToScreen(wc[i]);
}

} // namespace

// One renderer found by Collect and waiting to be sorted and drawn by DrawCamera.
struct SceneWalk::SceneItem {
    // The numbers are the painting order, since DrawCamera compares them: flat sprites, then
    // meshes, then what stands upright. Upright must stay the highest, because the backdrop ends
    // at the first such item.
    enum Kind { FlatSprite = 0, Mesh = 1, Upright = 2 } kind;
    // Upright covers both sprites and particle systems, so the kind does not give the component's
    // type; DrawCamera tests for that before it casts.
    engine::Component* component;
    int sortingOrder;
    int order; // hierarchy order, for stable ties
    // Worked out again for each camera, so it means nothing outside the DrawCamera call that set
    // it.
    float depth = 0;
};

SceneWalk::SceneWalk(DrawSources& sources) : sources_(sources) {}

// Defined here, where SceneItem is complete, because destroying items_ needs the full type.
SceneWalk::~SceneWalk() = default;

// -- shapes ------------------------------------------------------------------------------------

void SceneWalk::Emit(TextureId texture, const DrawPoint* v, const int* indices, int indexCount, Color color) {
    // All triangles of the walk pass through here. list_ points at the caller's list, so the shape
    // helpers may run only inside Build.
    list_->AddTriangles(texture, v, indices, indexCount, color);
}

void SceneWalk::SetClip(const ClipRect* clip) {
    list_->SetClip(clip);
}

// Corners run bottom-left, top-left, top-right, bottom-right. Positions count y upwards and
// texture coordinates count v downwards, which is why the bottom corners take v1.
void SceneWalk::Quad(TextureId texture, const Vector2 c[4], float u0, float v0, float u1, float v1,
                     Color color) {
    // v0 is the top of the region in texture coordinates, v1 its bottom.
    DrawPoint v[4] = {{c[0], {u0, v1}}, {c[1], {u0, v0}}, {c[2], {u1, v0}}, {c[3], {u1, v1}}};
    static constexpr int idx[6] = {0, 1, 2, 0, 2, 3};
    Emit(texture, v, idx, 6, color);
    // Counts the shape even when the list drops its triangles as transparent or outside the clip.
    ++list_->quads;
}

// Draws a faint fill, the four edges and both diagonals, so a missing image shows its place and
// size. The alpha of fill is not used; alpha fades the fill and the lines together.
void SceneWalk::Placeholder(const Vector2 c[4], Color fill, float alpha) {
    TextureId white = sources_.White().id;
    Quad(white, c, 0, 0, 1, 1, {fill.r, fill.g, fill.b, 0.35f * alpha});
    const Color magenta{1, 0, 1, alpha};
    const float half = 3; // logical pixels on either side of each line
    auto line = [&](Vector2 a, Vector2 b) {
        float dx = b.x - a.x, dy = b.y - a.y, len = std::hypot(dx, dy);
        // A line without length has no direction, and the division by len below would fail.
        if (len < 1e-3f) return;
        // The line's direction turned by a quarter and scaled to 3 pixels. From (0,0) to (10,0) n
        // is (0,3), so the strip covers y from -3 to 3.
        Vector2 n{-dy / len * half, dx / len * half};
        Vector2 q[4] = {
            {a.x - n.x, a.y - n.y}, {a.x + n.x, a.y + n.y}, {b.x + n.x, b.y + n.y}, {b.x - n.x, b.y - n.y}};
        Quad(white, q, 0, 0, 1, 1, magenta);
    };
    for (int i = 0; i < 4; ++i)
        line(c[i], c[(i + 1) % 4]);
    line(c[0], c[2]);
    line(c[1], c[3]);
}

// Gives the texture and the part of it the sprite covers, v0 being the top. Callers recognise a
// missing sprite or image by comparing the returned id with that of Placeholder().
TextureId SceneWalk::SpriteTexture(const engine::Sprite* sprite, float& u0, float& v0, float& u1, float& v1) {
    u0 = v0 = 0;
    u1 = v1 = 1;
    if (!sprite) return sources_.Placeholder().id;
    const DrawSources::Texture t = sources_.Image(sprite->texturePath);
    if (t.placeholder) return t.id;
    float w = static_cast<float>(t.width), h = static_cast<float>(t.height);
    u0 = sprite->rect.x / w;
    u1 = (sprite->rect.x + sprite->rect.width) / w;
    // The sprite's rectangle is measured from the bottom of the image and v from the top, hence
    // the 1 minus. With an image 100 high, y = 20 and height = 30 give v0 = 0.5 and v1 = 0.8.
    v0 = 1 - (sprite->rect.y + sprite->rect.height) / h;
    v1 = 1 - sprite->rect.y / h;
    return t.id;
}

// Corners and texture coordinates must come in the same order around the quad. A quad in front of
// the camera yields two triangles; cutting off one corner leaves five points and three triangles.
void SceneWalk::WorldQuad(engine::Camera& camera, TextureId texture, const Vector3 p[4], const Vector2 uv[4],
                          Color color) {
    // Clipped against the near plane in world space, so a large quad reaching behind
    // the camera (the ground) keeps the part in front; the screen's edges are the
    // renderer's to clip.
    struct P3 {
        Vector3 w;
        float z;
        Vector2 uv;
    };
    float nearZ = camera.nearClipPlane;
    std::vector<P3> poly;
    for (int i = 0; i < 4; ++i)
        poly.push_back({p[i], camera.WorldToScreenPoint(p[i]).z, uv[i]});
    std::vector<P3> kept;
    // Walks the edges in order: a corner in front is kept, and an edge that crosses the plane adds
    // the crossing point. That keeps the outline in order and convex, as the fan below needs.
    for (size_t i = 0; i < poly.size(); ++i) {
        const P3& a = poly[i];
        const P3& b = poly[(i + 1) % poly.size()];
        bool ain = a.z >= nearZ, bin = b.z >= nearZ;
        if (ain) kept.push_back(a);
        if (ain != bin) {
            // The ends lie on different sides of the plane, so the divisor is not zero. With nearZ
            // = 0.3, a.z = 1.3 and b.z = -0.7, t is -1 / -2 = 0.5, halfway along the edge.
            float t = (nearZ - a.z) / (b.z - a.z);
            kept.push_back({a.w + (b.w - a.w) * t, nearZ, a.uv + (b.uv - a.uv) * t});
        }
    }
    // Nothing is left when the quad lies wholly behind the near plane.
    if (kept.size() < 3) return;
    std::vector<DrawPoint> screen;
    for (const P3& q : kept) {
        // Projected after the cut, because a point behind the camera has no usable screen
        // position.
        Vector3 s = camera.WorldToScreenPoint(q.w);
        screen.push_back({{s.x, s.y}, q.uv});
    }
    if (screen.size() < 3) return;
    std::vector<int> idx;
    // A fan from the first point fills any convex outline: five points give 0-1-2, 0-2-3 and
    // 0-3-4.
    for (int i = 1; i + 1 < static_cast<int>(screen.size()); ++i)
        idx.insert(idx.end(), {0, i, i + 1});
    Emit(texture, screen.data(), idx.data(), static_cast<int>(idx.size()), color);
    ++list_->quads;
}

// -- frame ---------------------------------------------------------------------------------------

void SceneWalk::Build(DrawList& out) {
    // Set before anything is drawn, since every helper writes through it; the list belongs to the
    // caller.
    list_ = &out;
    screenHeight_ = engine::Screen::height();
    out.Clear(engine::Screen::width(), screenHeight_);
    // Without a world the list stays cleared, with no runs. The overlay functions further down
    // rely on this check when they ask for World::Current().
    if (!engine::World::HasCurrent()) return;
    engine::World& world = engine::World::Current();
    // What is remembered about motion atlases and their frame counts holds for one world. A
    // different one starts afresh, so names that were missing before are looked up again.
    if (&world != atlasWorld_) {
        atlasWorld_ = &world;
        motionMissing_.clear();
        motionFrames_.clear();
    }

    // Both lists hold plain pointers into the scene, so they are rebuilt every frame rather than
    // carried over.
    items_.clear();
    canvases_.clear();
    for (engine::GameObject* root : world.roots())
        if (!engine::IsMissing(root) && root->activeSelf()) Collect(root);

    // Scene cameras: every active camera that no canvas draws through.
    std::vector<engine::Camera*> uiCameras;
    for (engine::Canvas* c : canvases_)
        if (auto* cam = c->worldCamera()) uiCameras.push_back(cam);
    std::vector<engine::Camera*> all;
    for (engine::GameObject* root : world.roots())
        if (!engine::IsMissing(root) && root->activeSelf())
            for (auto* cam : root->GetComponentsInChildren<engine::Camera>())
                if (cam->isActiveAndEnabled() &&
                    std::find(uiCameras.begin(), uiCameras.end(), cam) == uiCameras.end())
                    all.push_back(cam);
    // Cameras with a lower depth paint first and later ones paint over them; equal depths keep the
    // hierarchy's order.
    std::stable_sort(all.begin(), all.end(), [](auto* a, auto* b) { return a->depth < b->depth; });

    // The screen is cleared once, in the colour of the first camera painted. The background
    // colours of later cameras have no effect.
    Color bg = all.empty() ? Color{0.08f, 0.09f, 0.12f, 1} : all.front()->backgroundColor;
    out.clearColor = {bg.r, bg.g, bg.b, 1};

    // The first camera alone may mark the backdrop. With no scene camera at all, no backdrop is
    // marked.
    for (size_t k = 0; k < all.size(); ++k)
        DrawCamera(*all[k], k == 0);

    // Canvases of equal order keep the order in which Collect found them, thanks to the stable
    // sort.
    std::stable_sort(canvases_.begin(), canvases_.end(), [](engine::Canvas* a, engine::Canvas* b) {
        return a->effectiveSortingOrder() < b->effectiveSortingOrder();
    });
    for (engine::Canvas* c : canvases_)
        DrawCanvas(*c);
    // The overlay covers every canvas, and the GUI calls in turn cover the overlay.
    DrawOverlay();
    if (drawGui) DrawGuiCalls();
    SetClip(nullptr);
}

// Adds the object's renderers and then those of its children, parents first. Inactive children are
// not entered, so whatever is reached is active through all its parents.
void SceneWalk::Collect(engine::GameObject* go) {
    // A disabled canvas does not stop the descent: the renderers under it are collected like other
    // scene objects.
    if (auto* canvas = go->GetComponent<engine::Canvas>(); canvas && canvas->isActiveAndEnabled()) {
        if (canvas->isRootCanvas() || canvas->overrideSorting) canvases_.push_back(canvas);
        // A canvas subtree is UI: its nested override canvases are found while drawing it.
        return;
    }
    // Renderers on one object share this number, and the stable sort then keeps them in component
    // order.
    int order = static_cast<int>(items_.size());
    for (const auto& c : go->components()) {
        if (!c->IsAlive()) continue;
        if (auto* sr = dynamic_cast<engine::SpriteRenderer*>(c.get())) {
            if (sr->enabled)
                items_.push_back({sr->billboard ? SceneItem::Upright : SceneItem::FlatSprite, sr,
                                  sr->sortingOrder, order});
        } else if (auto* mr = dynamic_cast<engine::MeshRenderer*>(c.get())) {
            // Meshes and particle systems have no sorting order of their own and take 0, so among
            // meshes depth decides.
            if (mr->enabled) items_.push_back({SceneItem::Mesh, mr, 0, order});
        } else if (auto* ps = dynamic_cast<engine::ParticleSystem*>(c.get())) {
            // An empty system must not be collected, because DrawCamera divides by the number of
            // particles.
            if (ps->isActiveAndEnabled() && ps->particleCount() > 0)
                items_.push_back({SceneItem::Upright, ps, 0, order});
        }
    }
    for (engine::Transform* child : go->transform()->children()) {
        engine::GameObject* cg = child->gameObject();
        if (!engine::IsMissing(cg) && cg->activeSelf()) Collect(cg);
    }
}

// -- battlefield -------------------------------------------------------------------------------

void SceneWalk::DrawCamera(engine::Camera& camera, bool first) {
    // Picks the items this camera sees, sorts them from back to front and paints them. Pointers
    // into items_ are held meanwhile, so nothing may be added to items_ during the call.
    std::vector<SceneItem*> visible;
    for (auto& item : items_) {
        engine::GameObject* go = item.component->gameObject();
        // Each layer has one bit of the mask: layer 5 is tested with 32. A layer outside 0 to 31
        // has no bit, so it skips the test and is drawn by every camera.
        if (go->layer() >= 0 && go->layer() < 32 && !(camera.cullingMask & (1 << go->layer()))) continue;
        item.depth = camera.WorldToScreenPoint(go->transform()->position()).z;
        if (dynamic_cast<engine::ParticleSystem*>(item.component)) {
            // Particles sort by their mean position: they fly away from the emitter.
            const auto& ps = static_cast<engine::ParticleSystem*>(item.component)->particles();
            Vector3 sum{};
            for (const auto& p : ps)
                sum = sum + p.position;
            float n = static_cast<float>(ps.size());
            item.depth = camera.WorldToScreenPoint({sum.x / n, sum.y / n, sum.z / n}).z;
        }
        visible.push_back(&item);
    }
    // Kind comes first, then sorting order, then the farther item, then the hierarchy. Farther
    // goes first because painting over is the one way a nearer item hides it. A sprite's sorting
    // order therefore counts only within its kind.
    std::stable_sort(visible.begin(), visible.end(), [](const SceneItem* a, const SceneItem* b) {
        if (a->kind != b->kind) return a->kind < b->kind;
        if (a->sortingOrder != b->sortingOrder) return a->sortingOrder < b->sortingOrder;
        if (std::fabs(a->depth - b->depth) > 1e-4f) return a->depth > b->depth;
        return a->order < b->order;
    });
    // The first camera's ground, props and board cells stand still for most frames:
    // with the clear they make the backdrop, which ends before the first upright item.
    bool backdrop = first;
    for (SceneItem* item : visible) {
        // The sort put all upright items last, so everything painted up to here is flat sprites
        // and meshes. Nothing earlier in Build sets a clip, which keeps the backdrop's runs
        // unclipped.
        if (backdrop && item->kind == SceneItem::Upright) {
            list_->EndBackdrop();
            backdrop = false;
        }
        if (item->kind == SceneItem::Mesh)
            DrawMesh(camera, *item);
        else if (dynamic_cast<engine::ParticleSystem*>(item->component))
            DrawParticles(camera, *item);
        else
            DrawSprite(camera, *item);
    }
    // No upright item was visible, so everything this camera drew is backdrop.
    if (backdrop) list_->EndBackdrop();
}

// Picks the frame of the unit's current motion, from an atlas named after the sprite. At every
// step that finds nothing it falls back to the renderer's own sprite, so a unit without motion art
// still shows.
std::shared_ptr<engine::Sprite> SceneWalk::AnimatedSprite(engine::SpriteRenderer& renderer) {
    const auto& sprite = renderer.sprite;
    if (!sprite) return sprite;
    auto* animator = renderer.gameObject()->GetComponentInParent<engine::Animator>();
    if (!animator || !animator->isActiveAndEnabled() || animator->layerCount() == 0) return sprite;
    const std::string& name = sprite->name();
    // The resources cache holds the atlases found; only the names without one are kept
    // here, so a missing atlas is not looked for on disk every frame.
    if (motionMissing_.count(name)) return sprite;
    // A sprite named X looks for its atlas under Atlas/Units/X; the frames in it are named by
    // state and number, such as idle_0 and idle_1.
    engine::SpriteAtlas* atlas = engine::SpriteAtlas::Load("Atlas/Units/" + name);
    if (!atlas) {
        motionMissing_.insert(name);
        return sprite;
    }
    // Layer 0 alone chooses the picture, whatever other layers the animator has.
    engine::AnimatorStateInfo info = animator->GetCurrentAnimatorStateInfo(0);
    if (info.name.empty()) return sprite;
    std::string state(info.name);
    std::string key = name + "/" + state;
    auto fit = motionFrames_.find(key);
    // The frames are counted once per sprite and state by trying the names in turn. The count ends
    // at the first gap, so frames 0, 1 and 3 count as two, and it stops at 64. A count of 0 is
    // remembered too.
    if (fit == motionFrames_.end()) {
        int n = 0;
        while (n < 64 && atlas->GetSprite(state + "_" + std::to_string(n)))
            ++n;
        fit = motionFrames_.emplace(key, n).first;
    }
    int n = fit->second;
    if (n == 0) return sprite;
    float t = info.normalizedTime;
    // A motion that does not loop holds its last frame once it is over. Otherwise the fraction of
    // the pass chooses: with 8 frames and t = 2.3, 0.3 * 8 = 2.4 gives frame 2.
    int k = (!info.loop && t >= 1) ? n - 1 : static_cast<int>(std::floor((t - std::floor(t)) * n));
    // For a tiny negative t the fraction can round up to exactly 1, which would give n, one past
    // the last frame.
    k = std::clamp(k, 0, n - 1);
    auto frame = atlas->GetSprite(state + "_" + std::to_string(k));
    return frame ? frame : sprite;
}

void SceneWalk::DrawSprite(engine::Camera& camera, const SceneItem& item) {
    auto& sr = *static_cast<engine::SpriteRenderer*>(item.component);
    engine::Transform* tr = sr.transform();
    std::shared_ptr<engine::Sprite> sprite = AnimatedSprite(sr);
    // A motion atlas whose image is still being prepared: the static sprite meanwhile.
    if (sprite && sprite != sr.sprite && sources_.Image(sprite->texturePath).pending) sprite = sr.sprite;
    Vector3 scale = tr->lossyScale();
    Vector2 size = sr.size;
    Vector2 pivot{0.5f, 0.5f};
    if (sprite) {
        // A size of zero both ways means the sprite's natural size: 200 pixels at 100 pixels per
        // unit are 2 units.
        if (size.x == 0 && size.y == 0)
            size = {sprite->rect.width / sprite->pixelsPerUnit, sprite->rect.height / sprite->pixelsPerUnit};
        pivot = sprite->pivot;
    } else if (size.x == 0 && size.y == 0) {
        size = {1, 1};
    }
    // The size stays positive; a negative x scale is turned into a mirrored texture by flip below.
    size = {size.x * std::fabs(scale.x), size.y * std::fabs(scale.y)};
    Vector3 right, up;
    if (sr.billboard) {
        // Taking the camera's own axes keeps the picture square to the view wherever the camera
        // turns.
        right = camera.transform()->right();
        up = camera.transform()->up();
    } else {
        // In the object's own x-y plane: upright unless the object is turned (the
        // ground is turned 90 degrees about x to lie flat).
        right = tr->right();
        up = tr->up();
    }
    // flipX and a negative x scale cancel each other, as two mirrorings do.
    bool flip = sr.flipX != (scale.x < 0);
    // Facing: a unit turned towards the camera's left shows its sprite mirrored.
    if (sr.billboard && Dot(tr->forward(), camera.transform()->right()) < -0.1f) flip = !flip;
    Vector3 pos = tr->position();
    Vector3 w[4];
    const float sx[4] = {0, 0, 1, 1}, sy[4] = {0, 1, 1, 0};
    // Offsets count from the pivot, which lands on the object's position. With pivot (0.5, 0) and
    // size (2, 3) the corners run from -1 to 1 across and 0 to 3 up, so the sprite stands on its
    // position.
    for (int i = 0; i < 4; ++i)
        w[i] = pos + right * ((sx[i] - pivot.x) * size.x) + up * ((sy[i] - pivot.y) * size.y);
    float u0, v0, u1, v1;
    TextureId tex = SpriteTexture(sprite.get(), u0, v0, u1, v1);
    // The same id comes back for a missing sprite and for an image that would not load, so both
    // end here.
    if (tex == sources_.Placeholder().id) {
        // The framed stand-in only where the whole quad is in front of the camera.
        Vector2 c[4];
        for (int i = 0; i < 4; ++i) {
            Vector3 s = camera.WorldToScreenPoint(w[i]);
            if (s.z < camera.nearClipPlane || std::fabs(s.x) > 1e5f || std::fabs(s.y) > 1e5f) return;
            c[i] = {s.x, s.y};
        }
        Color tint = sprite ? sprite->tint : Color{1, 0, 1, 1};
        Placeholder(c, {tint.r * sr.color.r, tint.g * sr.color.g, tint.b * sr.color.b, 1}, sr.color.a);
        return;
    }
    // Mirroring swaps texture coordinates alone; the quad keeps its place even when the pivot is
    // off centre.
    if (flip) std::swap(u0, u1);
    if (sr.flipY) std::swap(v0, v1);
    // Tiles scale with the object as its size does, so scaling it enlarges the tiles rather than
    // adding more. A tile size of zero means one stretched copy.
    Vector2 tile{sr.tileSize.x * std::fabs(scale.x), sr.tileSize.y * std::fabs(scale.y)};
    if (tile.x > 0 && tile.y > 0 && size.x > 0 && size.y > 0) {
        // A tiling image (the ground) repeats at its tile size instead of stretching one
        // copy over the whole field; the last row and column take part of a tile.
        int nx = std::min(64, static_cast<int>(std::ceil(size.x / tile.x - 1e-4f)));
        // Rounded up so that a partial tile fills the rest: 10 units over tiles of 4 give 3 rows.
        // The 1e-4 keeps a quotient such as 4.00001 from adding a sliver. The limit of 64 each way
        // bounds the quads to 4096.
        int ny = std::min(64, static_cast<int>(std::ceil(size.y / tile.y - 1e-4f)));
        Vector3 origin = w[0];
        for (int j = 0; j < ny; ++j)
            for (int i = 0; i < nx; ++i) {
                float x0 = i * tile.x, x1 = std::min(size.x, (i + 1) * tile.x);
                float y0 = j * tile.y, y1 = std::min(size.y, (j + 1) * tile.y);
                // The share of the tile that is present, 1 except at the far edges. A last column
                // 2 wide with tiles of 4 has fu = 0.5 and shows the left half of the picture.
                float fu = (x1 - x0) / tile.x, fv = (y1 - y0) / tile.y;
                float tu1 = u0 + (u1 - u0) * fu; // texture v runs down: v1 is the tile's bottom
                // A cut row keeps the bottom of the picture and loses the top, since rows are laid
                // upwards. With v0 = 0, v1 = 1 and fv = 0.5, v runs from 1 at the bottom to 0.5.
                float tv0 = v1 + (v0 - v1) * fv;
                // Neighbours overlap by a hair: the rasteriser leaves a pixel gap now
                // and then along a shared edge, and the clear colour shows through it.
                const float e = 0.01f * std::min(tile.x, tile.y);
                // Only inner edges are widened, so the outline of the whole field stays exact. The
                // texture coordinates are left alone, which stretches a tile by a hair.
                float gx0 = i > 0 ? x0 - e : x0, gx1 = i + 1 < nx ? x1 + e : x1;
                float gy0 = j > 0 ? y0 - e : y0, gy1 = j + 1 < ny ? y1 + e : y1;
                Vector3 q[4] = {origin + right * gx0 + up * gy0, origin + right * gx0 + up * gy1,
                                origin + right * gx1 + up * gy1, origin + right * gx1 + up * gy0};
                const Vector2 tuv[4] = {{u0, v1}, {u0, tv0}, {tu1, tv0}, {tu1, v1}};
                // Each tile is cut at the near plane and projected on its own.
                WorldQuad(camera, tex, q, tuv, sr.color);
            }
        return;
    }
    const Vector2 uv[4] = {{u0, v1}, {u0, v0}, {u1, v0}, {u1, v1}};
    WorldQuad(camera, tex, w, uv, sr.color);
}

// Draws a flat quad or a box in one colour with the white texture. Corners are given in the
// object's own space around its centre and turned into world positions by face.
void SceneWalk::DrawMesh(engine::Camera& camera, const SceneItem& item) {
    auto& mr = *static_cast<engine::MeshRenderer*>(item.component);
    engine::Transform* tr = mr.transform();
    Color color = mr.DrawColor();
    TextureId white = sources_.White().id;
    Vector3 h = mr.size * 0.5f;
    const Vector2 uv[4] = {{0, 1}, {0, 0}, {1, 0}, {1, 1}};
    auto face = [&](Vector3 a, Vector3 b, Vector3 c, Vector3 d, Color col) {
        const Vector3 w[4] = {tr->TransformPoint(a), tr->TransformPoint(b), tr->TransformPoint(c),
                              tr->TransformPoint(d)};
        WorldQuad(camera, white, w, uv, col);
    };
    if (mr.shape == engine::MeshShape::Quad) {
        // The flat shape lies in the object's x-z plane and ignores the height in size. It has no
        // facing test, so it shows from below as well.
        face({-h.x, 0, -h.z}, {-h.x, 0, h.z}, {h.x, 0, h.z}, {h.x, 0, -h.z}, color);
        return;
    }
    // A box: the faces turned towards the camera, sides a little darker than the top.
    struct Face {
        Vector3 n;
        Vector3 a, b, c, d;
        float shade;
    };
    // Normal, four corners around the face, and brightness. a and c must stay opposite corners,
    // because the face's centre is taken as the middle between them.
    const Face faces[6] = {
        {{0, 1, 0}, {-h.x, h.y, -h.z}, {-h.x, h.y, h.z}, {h.x, h.y, h.z}, {h.x, h.y, -h.z}, 1.0f},
        {{0, -1, 0}, {-h.x, -h.y, h.z}, {-h.x, -h.y, -h.z}, {h.x, -h.y, -h.z}, {h.x, -h.y, h.z}, 0.5f},
        {{0, 0, -1}, {-h.x, -h.y, -h.z}, {-h.x, h.y, -h.z}, {h.x, h.y, -h.z}, {h.x, -h.y, -h.z}, 0.8f},
        {{0, 0, 1}, {h.x, -h.y, h.z}, {h.x, h.y, h.z}, {-h.x, h.y, h.z}, {-h.x, -h.y, h.z}, 0.8f},
        {{-1, 0, 0}, {-h.x, -h.y, h.z}, {-h.x, h.y, h.z}, {-h.x, h.y, -h.z}, {-h.x, -h.y, -h.z}, 0.7f},
        {{1, 0, 0}, {h.x, -h.y, -h.z}, {h.x, h.y, -h.z}, {h.x, h.y, h.z}, {h.x, -h.y, h.z}, 0.7f},
    };
    Vector3 camPos = camera.transform()->position();
    for (const Face& f : faces) {
        Vector3 center = tr->TransformPoint((f.a + f.c) * 0.5f);
        Vector3 normal = tr->TransformDirection(f.n);
        // A face shows when its normal points to the camera's side; at 0 it is seen edge-on. The
        // visible faces of a box do not cover each other, so they need no sorting among
        // themselves.
        if (Dot(normal, camPos - center) <= 0) continue;
        // The shade darkens the colour and leaves alpha as it is, so a translucent box is equally
        // translucent on all sides.
        face(f.a, f.b, f.c, f.d, {color.r * f.shade, color.g * f.shade, color.b * f.shade, color.a});
    }
}

// Draws each particle as a screen-aligned square. Within one system they are painted in stored
// order; DrawCamera sorts the system only as a whole.
void SceneWalk::DrawParticles(engine::Camera& camera, const SceneItem& item) {
    auto& ps = *static_cast<engine::ParticleSystem*>(item.component);
    Vector3 up = camera.transform()->up();
    for (const auto& p : ps.particles()) {
        Vector3 s = camera.WorldToScreenPoint(p.position);
        // The squares are built on the screen and miss WorldQuad's cut, so a particle too near or
        // behind the camera is left out by its centre.
        if (s.z <= camera.nearClipPlane * 0.5f) continue;
        // Projecting a second point, half the particle's size further up, turns that size into
        // pixels at this distance.
        Vector3 top = camera.WorldToScreenPoint(p.position + up * (p.size * 0.5f));
        // At least 1 pixel of radius keeps distant particles from vanishing between pixels.
        float r = std::max(1.0f, std::hypot(top.x - s.x, top.y - s.y));
        Vector2 c[4] = {{s.x - r, s.y - r}, {s.x - r, s.y + r}, {s.x + r, s.y + r}, {s.x + r, s.y - r}};
        Color col = p.color;
        // Fade out over the last third of the particle's life.
        float left = p.lifetime > 0 ? 1 - p.age / p.lifetime : 1;
        // With a lifetime of 3 and an age of 2.5 a sixth is left, times 3 gives half the alpha. A
        // lifetime of zero or less does not fade.
        col.a *= std::clamp(left * 3, 0.0f, 1.0f);
        Quad(sources_.ParticleDot().id, c, 0, 0, 1, 1, col);
    }
}

// -- UI ----------------------------------------------------------------------------------------

void SceneWalk::DrawCanvas(engine::Canvas& canvas) {
    // EffectiveAlpha already covers the canvas object, so root = true makes DrawUI skip that
    // object's own group. It also skips the override test, which would end the walk at once for a
    // canvas with its own sorting.
    ClipRect full{0, 0, engine::Screen::width(), engine::Screen::height()};
    float alpha = engine::CanvasGroup::EffectiveAlpha(canvas.gameObject());
    DrawUI(canvas.gameObject(), canvas, alpha, full, true);
}

// Paints an object's own graphics and then its children on top. Alpha and clip are passed by
// value, so what a group or mask changes reaches its descendants and not its siblings.
void SceneWalk::DrawUI(engine::GameObject* go, engine::Canvas& canvas, float alpha, ClipRect clip,
                       bool root) {
    if (!root) {
        if (auto* nested = go->GetComponent<engine::Canvas>(); nested && nested->isActiveAndEnabled()) {
            if (nested->overrideSorting) return; // drawn in its own turn
        }
        // Groups multiply down the tree: 0.4 inside 0.5 gives 0.2. One that ignores its parents
        // starts again from 1 and gives 0.4.
        if (auto* group = go->GetComponent<engine::CanvasGroup>(); group && group->enabled())
            alpha = (group->ignoreParentGroups ? 1.0f : alpha) * group->alpha();
    }
    // An alpha this low is about half a step of a colour byte, so the whole subtree is skipped.
    if (alpha <= 0.002f) return;
    if (auto* mask = go->GetComponent<engine::RectMask2D>(); mask && mask->isActiveAndEnabled()) {
        if (auto* rt = dynamic_cast<engine::RectTransform*>(go->transform())) {
            Vector3 wc[4];
            rt->GetWorldCorners(wc);
            // The box starts inside out, so the first corner sets all four sides. A turned mask
            // cuts by the upright box around it.
            float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
            for (auto& w : wc) {
                Vector2 s = canvas.WorldToScreen(w);
                x0 = std::min(x0, s.x), x1 = std::max(x1, s.x);
                y0 = std::min(y0, s.y), y1 = std::max(y1, s.y);
            }
            // Whole pixels counted from the top edge, as the mask has always been cut, then
            // measured from the bottom like the list.
            const int top = static_cast<int>(std::floor(screenHeight_ - y1));
            // On a screen 1000 high with y from 100.4 to 300.6, top is 699 and height 201, so the
            // clip starts at 1000 - 699 - 201 = 100 and reaches 301.
            const int height = static_cast<int>(std::ceil(y1 - y0));
            ClipRect r{static_cast<int>(std::floor(x0)), screenHeight_ - top - height,
                       static_cast<int>(std::ceil(x1 - x0)), height};
            // The mask can only narrow the clip it was given. It applies to the object's own
            // graphics too, since it is set before they are drawn.
            clip = Intersect(clip, r);
            if (clip.w <= 0 || clip.h <= 0) return;
        }
    }
    // The clip is compared with the one in force, so it is set again only where it changes.
    if (list_->clip() != clip) SetClip(&clip);
    for (const auto& c : go->components()) {
        if (!c->IsAlive()) continue;
        if (auto* image = dynamic_cast<engine::Image*>(c.get())) {
            if (image->isActiveAndEnabled()) DrawImage(*image, canvas, alpha);
        } else if (auto* text = dynamic_cast<engine::Text*>(c.get())) {
            if (text->isActiveAndEnabled()) DrawText(*text, canvas, alpha);
        }
    }
    for (engine::Transform* child : go->transform()->children()) {
        engine::GameObject* cg = child->gameObject();
        if (engine::IsMissing(cg) || !cg->activeSelf()) continue;
        DrawUI(cg, canvas, alpha, clip, false);
        // A child with a mask leaves its narrower clip in the list. It is put back so that the
        // list holds this object's clip again when the call returns.
        if (list_->clip() != clip) SetClip(&clip);
    }
}

void SceneWalk::DrawImage(engine::Image& image, engine::Canvas& canvas, float alpha) {
    engine::RectTransform* rt = image.rectTransform();
    if (!rt) return;
    Vector2 c[4];
    ScreenCorners(*rt, canvas, c);
    Color color = image.color();
    color.a *= alpha;

    // A material with _Center marks the mask with a hole, which is drawn from shapes and does not
    // use the image's sprite.
    if (const auto& mat = image.material(); mat && mat->HasProperty("_Center")) {
        DrawHole(image, canvas, c, color);
        return;
    }

    const auto& sprite = image.sprite();
    TextureId tex;
    float u0 = 0, v0 = 0, u1 = 1, v1 = 1;
    bool placeholder = false;
    if (sprite) {
        tex = SpriteTexture(sprite.get(), u0, v0, u1, v1);
        placeholder = tex == sources_.Placeholder().id;
    } else if (!image.spriteName().empty()) {
        tex = sources_.Placeholder().id; // the designer named a sprite that is not there
        placeholder = true;
    } else {
        // An image that names no sprite is a plain coloured rectangle.
        tex = sources_.White().id;
    }
    if (image.preserveAspect && sprite && sprite->rect.height > 0) {
        // Lengths are measured along the edges rather than along the axes, so a rotated image
        // keeps its proportions too.
        float w = std::hypot(c[3].x - c[0].x, c[3].y - c[0].y),
              h = std::hypot(c[1].x - c[0].x, c[1].y - c[0].y);
        float want = sprite->rect.width / sprite->rect.height;
        if (w > 0 && h > 0) {
            float s0 = 0, s1 = 1, t0 = 0, t1 = 1;
            if (w / h > want) {
                // Too wide: a rectangle of 200 by 100 holding a square picture gives k = 0.5, so s
                // runs from 0.25 to 0.75 and the picture is centred.
                float k = want * h / w;
                s0 = (1 - k) / 2, s1 = 1 - s0;
            } else {
                float k = w / want / h;
                t0 = (1 - k) / 2, t1 = 1 - t0;
            }
            // Collected in n first, because QuadPoint reads c and changing it point by point would
            // shift the later corners.
            Vector2 n[4] = {QuadPoint(c, s0, t0), QuadPoint(c, s0, t1), QuadPoint(c, s1, t1),
                            QuadPoint(c, s1, t0)};
            for (int i = 0; i < 4; ++i)
                c[i] = n[i];
        }
    }
    if (placeholder) {
        Color tint = sprite ? sprite->tint : Color{1, 0, 1, 1};
        Placeholder(c, {tint.r * color.r, tint.g * color.g, tint.b * color.b, 1}, color.a);
        return;
    }
    // Texture coordinate of a point (s, t) of the rectangle (t up, v down).
    auto uvAt = [&](float s, float t) { return Vector2{u0 + (u1 - u0) * s, v1 + (v0 - v1) * t}; };

    using Type = engine::Image::Type;
    if (image.type == Type::Filled && !placeholder) {
        float f = image.fillAmount();
        if (f <= 0) return;
        using FM = engine::Image::FillMethod;
        // Corners and texture coordinates are cut alike, so the fill uncovers the picture instead
        // of squeezing it. Origin 1 starts at the right or top: with f = 0.3 the horizontal range
        // is 0.7 to 1.
        if (image.fillMethod == FM::Horizontal || image.fillMethod == FM::Vertical) {
            float s0 = 0, s1 = 1, t0 = 0, t1 = 1;
            if (image.fillMethod == FM::Horizontal) {
                if (image.fillOrigin == 1)
                    s0 = 1 - f;
                else
                    s1 = f;
            } else {
                if (image.fillOrigin == 1)
                    t0 = 1 - f;
                else
                    t1 = f;
            }
            DrawPoint v[4] = {{QuadPoint(c, s0, t0), uvAt(s0, t0)},
                              {QuadPoint(c, s0, t1), uvAt(s0, t1)},
                              {QuadPoint(c, s1, t1), uvAt(s1, t1)},
                              {QuadPoint(c, s1, t0), uvAt(s1, t0)}};
            static constexpr int idx[6] = {0, 1, 2, 0, 2, 3};
            Emit(tex, v, idx, 6, color);
            ++list_->quads;
            return;
        }
        // Radial: a fan from the centre (a corner or an edge for the 90 and 180 forms).
        Vector2 centre{0.5f, 0.5f};
        // Angles run counterclockwise from the right, in the unit square and not on the screen. In
        // a wide rectangle an eighth of a turn from the centre therefore still ends on the corner.
        float start = 0, range = 2 * kPi;
        // Keeps the index within the four entries of the tables below.
        int o = image.fillOrigin & 3;
        if (image.fillMethod == FM::Radial360) {
            const float starts[4] = {-kPi / 2, kPi, kPi / 2, 0}; // bottom, left, top, right
            start = starts[o];
        } else if (image.fillMethod == FM::Radial180) {
            const Vector2 centres[4] = {{0.5f, 0}, {0, 0.5f}, {0.5f, 1}, {1, 0.5f}};
            const float starts[4] = {0, kPi / 2, kPi, -kPi / 2};
            centre = centres[o];
            start = starts[o];
            range = kPi;
            // The table's start suits a counterclockwise sweep. Clockwise begins at the other end
            // and comes back: from the bottom edge it goes from kPi down to 0 over the same half.
            if (image.fillClockwise) start += range;
        } else {
            const Vector2 centres[4] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
            const float starts[4] = {0, -kPi / 2, kPi, kPi / 2};
            centre = centres[o];
            start = starts[o];
            range = kPi / 2;
            if (image.fillClockwise) start += range;
        }
        float sweep = range * f * (image.fillClockwise ? -1.0f : 1.0f);
        // Angles are kept as distances from the start along the sweep, whichever way it turns, so
        // they can be sorted in drawing order.
        std::vector<float> angles{0.0f};
        for (int k = 0; k < 4; ++k) {
            // Corner directions inside the sweep keep the fan's outline on the rectangle.
            const Vector2 corners[4] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
            Vector2 d{corners[k].x - centre.x, corners[k].y - centre.y};
            // The corner the fan starts from has no direction to measure.
            if (std::fabs(d.x) < 1e-6f && std::fabs(d.y) < 1e-6f) continue;
            float a = std::atan2(d.y, d.x) - start;
            float rel = sweep < 0 ? -a : a;
            // The second fmod brings negative angles into the range from 0 to a full turn: -90
            // degrees becomes 270.
            rel = std::fmod(std::fmod(rel, 2 * kPi) + 2 * kPi, 2 * kPi);
            // The two ends are added separately, so a corner that falls on one of them is left out
            // rather than doubled.
            if (rel > 1e-5f && rel < std::fabs(sweep) - 1e-5f) angles.push_back(rel);
        }
        angles.push_back(std::fabs(sweep));
        std::sort(angles.begin(), angles.end());
        // The first point is the fan's hub. A quarter fill clockwise from the top then adds (0.5,
        // 1), the corner (1, 1) and (1, 0.5), which make two triangles.
        std::vector<DrawPoint> v{{QuadPoint(c, centre.x, centre.y), uvAt(centre.x, centre.y)}};
        for (float rel : angles) {
            Vector2 p = SquareExit(centre, start + (sweep < 0 ? -rel : rel));
            v.push_back({QuadPoint(c, p.x, p.y), uvAt(p.x, p.y)});
        }
        std::vector<int> idx;
        for (int i = 1; i + 1 < static_cast<int>(v.size()); ++i)
            idx.insert(idx.end(), {0, i, i + 1});
        Emit(tex, v.data(), idx.data(), static_cast<int>(idx.size()), color);
        ++list_->quads;
        return;
    }

    // x, y, z and w are used below as the left, bottom, right and top borders.
    engine::Vector4 b = sprite ? sprite->border : engine::Vector4{};
    bool sliced = (image.type == Type::Sliced || image.type == Type::Tiled) && !placeholder &&
                  (b.x > 0 || b.y > 0 || b.z > 0 || b.w > 0);
    if (!sliced) {
        Quad(tex, c, u0, v0, u1, v1, color);
        return;
    }
    // Nine-slice: borders keep their size in canvas units; the middle stretches.
    engine::Rect r = rt->rect();
    // A lower limit on the size keeps the divisions below from meeting zero.
    float w = std::max(r.width, 1e-3f), h = std::max(r.height, 1e-3f);
    // Borders that do not fit together shrink in proportion: 20 and 20 in a width of 30 give kx =
    // 0.75 and 15 each, so they meet without crossing.
    float kx = std::min(1.0f, w / std::max(b.x + b.z, 1e-3f)),
          ky = std::min(1.0f, h / std::max(b.y + b.w, 1e-3f));
    const DrawSources::Texture art = sources_.Image(sprite->texturePath);
    const float tw = static_cast<float>(art.width), th = static_cast<float>(art.height);
    // Positions are shares of the rectangle and texture coordinates shares of the image. A left
    // border of 20 is 0.1 of a rectangle 200 wide, but 20/64 of an image 64 wide. The shrinking
    // applies to positions alone.
    float xs[4] = {0, b.x * kx / w, 1 - b.z * kx / w, 1};
    float ys[4] = {0, b.y * ky / h, 1 - b.w * ky / h, 1};
    float us[4] = {u0, u0 + b.x / tw, u1 - b.z / tw, u1};
    float vs[4] = {v1, v1 - b.y / th, v0 + b.w / th, v0};
    DrawPoint v[16];
    for (int j = 0; j < 4; ++j)
        for (int i = 0; i < 4; ++i)
            v[j * 4 + i] = {QuadPoint(c, xs[i], ys[j]), {us[i], vs[j]}};
    // Nine cells of two triangles each take 54 indices.
    int idx[54];
    int n = 0;
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i) {
            int a = j * 4 + i;
            // From the cell's bottom-left point a, adding 4 goes up one row and adding 1 goes
            // right one column.
            int q[6] = {a, a + 4, a + 5, a, a + 5, a + 1};
            for (int k : q)
                idx[n++] = k;
        }
    Emit(tex, v, idx, n, color);
    ++list_->quads;
}

void SceneWalk::DrawHole(engine::Image& image, engine::Canvas& canvas, const Vector2 c[4], Color color) {
    // The tutorial mask: the image everywhere except a circle or rectangle around the
    // target, whose centre and size the guide writes in canvas-local units.
    const auto& mat = *image.material();
    engine::RectTransform* crt = canvas.rectTransform();
    if (!crt) return;
    engine::Vector4 ctr = mat.GetVector("_Center");
    // Goes through the canvas's transform, so the hole follows the canvas's scale and position on
    // the screen.
    auto toScreen = [&](float x, float y) { return canvas.WorldToScreen(crt->TransformPoint({x, y, 0})); };
    Vector2 centre = toScreen(ctr.x, ctr.y);
    bool circle = !mat.HasProperty("_SliderX") || mat.shader.find("Circle") != std::string::npos;
    float hx, hy;
    if (circle) {
        float r = mat.GetFloat("_Slider");
        // The radius is measured on the screen between the centre and a point r to its right,
        // which brings in the canvas's scale.
        Vector2 e = toScreen(ctr.x + r, ctr.y);
        hx = hy = std::hypot(e.x - centre.x, e.y - centre.y);
    } else {
        Vector2 ex = toScreen(ctr.x + mat.GetFloat("_SliderX"), ctr.y);
        Vector2 ey = toScreen(ctr.x, ctr.y + mat.GetFloat("_SliderY"));
        hx = std::hypot(ex.x - centre.x, ex.y - centre.y);
        hy = std::hypot(ey.x - centre.x, ey.y - centre.y);
    }
    float x0 = std::min({c[0].x, c[1].x, c[2].x, c[3].x}), x1 = std::max({c[0].x, c[1].x, c[2].x, c[3].x});
    float y0 = std::min({c[0].y, c[1].y, c[2].y, c[3].y}), y1 = std::max({c[0].y, c[1].y, c[2].y, c[3].y});
    TextureId white = sources_.White().id;
    // Draws one rectangle, cut to the image's own box. A band with nothing left is dropped, as
    // happens when the hole reaches past the image.
    auto band = [&](float ax, float ay, float bx, float by) {
        ax = std::max(ax, x0), bx = std::min(bx, x1), ay = std::max(ay, y0), by = std::min(by, y1);
        if (bx <= ax || by <= ay) return;
        Vector2 q[4] = {{ax, ay}, {ax, by}, {bx, by}, {bx, ay}};
        Quad(white, q, 0, 0, 1, 1, color);
    };
    float top = centre.y + hy, bottom = centre.y - hy;
    // Full-width bands above and below, with the sides filled in between. They must not overlap,
    // or a translucent colour would be darker where two meet.
    band(x0, top, x1, y1);
    band(x0, y0, x1, bottom);
    if (!circle) {
        band(x0, bottom, centre.x - hx, top);
        band(centre.x + hx, bottom, x1, top);
        return;
    }
    // Rows of the circle's bounding box, dimmed outside the circle.
    const float step = 2;
    for (float y = bottom; y < top; y += step) {
        float mid = std::min(y + step * 0.5f, top) - centre.y;
        // Half the width of the circle at the row's middle: with radius 10 and 6 above the centre,
        // sqrt(100 - 36) = 8. The max keeps rounding at the rim from giving a negative root.
        float dx = std::sqrt(std::max(0.0f, hx * hx - mid * mid));
        // The last row ends at top so that it does not run into the upper band.
        float yb = std::min(y + step, top);
        band(x0, y, centre.x - dx, yb);
        band(centre.x + dx, y, x1, yb);
    }
}

// Lays out a label in the upright box around its rectangle. The text is rasterised at its final
// size in screen pixels and then placed by alignment.
void SceneWalk::DrawText(engine::Text& text, engine::Canvas& canvas, float alpha) {
    if (text.text().empty()) return;
    engine::RectTransform* rt = text.rectTransform();
    if (!rt) return;
    Vector2 c[4];
    ScreenCorners(*rt, canvas, c);
    float x0 = std::min({c[0].x, c[1].x, c[2].x, c[3].x}), x1 = std::max({c[0].x, c[1].x, c[2].x, c[3].x});
    float y0 = std::min({c[0].y, c[1].y, c[2].y, c[3].y}), y1 = std::max({c[0].y, c[1].y, c[2].y, c[3].y});
    engine::Rect local = rt->rect();
    // Screen pixels per canvas unit, from the label's own rectangle.
    float scale = local.height > 0 ? (y1 - y0) / local.height : local.width > 0 ? (x1 - x0) / local.width : 1;
    // Written as a negation so that a scale that is not a number is turned away as well.
    if (!(scale > 0)) return;
    bool bold =
        text.fontStyle == engine::FontStyle::Bold || text.fontStyle == engine::FontStyle::BoldAndItalic;
    int a = static_cast<int>(text.alignment);
    // The alignment's value counts three columns per row: 5 is column 2, row 1, that is right and
    // middle.
    int halign = a % 3, valign = a / 3; // valign 0 upper, 1 middle, 2 lower
    int wrap = std::max(1, static_cast<int>(std::floor(x1 - x0)));
    int px = std::max(4, static_cast<int>(std::lround(text.fontSize * scale)));
    if (text.bestFit) {
        int w = 0, h = 0;
        // Best fit shrinks by a tenth at a time, down to half the size: 40, 36, 32, 28, 25, 22,
        // 20. It stops as soon as the height fits within one pixel, or when the text cannot be
        // measured.
        int minPx = std::max(4, px / 2);
        while (px > minPx && sources_.MeasureLabel(text.text(), px, bold, wrap, w, h) && h > (y1 - y0) + 1)
            px = std::max(minPx, px * 9 / 10);
    }
    const DrawSources::Texture label = sources_.Label(text.text(), px, bold, wrap, halign);
    if (!label.id) return;
    float w = static_cast<float>(label.width), h = static_cast<float>(label.height);
    float lx = halign == 0 ? x0 : halign == 1 ? (x0 + x1 - w) / 2 : x1 - w;
    // For the middle row with y from 100 to 200 and a text 40 high, the top edge is at 170 and the
    // text covers 130 to 170.
    float ty = valign == 0 ? y1 : valign == 1 ? (y0 + y1 + h) / 2 : y0 + h; // top edge, y up
    // The outline is painted first, so the letters lie on top of it.
    if (text.outlineWidth > 0) {
        int o = std::max(1, static_cast<int>(std::lround(text.outlineWidth * scale)));
        const DrawSources::Texture outline = sources_.Label(text.text(), px, bold, wrap, halign, o);
        if (outline.id) {
            // The outline face is o pixels larger on every side: it sits o up and left.
            float ow = static_cast<float>(outline.width), oh = static_cast<float>(outline.height);
            float ox = lx - o, oy = ty + o;
            Vector2 oq[4] = {{ox, oy - oh}, {ox, oy}, {ox + ow, oy}, {ox + ow, oy - oh}};
            Color oc = text.outlineColor;
            // Takes the text colour's alpha as well, so the outline fades along with the letters.
            oc.a *= alpha * text.color().a;
            Quad(outline.id, oq, 0, 0, 1, 1, oc);
        }
    }
    Vector2 q[4] = {{lx, ty - h}, {lx, ty}, {lx + w, ty}, {lx + w, ty - h}};
    Color color = text.color();
    color.a *= alpha;
    Quad(label.id, q, 0, 0, 1, 1, color);
}

void SceneWalk::DrawOverlay() {
    auto* overlay = engine::World::Current().FindService<engine::Overlay>();
    if (!overlay) return;
    // The last canvas drawn leaves its clip in the list, and the overlay covers the whole screen.
    SetClip(nullptr);
    TextureId white = sources_.White().id;
    auto box = [&](engine::Rect r, Color col) {
        Vector2 q[4] = {
            {r.x, r.y}, {r.x, r.y + r.height}, {r.x + r.width, r.y + r.height}, {r.x + r.width, r.y}};
        Quad(white, q, 0, 0, 1, 1, col);
    };
    auto label = [&](const std::string& s, engine::Rect r, int px, int valign) {
        const DrawSources::Texture l = sources_.Label(s, px, true, std::max(1, static_cast<int>(r.width)), 1);
        if (!l.id) return;
        float w = static_cast<float>(l.width), h = static_cast<float>(l.height);
        float x = r.x + (r.width - w) / 2;
        // A title hangs half its font size below the top edge; anything else is centred in height.
        float top = valign == 0 ? r.y + r.height - px * 0.5f : r.y + (r.height + h) / 2;
        Vector2 q[4] = {{x, top - h}, {x, top}, {x + w, top}, {x + w, top - h}};
        Quad(l.id, q, 0, 0, 1, 1, Color::white());
    };
    for (const auto& item : overlay->items()) {
        box(item.rect, item.background);
        // The size follows the screen: 1920 high gives 48 for body and buttons and 72 for the
        // title, with 16 as the smallest body size.
        int px = std::max(16, static_cast<int>(engine::Screen::height() / 40));
        if (!item.title.empty()) label(item.title, item.rect, px * 3 / 2, 0);
        // Centred in the lower four fifths, which leaves the top of the box to the title.
        if (!item.body.empty())
            label(item.body, {item.rect.x, item.rect.y, item.rect.width, item.rect.height * 0.8f}, px, 1);
        // A strip 12 pixels high along the bottom edge, as long as the progress made.
        if (item.progress > 0)
            box({item.rect.x, item.rect.y, item.rect.width * std::clamp(item.progress, 0.0f, 1.0f), 12},
                {1, 1, 1, 0.8f});
        for (const auto& b : item.buttons) {
            box(b.rect, {0.25f, 0.55f, 0.3f, 0.95f});
            label(b.label.empty() ? b.id : b.label, b.rect, px, 1);
        }
    }
}

// Replays the recorded GUI calls in order, from their own top-left coordinates. Scroll views are
// kept as a stack, so each end call closes the view opened last.
void SceneWalk::DrawGuiCalls() {
    auto* overlay = engine::World::Current().FindService<engine::Overlay>();
    if (!overlay || overlay->guiCalls().empty()) return;
    // GUI coordinates run from the top left; the list's from the bottom left.
    const float h = static_cast<float>(screenHeight_);
    const TextureId white = sources_.White().id;
    constexpr float kDefaultSize = 36; // the log lines, readable on a phone held upright
    const Color kScrollBackground{235 / 255.0f, 235 / 255.0f, 235 / 255.0f, 200 / 255.0f};
    auto box = [&](float x, float y, float w, float bh, Color c) {
        // With a screen 1000 high, a box at y = 100 and 50 high covers 850 to 900 in the list.
        Vector2 q[4] = {{x, h - y - bh}, {x, h - y}, {x + w, h - y}, {x + w, h - y - bh}};
        Quad(white, q, 0, 0, 1, 1, c);
    };
    // The label's top-left corner at (x, y); its height, 0 when nothing was drawn.
    auto label = [&](const std::string& text, float x, float y, float size, int wrap, Color c) {
        const DrawSources::Texture l =
            sources_.Label(text, std::max(4, static_cast<int>(std::lround(size))), false, wrap, 0);
        // Returning 0 leaves the layout cursor where it is, so a label that was not drawn takes up
        // no room.
        if (!l.id) return 0.0f;
        const float w = static_cast<float>(l.width), lh = static_cast<float>(l.height);
        Vector2 q[4] = {{x, h - y - lh}, {x, h - y}, {x + w, h - y}, {x + w, h - y - lh}};
        Quad(l.id, q, 0, 0, 1, 1, c);
        return lh;
    };
    // Open scroll views: where their layout continues, and the clip outside them.
    struct View {
        float x, y, width;
        float cursor;
        bool clipped;
        ClipRect outside;
    };
    std::vector<View> views;
    for (const engine::GUICall& call : overlay->guiCalls()) {
        const float size = call.style.fontSize > 0 ? static_cast<float>(call.style.fontSize) : kDefaultSize;
        const Color colour = call.TextColor();
        switch (call.type) {
        case engine::GUICallType::Label:
            // Inside an open view a layout label goes below the one before it, wrapped to the
            // view's width. Other labels stand at their own position with a wrap of 0.
            if (call.layout && !views.empty()) {
                View& v = views.back();
                v.cursor +=
                    label(call.text, v.x, v.cursor, size, std::max(1, static_cast<int>(v.width)), colour);
            } else {
                label(call.text, call.rect.x, call.rect.y, size, 0, colour);
            }
            break;
        case engine::GUICallType::Toggle: {
            const float x = call.rect.x, y = call.rect.y, line = 2;
            box(x, y, size, line, colour);
            box(x, y + size - line, size, line, colour);
            box(x, y, line, size, colour);
            box(x + size - line, y, line, size, colour);
            // A switched-on toggle shows a square of half the size in the middle of the frame.
            if (call.value) box(x + size * 0.25f, y + size * 0.25f, size * 0.5f, size * 0.5f, colour);
            label(call.text, x + size * 1.3f, y, size, 0, colour);
            break;
        }
        case engine::GUICallType::BeginScrollView: {
            // The cursor starts above the view by the scrolled distance: y = 100 scrolled by 30
            // starts at 70, and the clip hides what lies above 100.
            View v{call.rect.x, call.rect.y, call.rect.width, call.rect.y - call.scroll.y, false, {}};
            // clip() reports all zeros when none is set, so the flag records whether there was one
            // to restore. Both are read before the view sets its own clip.
            v.clipped = list_->clip() != ClipRect{};
            v.outside = list_->clip();
            box(call.rect.x, call.rect.y, call.rect.width, call.rect.height, kScrollBackground);
            const ClipRect inside{static_cast<int>(std::floor(call.rect.x)),
                                  static_cast<int>(std::floor(h - call.rect.y - call.rect.height)),
                                  static_cast<int>(std::ceil(call.rect.width)),
                                  static_cast<int>(std::ceil(call.rect.height))};
            SetClip(&inside);
            views.push_back(v);
            break;
        }
        case engine::GUICallType::EndScrollView:
            // An end without a matching begin is ignored.
            if (views.empty()) break;
            SetClip(views.back().clipped ? &views.back().outside : nullptr);
            views.pop_back();
            break;
        }
    }
    // A view that was left open must not leave its clip in force.
    SetClip(nullptr);
}

} // namespace frontend
