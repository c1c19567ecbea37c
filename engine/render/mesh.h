#pragma once
// Triangle meshes as plain data. Physics and the window read the same vertex
// arrays; a change counter plus the changed vertex range let them upload or
// refit only what moved.

#include <glm/vec3.hpp>

#include <cstdint>
#include <deque>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace eng::render {

// Vertices [first, first + count). Empty when count is 0.
struct VertexRange {
    uint32_t first = 0;
    uint32_t count = 0;
    bool Empty() const { return count == 0; }
    uint32_t End() const { return first + count; }
    // Smallest range covering both (an empty side is ignored).
    VertexRange Union(VertexRange other) const;
    bool operator==(const VertexRange&) const = default;
};

// What changed since a consumer last looked (see Mesh::ChangesSince).
struct MeshChanges {
    bool any = false;       // something changed at all
    bool topology = false;  // indices or vertex count changed: rebuild, not refit
    VertexRange vertices;   // vertices whose position or normal changed
};

class Mesh {
  public:
    Mesh() = default;
    Mesh(std::vector<glm::vec3> positions, std::vector<glm::vec3> normals, std::vector<uint32_t> indices);

    const std::string& Name() const { return name_; }
    // Counts meshes in the order they were made (a copy is a new mesh), so
    // that whoever orders by mesh gets the same order every run, which
    // addresses do not give.
    uint64_t Serial() const { return serial_.value; }
    void SetName(std::string name) { name_ = std::move(name); }

    const std::vector<glm::vec3>& Positions() const { return positions_; }
    const std::vector<glm::vec3>& Normals() const { return normals_; }
    const std::vector<uint32_t>& Indices() const { return indices_; }
    std::size_t VertexCount() const { return positions_.size(); }
    std::size_t TriangleCount() const { return indices_.size() / 3; }

    // Replaces everything; counts as a topology change.
    void Set(std::vector<glm::vec3> positions, std::vector<glm::vec3> normals, std::vector<uint32_t> indices);
    // Rewrites vertices [first, first + positions.size()); normals may be empty
    // (kept) or the same length. Out-of-range writes are refused with an error log.
    bool WriteVertices(uint32_t first, std::span<const glm::vec3> positions,
                       std::span<const glm::vec3> normals = {});

    // Bumped by every change; 0 for a mesh never changed after construction.
    uint64_t ChangeCount() const { return changeCount_; }
    // The vertices touched by the most recent change.
    VertexRange LastChangedRange() const { return lastRange_; }
    // Everything changed after the consumer saw `seenChangeCount`. A consumer
    // that fell too far behind gets the whole mesh as changed.
    MeshChanges ChangesSince(uint64_t seenChangeCount) const;

    // Axis-aligned bounds of the positions (zero box when empty).
    glm::vec3 BoundsMin() const;
    glm::vec3 BoundsMax() const;

  private:
    void Record(VertexRange range, bool topology);

    struct Change {
        uint64_t count;
        VertexRange range;
        bool topology;
    };

    struct SerialNumber {
        SerialNumber() : value(Next()) {}
        SerialNumber(const SerialNumber&) : value(Next()) {}
        SerialNumber& operator=(const SerialNumber&) { return *this; }  // an assigned mesh stays itself
        static uint64_t Next();
        uint64_t value;
    };
    SerialNumber serial_;
    std::string name_;
    std::vector<glm::vec3> positions_;
    std::vector<glm::vec3> normals_;
    std::vector<uint32_t> indices_;
    uint64_t changeCount_ = 0;
    VertexRange lastRange_;
    std::deque<Change> history_;  // newest last, bounded
};

using MeshPtr = std::shared_ptr<Mesh>;

// Primitives, centred on the origin, outward normals, counter-clockwise
// triangles seen from outside (cross(b - a, c - a) points out).
MeshPtr MakeCube(float size = 1.0f);                                         // 24 vertices
MeshPtr MakeSphere(float radius = 0.5f, int segments = 24, int rings = 16);  // (rings+1)(segments+1)
MeshPtr MakeCylinder(float radius = 0.5f, float height = 2.0f, int segments = 24);
MeshPtr MakeCapsule(float radius = 0.5f, float height = 2.0f, int segments = 24, int capRings = 8);
MeshPtr MakePlane(float size = 10.0f, int cells = 10);  // in x/z, facing +y
MeshPtr MakeCone(float radius = 0.5f, float height = 1.0f, int segments = 24);  // apex up, base at -height / 2

// The shared primitive of a name ("Cube", "Sphere", "Cylinder", "Capsule",
// "Plane", "Cone"): one instance for the run. Null for an unknown name.
MeshPtr BuiltinMesh(std::string_view name);

// A square plate in x/z (facing +y, centred on the origin) with a circular
// opening. Vertices are laid out in rings around the opening: ring 0 is the
// opening's rim, ring `rings` the plate's square edge, `segments` vertices per
// ring, ring by ring. Moving the opening rewrites rings 0..rings-1 only (a
// contiguous range at the front); the edge ring never moves.
struct GroundPlateSettings {
    float size = 20.0f;  // edge length of the square
    float openingRadius = 1.0f;
    int rings = 8;      // bands between rim and edge (>= 1)
    int segments = 48;  // vertices per ring (>= 3)
};

class GroundPlate {
  public:
    // Bad settings (non-finite, radius not inside the plate, too few rings or
    // segments) are reported with an error log and replaced by the nearest
    // sound value.
    explicit GroundPlate(GroundPlateSettings settings);

    const MeshPtr& GetMesh() const { return mesh_; }
    const GroundPlateSettings& Settings() const { return settings_; }
    glm::vec3 OpeningCentre() const { return centre_; }
    float OpeningRadius() const { return settings_.openingRadius; }

    // Moves the opening's centre (y ignored) and rewrites the inner rings.
    // The centre is kept within CentreLimit() of the plate's centre, so the
    // rim stays clear of the edge; the centre actually used is returned.
    glm::vec3 MoveOpening(glm::vec3 centre);
    // Changes the opening's radius (at most 0.45 of the size; the centre is
    // pulled in if needed); the radius used is returned.
    float SetOpeningRadius(float radius);

    // Vertices of the inner rings: what MoveOpening rewrites.
    VertexRange InnerRange() const;
    // The centre stays within a disc of this radius around the plate's centre.
    float CentreLimit() const;

  private:
    void WriteInnerRings();
    void FillInner(std::vector<glm::vec3>& inner) const;
    glm::vec3 RimDirection(int segment) const;

    GroundPlateSettings settings_;
    MeshPtr mesh_;
    glm::vec3 centre_{0.0f};
    std::vector<glm::vec3> edge_;        // fixed edge points, one per segment
    std::vector<glm::vec3> directions_;  // rim direction per segment
    std::vector<glm::vec3> scratch_;     // reused for each move
};

}  // namespace eng::render
