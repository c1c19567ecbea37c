#pragma once
// Keeps an opening in the ground under the hole: the ground mesh's rim
// vertices (those near the hole's starting position) follow the hole, scaled
// about it by HoleSize, and the ground's collider takes the new shape.
//
// The ground object has an identity transform, so its mesh coordinates are
// world coordinates.
//
// When the ground is a GroundPlateMesh the hole is kept on the plate: its
// centre is clamped so that the whole rim, at the current size, stays inside
// the plate's square with a band of ground to spare. Without that the rim
// would be dragged off the plate and tear the ground into a wedge.

#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/render/mesh.h"

namespace eng {
namespace physics {
class MeshCollider;
}
namespace render {
class MeshFilter;
}
}  // namespace eng

namespace game {

class HoleManager : public eng::Component {
  public:
    eng::Handle<eng::render::MeshFilter> meshFilter;
    eng::Handle<eng::physics::MeshCollider> meshCollider;
    float standardDistance = 0.0f;

    float HoleSize() const { return holeSize_; }
    // Also brings the hole back onto the plate at the new size.
    void SetHoleSize(float size);

    // Clamps the hole's position so the rim at the current size lies on the
    // plate; true when it moved. Nothing to do without a plate.
    bool KeepOnPlate();
    // The band of plate kept between the rim and the plate's edge.
    static constexpr float kEdgeBand = 0.5f;

    // Rim vertex indices, ascending, and their offsets from the hole's
    // starting position, in the same order.
    const std::vector<int>& VerticesIndx() const { return verticesIndx_; }
    const std::vector<glm::vec3>& offSet() const { return offSet_; }

    void Describe(eng::FieldVisitor& v) override;

  private:
    void OnStarted() override;
    void OnAfterFrame(float dt) override;

    eng::render::MeshPtr _mesh;
    std::vector<int> verticesIndx_;
    std::vector<glm::vec3> offSet_;
    std::vector<glm::vec3> window_;  // the rim's span of the vertex array, reused every frame
    float holeSize_ = 0.0f;
    // The plate's square in world x and z, and the rim offsets' extent per
    // axis; no plate: bounds not set.
    bool hasPlate_ = false;
    glm::vec2 plateMin_{0.0f}, plateMax_{0.0f};
    glm::vec2 rimMin_{0.0f}, rimMax_{0.0f};
    const void* colliderSource_ = nullptr;  // what the collider read when it was handed _mesh
    // The pose last written: an unchanged rim is not written again, so the
    // ground is not refitted and the bodies on it may sleep.
    bool written_ = false;
    glm::vec3 writtenHole_{0.0f};
    float writtenSize_ = 0.0f;
};

}  // namespace game
