#pragma once
// Colliders. A solid collider belongs to the body on its object or nearest
// ancestor (else it is static); a trigger is its own sensor that follows its
// object and reports entries and exits.

#include "engine/core/component.h"
#include "engine/core/signal.h"
#include "engine/core/transform.h"
#include "engine/physics/detail/bullet_world.h"
#include "engine/physics/mesh_source.h"

#include <glm/vec3.hpp>

#include <memory>
#include <string>

namespace eng::render {
class Mesh;
}

namespace eng::physics {

class PhysicsWorld;
class Rigidbody;

// Axis-aligned world bounds; empty while the collider is out of the world.
struct Bounds {
    glm::vec3 min{0.0f};
    glm::vec3 max{0.0f};
    bool empty = true;
    glm::vec3 Center() const { return (min + max) * 0.5f; }
    glm::vec3 Size() const { return max - min; }
};

class Collider : public Component {
public:
    bool IsTrigger() const { return isTrigger; }
    void SetIsTrigger(bool trigger);
    glm::vec3 Center() const { return center; }
    void SetCenter(glm::vec3 center);
    Bounds WorldBounds() const;
    Rigidbody* AttachedRigidbody() const;
    // Enabled, on an active object, and registered.
    bool InWorld() const;

    // A trigger's entries and exits, carrying the other collider. Asking for
    // them makes the trigger listened: its touching set is kept from then on.
    Signal<Collider&>& TriggerEntered() {
        Listen();
        return entered_;
    }
    Signal<Collider&>& TriggerLeft() {
        Listen();
        return left_;
    }
    bool Listened() const { return listened_; }

    void Describe(FieldVisitor& v) override;
    void OnCreated() override;
    void OnEnabledChanged() override;
    void OnDestroyed() override;

    // --- the physics world's side ---
    virtual detail::ShapeDef Shape() const = 0;
    detail::Id ColliderId() const { return id_; }
    void Attach(PhysicsWorld* world, detail::Id id) {
        world_ = world;
        id_ = id;
    }
    Rigidbody* owner = nullptr;   // the body it is registered with
    uint64_t seenVersion = 0;     // transform version last flushed
    glm::vec3 seenScale{1.0f};
    uint64_t seenReparents = 0;   // Transform::Reparents() when its body was last looked for
    size_t registryIndex = 0;     // place in the physics world's list
    size_t quietIndex = 0;        // place among the triggers nobody listens to
    int componentsSeen = -1;      // its object's component count when last looked at
    bool pendingFlush = false;
    // In the Bullet world, as the physics world last put it there: the flush
    // passes over one that is not without reading Bullet's record.
    bool inBulletWorld = false;
    bool countedTrigger = false;  // as its object's watch counts it
    Transform::Listener* watch = nullptr;  // what hears of its object's moves
    // Makes a trigger listened (asking for its signals does this).
    void Listen();

protected:
    // A field the shape depends on changed.
    void ShapeChanged();
    bool CheckFinite(const char* what, float value) const;
    bool CheckFinite(const char* what, glm::vec3 value) const;
    // Finite and not negative, else an error naming the object; for the setters.
    bool CheckSize(const char* what, float value) const;
    bool CheckSize(const char* what, glm::vec3 value) const;
    // Authored sizes that are negative are refused once, at creation, as a
    // body's mass is: an error, and the default in their place.
    virtual void CheckAuthoredSize() {}
    PhysicsWorld* world_ = nullptr;
    detail::Id id_ = 0;

    bool isTrigger = false;
    glm::vec3 center{0.0f};

private:
    bool listened_ = false;
    Signal<Collider&> entered_;
    Signal<Collider&> left_;
    DisposablePtr layerSubscription_;
};

class BoxCollider : public Collider {
public:
    glm::vec3 Size() const { return size; }
    void SetSize(glm::vec3 size);
    void Describe(FieldVisitor& v) override;
    detail::ShapeDef Shape() const override;

private:
    void CheckAuthoredSize() override;
    glm::vec3 size{1.0f};
};

class SphereCollider : public Collider {
public:
    float Radius() const { return radius; }
    // Also while inactive: the new radius applies on reactivation.
    void SetRadius(float radius);
    void Describe(FieldVisitor& v) override;
    detail::ShapeDef Shape() const override;

private:
    void CheckAuthoredSize() override;
    float radius = 0.5f;
};

class CapsuleCollider : public Collider {
public:
    float Radius() const { return radius; }
    void SetRadius(float radius);
    float Height() const { return height; }  // end to end, caps included
    void SetHeight(float height);
    int Direction() const { return direction; }  // 0 x, 1 y, 2 z
    void SetDirection(int direction);
    void Describe(FieldVisitor& v) override;
    detail::ShapeDef Shape() const override;

private:
    void CheckAuthoredSize() override;
    float radius = 0.5f;
    float height = 2.0f;
    int direction = 1;
};

// A triangle mesh whose vertices may change every frame: only the changed
// region is refitted, and sleeping bodies over it are woken.
class MeshCollider : public Collider {
public:
    // The mesh to collide with; kept alive by the collider.
    void SetMesh(std::shared_ptr<render::Mesh> mesh);
    // Any other source; the caller keeps it alive while the collider uses it.
    void SetSource(const MeshSource* source);
    const MeshSource* Source() const { return source_; }
    detail::MeshRefitStats Stats() const;

    void Describe(FieldVisitor& v) override;
    void OnCreated() override;
    detail::ShapeDef Shape() const override;

private:
    std::string mesh;  // authored: a built-in primitive's name
    std::shared_ptr<MeshSource> owned_;
    const MeshSource* source_ = nullptr;
};

}  // namespace eng::physics
