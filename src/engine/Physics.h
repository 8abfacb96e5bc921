#pragma once
// Scene queries against box colliders: ray casts and sphere sweeps filtered by a layer
// mask. Queries read the transforms as they stand at the moment of the call, so a
// collider moved earlier in the same frame is found at its new place (each collider
// keeps its world box and recomputes it only when a pose up its hierarchy changed).

#include <cstdint>
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"

namespace engine {

class PhysicsScene;
class Transform;
class World;

struct Ray {
    Vector3 origin;
    Vector3 direction;
    Vector3 GetPoint(float distance) const { return origin + direction * distance; }
};

/// An oriented box on its object: centre and size in the object's local space, so it
/// turns and scales with the object. Disabled colliders and colliders on inactive
/// objects are invisible to queries: a collider joins the world's query list when it
/// is enabled on an active object and leaves it when disabled or deactivated.
class BoxCollider : public ComponentOf<BoxCollider, Behaviour> {
public:
    static constexpr const char* kTypeName = "BoxCollider";

    BoxCollider() = default;
    BoxCollider(const BoxCollider& other);
    ~BoxCollider() override;

    Vector3 center{};
    Vector3 size{1, 1, 1};
    bool isTrigger = false;

    /// Whether queries see it: enabled, on an active scene object.
    bool IsQueryable() const;

    /// World centre, rotation and half extents (scaled by the object's lossy scale).
    void WorldBox(Vector3& worldCenter, Quaternion& rotation, Vector3& halfExtents) const;
    /// The same plus the radius of the box's bounding sphere.
    void WorldBox(Vector3& worldCenter, Quaternion& rotation, Vector3& halfExtents,
                  float& boundingRadius) const;

    /// Engine use: the box as of the last sync, unchecked.
    void SyncedBox(Vector3& worldCenter, Quaternion& rotation, Vector3& halfExtents,
                   float& boundingRadius) const {
        worldCenter = worldCenter_;
        rotation = worldRotation_;
        halfExtents = halfExtents_;
        boundingRadius = boundingRadius_;
    }

    void Load(const nlohmann::json& data) override;

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnDetaching() override;

private:
    friend class PhysicsScene;
    /// The cached world box is valid while centre, size and the transform's world pose
    /// stamp are those it was computed from.
    bool CacheValid() const;
    void Recompute() const;

    int slot_ = -1; // index in the world's query list; -1 when not listed
    mutable bool cached_ = false;
    mutable uint64_t poseStamp_ = 0;
    mutable Vector3 keyCenter_, keySize_;
    mutable Vector3 worldCenter_, halfExtents_;
    mutable Quaternion worldRotation_;
    mutable float boundingRadius_ = 0;
};

struct RaycastHit {
    BoxCollider* collider = nullptr;
    Transform* transform = nullptr;
    Vector3 point;
    Vector3 normal;
    float distance = 0;
};

class Physics {
public:
    static constexpr int AllLayers = -1;
    /// Every layer except "Ignore Raycast" (2).
    static constexpr int DefaultRaycastLayers = ~(1 << 2);

    /// The nearest collider the ray enters within maxDistance; colliders that contain
    /// the origin are not reported.
    static bool Raycast(const Ray& ray, float maxDistance, int layerMask, RaycastHit& hit);
    static bool Raycast(const Ray& ray, RaycastHit& hit) {
        return Raycast(ray, 1e30f, DefaultRaycastLayers, hit);
    }
    /// Every collider the ray enters, in the order the colliders were enabled.
    static std::vector<RaycastHit> RaycastAll(const Ray& ray, float maxDistance, int layerMask);

    /// Every collider a sphere of the radius touches while it moves from the origin
    /// along the direction for maxDistance, in the order the colliders were enabled. A collider the
    /// sphere already touches at the origin is reported with distance 0, point zero and
    /// the normal against the direction.
    static std::vector<RaycastHit> SphereCastAll(Vector3 origin, float radius, Vector3 direction,
                                                 float maxDistance, int layerMask);
    /// The same into a caller's buffer (cleared first); returns the hit count.
    static int SphereCastNonAlloc(Vector3 origin, float radius, Vector3 direction, float maxDistance,
                                  int layerMask, std::vector<RaycastHit>& results);

    // -- transform sync (per world) -----------------------------------------------------------
    /// On (the default), every query sees the transforms as they are at that moment. Off,
    /// queries see the poses as of the last sync, which happens at the first query of each
    /// frame, at the first query after a collider was enabled, and on SyncTransforms:
    /// cheaper when many queries run between moves, one frame late for moved objects.
    static bool autoSyncTransforms();
    static void SetAutoSyncTransforms(bool value);
    /// Takes the current poses of every enabled collider.
    static void SyncTransforms();
};

} // namespace engine
