/*
 * Answers ray casts and sphere sweeps against the enabled box colliders of the current world.
 * Enabling a collider puts it on the world's list, and disabling or detaching takes it off. A
 * query filters by layer, turns its ray into the box's local frame, where the box is axis-aligned
 * around the origin, and turns the contact back into world space. World boxes are cached in the
 * colliders: with autoSync on, a query checks the cache at each box it reads; with it off,
 * BeginQuery must run first, as it decides whether the boxes need a sync.
 */
#include "engine/Physics.h"

#include <cmath>
#include <limits>

#include <nlohmann/json.hpp>

#include "engine/GameObject.h"
#include "engine/SlotList.h"
#include "engine/Time.h"
#include "engine/World.h"

namespace engine {

// -- the collider list ------------------------------------------------------------------------

/// The per-world list of enabled colliders on active objects that queries walk, in the
/// order they were enabled.
class PhysicsScene : public WorldService {
public:
    // With create false the result may be null, which callers take to mean that there is nothing
    // to query or remove.
    static PhysicsScene* Of(World* world, bool create) {
        if (!world) return nullptr;
        return create ? &world->GetService<PhysicsScene>() : world->FindService<PhysicsScene>();
    }
    bool autoSync = true;

    void Add(BoxCollider* c) {
        listChanged_ = true;
        // No query walks the list while a collider is enabled.
        colliders_.CompactIfSparse(32, 2);
        colliders_.Add(c);
    }
    void Remove(BoxCollider* c) {
        // Forces a new sync before the next frame-synced query, so synced_ is not walked while it
        // still points to a collider that has left.
        listChanged_ = true;
        colliders_.Remove(c);
    }
    const std::vector<BoxCollider*>& colliders() const { return colliders_.items(); }

    /// The listed colliders as of the last sync, packed for the first rejection.
    struct Synced {
        BoxCollider* collider;
        Vector3 center;
        float radius;
        // The layer as a single bit, so a mask test is one AND: layer 3 gives 8. Like the pose, it
        // is the value at the sync.
        unsigned layerBit;
    };
    const std::vector<Synced>& synced() const { return synced_; }

    /// Starts a query; in frame-synced mode, syncs once per frame.
    void BeginQuery() {
        // After a sync in frame 7, further queries in frame 7 reuse it unless a collider joined or
        // left; the first query in frame 8 syncs again.
        if (!autoSync && (listChanged_ || syncedFrame_ != Time::frameCount())) Sync();
    }

    /// Brings every listed collider's box up to date with its transforms.
    void Sync() {
        Vector3 c, h;
        Quaternion r;
        float b;
        synced_.clear();
        for (BoxCollider* col : colliders_.items())
            if (col) {
                // This call also refreshes the box stored in the collider, which SyncedBox later
                // hands out without a check.
                col->WorldBox(c, r, h, b);
                synced_.push_back({col, c, b, 1u << (col->gameObject()->layer() & 31)});
            }
        syncedFrame_ = Time::frameCount();
        listChanged_ = false;
    }

private:
    int syncedFrame_ = -1;
    // Starts true so that the first frame-synced query syncs whatever the frame number is.
    bool listChanged_ = true;
    std::vector<Synced> synced_;

    SlotList<BoxCollider, &BoxCollider::slot_> colliders_; // null where a collider left
};

// -- BoxCollider --------------------------------------------------------------------------------

BoxCollider::BoxCollider(const BoxCollider& other)
    : ComponentOf(other), center(other.center), size(other.size), isTrigger(other.isTrigger) {}

BoxCollider::~BoxCollider() = default;

// The slot test keeps a collider from being listed twice. The first one enabled creates the
// world's scene.
void BoxCollider::OnEnable() {
    GameObject* go = gameObject();
    // Templates stay outside the scene and are never hit.
    if (slot_ < 0 && go && !go->IsAsset())
        if (auto* scene = PhysicsScene::Of(go->world(), true)) scene->Add(this);
}

void BoxCollider::OnDisable() {
    OnDetaching();
}

// Reached from OnDisable as well as on its own; a collider that is no longer listed has a negative
// slot and returns at once.
void BoxCollider::OnDetaching() {
    if (slot_ < 0) return;
    if (GameObject* go = gameObject())
        if (auto* scene = PhysicsScene::Of(go->world(), false)) scene->Remove(this);
}

bool BoxCollider::IsQueryable() const {
    return IsAlive() && isActiveAndEnabled();
}

// center and size are public fields that change without notice, so they are compared with the
// copies taken by Recompute. cached_ covers the time before the first computation, when the keys
// mean nothing.
bool BoxCollider::CacheValid() const {
    return cached_ && keyCenter_ == center && keySize_ == size && poseStamp_ == transform()->WorldStamp();
}

void BoxCollider::Recompute() const {
    Transform* t = transform();
    worldCenter_ = t->TransformPoint(center);
    worldRotation_ = t->rotation();
    Vector3 s = Vector3::Scale(size, t->lossyScale());
    // A mirrored object has a negative scale, but the box tests need extents of zero or more: size
    // 2 at scale -3 gives 3, not -3.
    halfExtents_ = {std::fabs(s.x) * 0.5f, std::fabs(s.y) * 0.5f, std::fabs(s.z) * 0.5f};
    // The distance from the centre to a corner, so the sphere holds the box in any rotation.
    boundingRadius_ = halfExtents_.magnitude();
    keyCenter_ = center;
    keySize_ = size;
    poseStamp_ = t->WorldStamp();
    cached_ = true;
}

void BoxCollider::WorldBox(Vector3& worldCenter, Quaternion& rotation, Vector3& halfExtents,
                           float& boundingRadius) const {
    if (!CacheValid()) Recompute();
    worldCenter = worldCenter_;
    rotation = worldRotation_;
    halfExtents = halfExtents_;
    boundingRadius = boundingRadius_;
}

void BoxCollider::WorldBox(Vector3& worldCenter, Quaternion& rotation, Vector3& halfExtents) const {
    float r;
    WorldBox(worldCenter, rotation, halfExtents, r);
}

namespace {
// A missing key arrives here as a null value, which is not an array, and so keeps the default.
Vector3 V3(const nlohmann::json& j, Vector3 def) {
    if (!j.is_array() || j.size() < 3) return def;
    return {j[0].get<float>(), j[1].get<float>(), j[2].get<float>()};
}
} // namespace

void BoxCollider::Load(const nlohmann::json& d) {
    center = V3(d.value("center", nlohmann::json()), center);
    size = V3(d.value("size", nlohmann::json()), size);
    isTrigger = d.value("isTrigger", isTrigger);
    // Comes last, so whatever enabling sets off already sees the loaded box.
    SetEnabled(d.value("enabled", enabled()));
}

// -- geometry in a box's local frame (box = [-h, h]) ------------------------------------------

namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();

/// Slab test of a ray against [lo, hi]; the entry and exit distances along the ray.
bool RayAabb(Vector3 p, Vector3 d, Vector3 lo, Vector3 hi, float& tEnter, float& tExit) {
    // Begins with the whole line and cuts it down axis by axis. From x = -5 along +x, the slab
    // [-1, 1] leaves the stretch 4 to 6.
    tEnter = -kInf;
    tExit = kInf;
    for (int i = 0; i < 3; ++i) {
        float pi = p[i], di = d[i], l = lo[i], h = hi[i];
        // A ray parallel to the slab is inside it for its whole length or not at all; dividing by
        // di would give infinities or NaN.
        if (std::fabs(di) < 1e-12f) {
            if (pi < l || pi > h) return false;
            continue;
        }
        float inv = 1.0f / di;
        float t1 = (l - pi) * inv, t2 = (h - pi) * inv;
        // A ray running toward the negative side meets the high face first.
        if (t1 > t2) std::swap(t1, t2);
        tEnter = std::max(tEnter, t1);
        tExit = std::min(tExit, t2);
        if (tEnter > tExit) return false;
    }
    // Only a box wholly behind the origin fails here. From inside the box tEnter is negative,
    // which callers must handle.
    return tExit >= 0;
}

/// First t >= 0 at which the ray comes within r of the point c.
bool RaySphere(Vector3 p, Vector3 d, Vector3 c, float r, float& t) {
    Vector3 m = p - c;
    float b = Vector3::Dot(m, d);
    float cc = Vector3::Dot(m, m) - r * r;
    // Outside the sphere and heading away from it.
    if (cc > 0 && b > 0) return false;
    float disc = b * b - cc;
    if (disc < 0) return false;
    // The nearer root. Starting 5 before the centre with r = 2: b = -5, cc = 21, disc = 4, t = 3.
    // From inside the sphere the root is negative and becomes 0.
    t = std::max(0.0f, -b - std::sqrt(disc));
    return true;
}

/// First t >= 0 at which the ray comes within r of the segment a-b (d unit length).
bool RayCapsule(Vector3 p, Vector3 d, Vector3 a, Vector3 b, float r, float& t) {
    float best = kInf, s;
    Vector3 ab = b - a, ao = p - a;
    float abab = Vector3::Dot(ab, ab), abd = Vector3::Dot(ab, d), abao = Vector3::Dot(ab, ao);
    // The squared length of ab times the squared sine of its angle to d. Near zero the ray runs
    // along the segment or the segment is a point, so the end spheres alone decide.
    float A = abab - abd * abd;
    if (A > 1e-9f) {
        float B = abab * Vector3::Dot(ao, d) - abao * abd;
        float C = abab * Vector3::Dot(ao, ao) - abao * abao - r * r * abab;
        float disc = B * B - A * C;
        if (disc >= 0) {
            float t0 = (-B - std::sqrt(disc)) / A;
            // The contact's position along ab, scaled by the length of ab, so 0 to abab spans the
            // segment. For a segment from 0 to 4 on x, r = 1 and a ray going down from (2, 5, 0):
            // A = 16, B = -80, C = 384, t0 = 4, along = 8, a hit on the side.
            float along = abao + t0 * abd;
            if (t0 >= 0 && along >= 0 && along <= abab) best = t0;
        }
    }
    if (RaySphere(p, d, a, r, s)) best = std::min(best, s);
    if (RaySphere(p, d, b, r, s)) best = std::min(best, s);
    if (best == kInf) return false;
    t = best;
    return true;
}

// Bits 1, 2 and 4 pick the positive side on x, y and z: 5 gives (h.x, -h.y, h.z).
Vector3 Corner(Vector3 h, int bits) {
    return {(bits & 1) ? h.x : -h.x, (bits & 2) ? h.y : -h.y, (bits & 4) ? h.z : -h.z};
}

// The point of the box nearest to c; a point inside comes back unchanged.
Vector3 ClampToBox(Vector3 c, Vector3 h) {
    return {Mathf::Clamp(c.x, -h.x, h.x), Mathf::Clamp(c.y, -h.y, h.y), Mathf::Clamp(c.z, -h.z, h.z)};
}

/// A sphere of radius r moving from p along the unit direction d against the box [-h, h]
/// (the origin is known to be outside the rounded box): the first contact distance.
bool SweepSphereBox(Vector3 p, Vector3 d, float r, Vector3 h, float& t) {
    // The box grown by r encloses the rounded box, so a ray that misses it cannot touch. Only near
    // edges and corners does it reach too far, which the cases below sort out.
    Vector3 e{h.x + r, h.y + r, h.z + r};
    float tEnter, tExit;
    if (!RayAabb(p, d, -e, e, tEnter, tExit)) return false;
    // The origin may already lie in the grown box beside an edge without touching the rounded one.
    tEnter = std::max(tEnter, 0.0f);
    Vector3 q = p + d * tEnter;
    int u = 0, v = 0;
    for (int i = 0; i < 3; ++i) {
        if (q[i] < -h[i]) u |= 1 << i;
        if (q[i] > h[i]) v |= 1 << i;
    }
    // One bit for each axis on which q lies beyond the box, with v telling the positive side. With
    // u = 2 and v = 1, m is 3 and the free axis is z: the edge runs from corner 1 to corner 5.
    int m = u | v;
    // True for no bit or one bit: 4 & 3 is 0, while 3 & 2 is not.
    if ((m & (m - 1)) == 0) { // inside a face's slab: the expanded box is exact there
        t = tEnter;
        return true;
    }
    if (m == 7) { // a corner region: the three edges meeting at that corner
        // v alone names the corner, as the axes missing from it are on the negative side. Flipping
        // one bit gives the far end of each edge that meets there.
        Vector3 c = Corner(h, v);
        float best = kInf, s;
        for (int bit : {1, 2, 4})
            if (RayCapsule(p, d, c, Corner(h, v ^ bit), r, s)) best = std::min(best, s);
        if (best == kInf) return false;
        t = best;
        return true;
    }
    // An edge region: the edge runs along the one axis not in m.
    return RayCapsule(p, d, Corner(h, v), Corner(h, v | (7 ^ m)), r, t);
}

template <class F>
void ForEachCandidate(int layerMask, F&& f) {
    if (!World::HasCurrent()) return;
    // Does not create a scene: without one, no collider of this world has been listed.
    auto* scene = PhysicsScene::Of(&World::Current(), false);
    if (!scene) return;
    // Must come before the walk, because RayBox reads the synced boxes unchecked when autoSync is
    // off.
    scene->BeginQuery();
    const auto& list = scene->colliders();
    for (size_t i = 0; i < list.size(); ++i) {
        BoxCollider* c = list[i];
        // Listed colliders are enabled on active objects (OnEnable / OnDisable).
        if (!c) continue;
        // Layer 2 gives bit 4, which DefaultRaycastLayers leaves out, so the collider is skipped;
        // AllLayers has all bits set.
        if (((1u << (c->gameObject()->layer() & 31)) & static_cast<unsigned>(layerMask)) == 0) continue;
        f(c, *scene);
    }
}

bool RayBox(const Ray& ray, float maxDistance, BoxCollider* c, PhysicsScene& scene, RaycastHit& hit) {
    Vector3 wc, h;
    Quaternion rot;
    float bound;
    if (scene.autoSync)
        c->WorldBox(wc, rot, h, bound);
    else
        c->SyncedBox(wc, rot, h, bound);
    // Rotation keeps lengths, so a distance along the local ray is also the world distance,
    // provided the direction has unit length. Raycast and RaycastAll normalize it first.
    Quaternion inv = rot.Inverse();
    Vector3 p = inv * (ray.origin - wc), d = inv * ray.direction;
    float tEnter, tExit;
    if (!RayAabb(p, d, -h, h, tEnter, tExit)) return false;
    if (tEnter < 0 || tEnter > maxDistance) return false; // behind, inside or too far
    Vector3 q = p + d * tEnter;
    Vector3 n{};
    // The face that was hit is the one q lies closest to. With h = (1, 1, 1) and q = (-1, 0.3,
    // 0.2) the gaps are 0, 0.7 and 0.8, so the normal is -x. On an edge the lower axis wins.
    int axis = 0;
    float bestGap = kInf;
    for (int i = 0; i < 3; ++i) {
        float gap = std::fabs(std::fabs(q[i]) - h[i]);
        if (gap < bestGap) {
            bestGap = gap;
            axis = i;
        }
    }
    (axis == 0 ? n.x : axis == 1 ? n.y : n.z) = q[axis] >= 0 ? 1.0f : -1.0f;
    hit.collider = c;
    hit.transform = c->transform();
    hit.distance = tEnter;
    hit.point = wc + rot * q;
    hit.normal = rot * n;
    return true;
}

} // namespace

// -- transform sync -------------------------------------------------------------------------------

bool Physics::autoSyncTransforms() {
    auto* scene = World::HasCurrent() ? PhysicsScene::Of(&World::Current(), false) : nullptr;
    // Without a scene the default holds, and asking does not create one.
    return !scene || scene->autoSync;
}

void Physics::SetAutoSyncTransforms(bool value) {
    // Creates the scene if need be, since the setting is stored there.
    if (auto* scene = World::HasCurrent() ? PhysicsScene::Of(&World::Current(), true) : nullptr)
        scene->autoSync = value;
}

void Physics::SyncTransforms() {
    if (auto* scene = World::HasCurrent() ? PhysicsScene::Of(&World::Current(), false) : nullptr) {
        scene->BeginQuery();
        // Unlike BeginQuery, this takes the poses again even if the frame was already synced.
        scene->Sync();
    }
}

// -- queries ------------------------------------------------------------------------------------

bool Physics::Raycast(const Ray& ray, float maxDistance, int layerMask, RaycastHit& hit) {
    Ray r{ray.origin, ray.direction.normalized()};
    // A zero direction has no unit vector and hits nothing.
    if (r.direction.sqrMagnitude() == 0) return false;
    bool found = false;
    RaycastHit h;
    ForEachCandidate(layerMask, [&](BoxCollider* c, PhysicsScene& scene) {
        // Tests into h, so the caller's hit stays untouched unless something is found. The strict
        // comparison lets the collider enabled first win a tie.
        if (RayBox(r, maxDistance, c, scene, h) && (!found || h.distance < hit.distance)) {
            hit = h;
            found = true;
        }
    });
    return found;
}

std::vector<RaycastHit> Physics::RaycastAll(const Ray& ray, float maxDistance, int layerMask) {
    std::vector<RaycastHit> out;
    Ray r{ray.origin, ray.direction.normalized()};
    if (r.direction.sqrMagnitude() == 0) return out;
    RaycastHit h;
    ForEachCandidate(layerMask, [&](BoxCollider* c, PhysicsScene& scene) {
        if (RayBox(r, maxDistance, c, scene, h)) out.push_back(h);
    });
    return out;
}

std::vector<RaycastHit> Physics::SphereCastAll(Vector3 origin, float radius, Vector3 direction,
                                               float maxDistance, int layerMask) {
    std::vector<RaycastHit> out;
    SphereCastNonAlloc(origin, radius, direction, maxDistance, layerMask, out);
    return out;
}

int Physics::SphereCastNonAlloc(Vector3 origin, float radius, Vector3 direction, float maxDistance,
                                int layerMask, std::vector<RaycastHit>& results) {
    // Clearing keeps the vector's capacity, so a buffer used again need not allocate.
    results.clear();
    Vector3 dir = direction.normalized();
    // A negative radius has to stop here, because the tests below square it.
    if (dir.sqrMagnitude() == 0 || radius < 0 || maxDistance < 0) return 0;
    // The exact test of one box, after the swept capsule touched its bounding sphere.
    auto exact = [&](BoxCollider* c, Vector3 wc, Quaternion rot, Vector3 h) {
        Quaternion inv = rot.Inverse();
        Vector3 p = inv * (origin - wc), d = inv * dir;
        RaycastHit hit;
        hit.collider = c;
        hit.transform = c->transform();
        // Handles a sphere that touches at the start, and so ensures what SweepSphereBox requires:
        // an origin outside the rounded box.
        Vector3 nearest = ClampToBox(p, h);
        if ((p - nearest).sqrMagnitude() <= radius * radius) {
            hit.distance = 0;
            hit.point = Vector3::zero();
            hit.normal = -dir;
            results.push_back(hit);
            return;
        }
        float t;
        if (!SweepSphereBox(p, d, radius, h, t) || t > maxDistance) return;
        // The sphere's centre at contact; the nearest box point is where they touch. With h = (1,
        // 1, 1), radius 1 and p = (-5, 0, 0) moving along +x: t = 3, centre x = -2, contact x =
        // -1, normal -x.
        Vector3 centre = p + d * t;
        Vector3 q = ClampToBox(centre, h);
        Vector3 n = (centre - q).normalized();
        // With radius 0 the centre can lie on the box itself and give no direction.
        if (n.sqrMagnitude() == 0) n = -d;
        hit.distance = t;
        hit.point = wc + rot * q;
        hit.normal = rot * n;
        results.push_back(hit);
    };
    auto touches = [&](Vector3 wc, float bound) {
        // The point of the path nearest to the box centre. For a path of 10 along x, radius 1,
        // bound 2 and a centre at x = 14, along is 10 and the gap 4 exceeds the reach of 3, so the
        // box is skipped.
        float along = Mathf::Clamp(Vector3::Dot(wc - origin, dir), 0.0f, maxDistance);
        float reach = radius + bound;
        return (wc - (origin + dir * along)).sqrMagnitude() <= reach * reach;
    };
    PhysicsScene* scene = World::HasCurrent() ? PhysicsScene::Of(&World::Current(), false) : nullptr;
    if (scene && !scene->autoSync) {
        // Synced poses: a packed pass over centres and radii, then the exact test.
        scene->BeginQuery();
        for (const auto& e : scene->synced()) {
            if ((e.layerBit & static_cast<unsigned>(layerMask)) == 0 || !touches(e.center, e.radius))
                continue;
            Vector3 wc, h;
            Quaternion rot;
            float bound;
            // The packed entry holds just the centre and radius, so the full box is read from the
            // collider only for those that pass.
            e.collider->SyncedBox(wc, rot, h, bound);
            exact(e.collider, wc, rot, h);
        }
        return static_cast<int>(results.size());
    }
    ForEachCandidate(layerMask, [&](BoxCollider* c, PhysicsScene&) {
        Vector3 wc, h;
        Quaternion rot;
        float bound;
        // Here the box is checked against the transform at each read, so a collider moved earlier
        // in the frame is met at its new place.
        c->WorldBox(wc, rot, h, bound);
        if (touches(wc, bound)) exact(c, wc, rot, h);
    });
    return static_cast<int>(results.size());
}

} // namespace engine
