#include "game/hole/hole_manager.h"

#include <glm/common.hpp>
#include <glm/geometric.hpp>

#include "engine/assets/fields.h"
#include "engine/core/scene_object.h"  // before fields.h, whose handle code needs it
#include "engine/log/log.h"
#include "engine/physics/collider.h"
#include "engine/render/ground_plate_mesh.h"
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

    if (const auto* plate = filter->Object().GetComponent<eng::render::GroundPlateMesh>(); plate && !offSet_.empty()) {
        const glm::vec3 centre = filter->GetTransform().Position();
        const float half = plate->settings.size * 0.5f;
        plateMin_ = glm::vec2(centre.x - half, centre.z - half);
        plateMax_ = glm::vec2(centre.x + half, centre.z + half);
        rimMin_ = rimMax_ = glm::vec2(offSet_.front().x, offSet_.front().z);
        for (const glm::vec3& offset : offSet_) {
            rimMin_ = glm::min(rimMin_, glm::vec2(offset.x, offset.z));
            rimMax_ = glm::max(rimMax_, glm::vec2(offset.x, offset.z));
        }
        hasPlate_ = true;
        KeepOnPlate();
    }
}

void HoleManager::SetHoleSize(float size) {
    holeSize_ = size;
    KeepOnPlate();
}

bool HoleManager::KeepOnPlate() {
    if (!hasPlate_) return false;
    const glm::vec3 at = GetTransform().Position();
    glm::vec2 low = plateMin_ + kEdgeBand - rimMin_ * holeSize_;
    glm::vec2 high = plateMax_ - kEdgeBand - rimMax_ * holeSize_;
    // A rim wider than the plate: the middle is the best there is.
    for (int axis = 0; axis < 2; ++axis) {
        if (low[axis] > high[axis]) low[axis] = high[axis] = (plateMin_[axis] + plateMax_[axis]) * 0.5f;
    }
    const glm::vec2 clamped = glm::clamp(glm::vec2(at.x, at.z), low, high);
    if (clamped.x == at.x && clamped.y == at.z) return false;
    GetTransform().SetPosition(glm::vec3(clamped.x, at.y, clamped.y));
    return true;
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
    KeepOnPlate();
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
