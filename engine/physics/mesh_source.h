#pragma once
// What a mesh collider reads from an editable mesh. The render mesh implements
// or adapts to it; tests use `EditableMesh`.

#include <glm/vec3.hpp>

#include <cstdint>
#include <span>
#include <vector>

namespace eng::physics {

struct VertexRange {
    uint32_t first = 0;
    uint32_t count = 0;  // 0: nothing changed
};

class MeshSource {
public:
    virtual ~MeshSource() = default;
    virtual std::span<const glm::vec3> Positions() const = 0;
    // Triangle list, three indices per triangle.
    virtual std::span<const uint32_t> Indices() const = 0;
    // Advances on every edit of positions or indices.
    virtual uint64_t ChangeCount() const = 0;
    // Covers every vertex written after the mesh had the given change count; a
    // superset is fine, and the whole mesh is the honest answer when unknown.
    virtual VertexRange ChangedSince(uint64_t changeCount) const {
        (void)changeCount;
        return {0, static_cast<uint32_t>(Positions().size())};
    }
};

// A plain editable triangle mesh that remembers its recent edits.
class EditableMesh : public MeshSource {
public:
    EditableMesh() = default;
    EditableMesh(std::vector<glm::vec3> positions, std::vector<uint32_t> indices);

    std::span<const glm::vec3> Positions() const override { return positions_; }
    std::span<const uint32_t> Indices() const override { return indices_; }
    uint64_t ChangeCount() const override { return changeCount_; }
    VertexRange ChangedSince(uint64_t changeCount) const override;

    void SetPosition(uint32_t index, const glm::vec3& position);
    // Replaces the whole mesh (topology may change).
    void Set(std::vector<glm::vec3> positions, std::vector<uint32_t> indices);

private:
    struct Edit {
        uint64_t changeCount;  // count after the edit
        VertexRange range;
    };
    std::vector<glm::vec3> positions_;
    std::vector<uint32_t> indices_;
    uint64_t changeCount_ = 0;
    uint64_t oldestKnown_ = 0;  // edits after this count are all in edits_
    std::vector<Edit> edits_;
};

}  // namespace eng::physics
