/*
 * Wraps a ground plate as a component: creation builds it from the authored settings, and opening
 * moves pass through the object's transform into plate space and back.
 */
#include "engine/render/ground_plate_mesh.h"

#include "engine/assets/fields.h"
#include "engine/core/scene_object.h"
#include "engine/render/renderer.h"

namespace eng::render {

namespace {
// GetMesh returns a reference, so the null result needs an object that outlives the call.
const MeshPtr kNoMesh;
}

const MeshPtr& GroundPlateMesh::GetMesh() const {
    return plate_ ? plate_->GetMesh() : kNoMesh;
}

glm::vec3 GroundPlateMesh::MoveOpening(glm::vec3 worldCentre) {
    if (!plate_) return worldCentre;
    const glm::vec3 local = GetTransform().InverseTransformPoint(worldCentre);
    return GetTransform().TransformPoint(plate_->MoveOpening(local));
}

void GroundPlateMesh::Describe(FieldVisitor& v) {
    Component::Describe(v);
    v.Field("size", settings.size);
    v.Field("openingRadius", settings.openingRadius);
    v.Field("rings", settings.rings);
    v.Field("segments", settings.segments);
}

void GroundPlateMesh::OnCreated() {
    // The plate copies the settings, so editing them later does not reshape it.
    plate_ = std::make_unique<GroundPlate>(settings);
    if (auto* filter = Object().GetComponent<MeshFilter>()) filter->SetSharedMesh(plate_->GetMesh());
}

}  // namespace eng::render
