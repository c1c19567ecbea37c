#include "game/hole/hole_manager.h"

#include <glm/geometric.hpp>

#include "engine/assets/fields.h"
#include "engine/core/scene_object.h"  // before fields.h, whose handle code needs it
#include "engine/log/log.h"
#include "engine/physics/collider.h"
#include "engine/render/renderer.h"

namespace game {

void HoleManager::Describe(eng::FieldVisitor& v) {
    Component::Describe(v);
    v.Field("meshFilter", meshFilter);
    v.Field("meshCollider", meshCollider);
    v.Field("standardDistance", standardDistance);
}

void HoleManager::OnStarted() {
    eng::render::MeshFilter* filter = meshFilter.Get();
    if (!filter || !filter->SharedMesh()) {
        eng::log::Error(
            "HoleManager on '{}': meshFilter is not set or has no mesh, the ground keeps no opening",
            Object().Name());
        return;
    }
    filter->GetMesh();
    _mesh = filter->OwnMesh();

    const glm::vec3 hole = GetTransform().Position();
    const std::vector<glm::vec3>& vertices = _mesh->Positions();
    for (std::size_t i = 0; i < vertices.size(); ++i) {
        if (glm::distance(hole, vertices[i]) <= standardDistance) {
            verticesIndx_.push_back(static_cast<int>(i));
            offSet_.push_back(vertices[i] - hole);
        }
    }
    if (eng::physics::MeshCollider* collider = meshCollider.Get()) {
        collider->SetMesh(_mesh);
        colliderSource_ = collider->Source();
    }
}

void HoleManager::OnAfterFrame(float) {
    if (!_mesh || verticesIndx_.empty()) return;
    eng::physics::MeshCollider* collider = meshCollider.Get();
    // The collider reads the mesh's changes itself; it is handed the mesh again
    // only when something else took its place.
    if (collider && collider->Source() != colliderSource_) {
        collider->SetMesh(_mesh);
        colliderSource_ = collider->Source();
    }

    // Only the span from the first to the last rim vertex is copied and written
    // back: the vertices outside it never change, and the collider then refits
    // just the region the rim covers.
    const std::vector<glm::vec3>& vertices = _mesh->Positions();
    const auto first = static_cast<std::size_t>(verticesIndx_.front());
    const auto last = static_cast<std::size_t>(verticesIndx_.back());
    if (last >= vertices.size()) return;  // the mesh was replaced by a smaller one
    const glm::vec3 hole = GetTransform().Position();
    if (written_ && hole == writtenHole_ && holeSize_ == writtenSize_) return;
    written_ = true;
    writtenHole_ = hole;
    writtenSize_ = holeSize_;
    window_.assign(vertices.begin() + static_cast<std::ptrdiff_t>(first),
                   vertices.begin() + static_cast<std::ptrdiff_t>(last) + 1);

    for (std::size_t k = 0; k < verticesIndx_.size(); ++k)
        window_[static_cast<std::size_t>(verticesIndx_[k]) - first] = hole + offSet_[k] * holeSize_;
    _mesh->WriteVertices(static_cast<std::uint32_t>(first), window_);
}

}  // namespace game
