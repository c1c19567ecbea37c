#pragma once
// A ground plate with a movable opening as an authored component: it builds
// the plate when created and hands its mesh to the object's MeshFilter (and
// whoever else shares it, such as a mesh collider).

#include "engine/core/component.h"
#include "engine/render/mesh.h"

#include <memory>

namespace eng::render {

class GroundPlateMesh : public Component {
  public:
    GroundPlateSettings settings;

    // Null until created.
    GroundPlate* Plate() const { return plate_.get(); }
    const MeshPtr& GetMesh() const;

    // Moves the opening to a world point (projected on the plate); returns
    // the world point used.
    glm::vec3 MoveOpening(glm::vec3 worldCentre);

    void Describe(FieldVisitor& v) override;
    void OnCreated() override;

  private:
    std::unique_ptr<GroundPlate> plate_;
};

}  // namespace eng::render
