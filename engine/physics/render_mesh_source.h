/*
 * Forwards the collider's mesh queries to a shared render mesh, so each answer reflects the mesh
 * as it is at the time of the call.
 */
#pragma once
// The render mesh seen as a collider's mesh source.

#include "engine/physics/mesh_source.h"
#include "engine/render/mesh.h"

#include <memory>

namespace eng::physics {

class RenderMeshSource final : public MeshSource {
public:
    explicit RenderMeshSource(std::shared_ptr<render::Mesh> mesh) : mesh_(std::move(mesh)) {}
    std::span<const glm::vec3> Positions() const override { return mesh_->Positions(); }
    std::span<const uint32_t> Indices() const override { return mesh_->Indices(); }
    uint64_t ChangeCount() const override { return mesh_->ChangeCount(); }
    // Unchanged gives the default range. A topology change reports vertices from 0 to the full
    // count rather than the recorded span.
    VertexRange ChangedSince(uint64_t changeCount) const override {
        render::MeshChanges changes = mesh_->ChangesSince(changeCount);
        if (!changes.any) return {};
        if (changes.topology) return {0, static_cast<uint32_t>(mesh_->VertexCount())};
        return {changes.vertices.first, changes.vertices.count};
    }
    const std::shared_ptr<render::Mesh>& Mesh() const { return mesh_; }

private:
    // Must not be null, as the overrides dereference it.
    std::shared_ptr<render::Mesh> mesh_;
};

}  // namespace eng::physics
