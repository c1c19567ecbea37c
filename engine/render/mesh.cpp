/*
 * Builds triangle meshes and keeps a bounded log of their changes, so that consumers can update
 * just what moved. The primitive makers collect vertices and indices in a Builder, which fixes the
 * winding and hands the arrays to a new Mesh. Later edits go through Set or WriteVertices, and
 * both end in Record, whose entries ChangesSince merges for a consumer that remembers the last
 * count it saw. The ground plate fixes its indices at construction and afterwards rewrites vertex
 * positions alone, so moving its opening is reported as a vertex change and not as new topology.
 */
#include "engine/render/mesh.h"

#include "engine/log/log.h"

#include <glm/geometric.hpp>
#include <glm/gtc/constants.hpp>

#include <algorithm>
#include <cmath>
#include <map>

namespace eng::render {

// The result also covers any gap between the two: {2, 3} and {10, 2} end at 5 and 12, giving {2,
// 10}. Empty sides must go first, or an empty range at 0 would drag the start down to 0.
VertexRange VertexRange::Union(VertexRange other) const {
    if (Empty()) return other;
    if (other.Empty()) return *this;
    const uint32_t lo = std::min(first, other.first);
    const uint32_t hi = std::max(End(), other.End());
    return {lo, hi - lo};
}

namespace {
// Enough for a consumer that looks once per physics step while a few writers
// change the mesh each frame.
constexpr std::size_t kHistory = 64;
}  // namespace

uint64_t Mesh::SerialNumber::Next() {
    static uint64_t made = 0;
    return ++made;
}

Mesh::Mesh(std::vector<glm::vec3> positions, std::vector<glm::vec3> normals, std::vector<uint32_t> indices)
    : positions_(std::move(positions)), normals_(std::move(normals)), indices_(std::move(indices)) {
    // Missing normals become +y and surplus ones are dropped. Both arrays must have the same
    // length, because WriteVertices checks its range against the positions alone before writing
    // normals too.
    normals_.resize(positions_.size(), glm::vec3(0.0f, 1.0f, 0.0f));
}

void Mesh::Set(std::vector<glm::vec3> positions, std::vector<glm::vec3> normals,
               std::vector<uint32_t> indices) {
    positions_ = std::move(positions);
    normals_ = std::move(normals);
    normals_.resize(positions_.size(), glm::vec3(0.0f, 1.0f, 0.0f));
    indices_ = std::move(indices);
    // The range describes the new vertices; the topology flag tells consumers that the old count
    // and indices no longer hold.
    Record({0, static_cast<uint32_t>(positions_.size())}, true);
}

bool Mesh::WriteVertices(uint32_t first, std::span<const glm::vec3> positions,
                         std::span<const glm::vec3> normals) {
    // Summed as size_t so that, where that is 64 bits wide, a large `first` cannot wrap round: in
    // 32 bits, 4294967295 + 2 would give 1 and pass the check.
    const std::size_t end = std::size_t{first} + positions.size();
    if (end > positions_.size() || (!normals.empty() && normals.size() != positions.size())) {
        log::Error("mesh '{}': vertex write [{}, {}) does not fit {} vertices{}", name_, first, end,
                   positions_.size(),
                   normals.empty() || normals.size() == positions.size() ? "" : " (normals length differs)");
        return false;
    }
    // An empty write that fits succeeds without raising the change count, so consumers do no work
    // for it.
    if (positions.empty()) return true;
    std::copy(positions.begin(), positions.end(), positions_.begin() + first);
    if (!normals.empty()) std::copy(normals.begin(), normals.end(), normals_.begin() + first);
    Record({first, static_cast<uint32_t>(positions.size())}, false);
    return true;
}

// Counts in the history run without gaps and the newest equals changeCount_. ChangesSince relies
// on this to tell from the front entry alone whether anything was dropped.
void Mesh::Record(VertexRange range, bool topology) {
    ++changeCount_;
    lastRange_ = range;
    history_.push_back({changeCount_, range, topology});
    if (history_.size() > kHistory) history_.pop_front();
}

MeshChanges Mesh::ChangesSince(uint64_t seen) const {
    MeshChanges out;
    if (seen >= changeCount_) return out;
    out.any = true;
    // The first change the consumer needs is seen + 1. After 100 changes the history holds 37 to
    // 100: a consumer at 36 still gets an exact answer, one at 35 has lost change 36 and must
    // rebuild.
    if (history_.empty() || history_.front().count > seen + 1) {
        // Older changes fell out of the history.
        out.topology = true;
        out.vertices = {0, static_cast<uint32_t>(positions_.size())};
        return out;
    }
    for (const Change& c : history_) {
        if (c.count <= seen) continue;
        out.topology = out.topology || c.topology;
        out.vertices = out.vertices.Union(c.range);
    }
    return out;
}

glm::vec3 Mesh::BoundsMin() const {
    if (positions_.empty()) return glm::vec3(0.0f);
    // Starts from a real vertex, since starting from zero would stretch the box to the origin for
    // a mesh that lies away from it.
    glm::vec3 m = positions_.front();
    for (const auto& p : positions_) m = glm::min(m, p);
    return m;
}

glm::vec3 Mesh::BoundsMax() const {
    if (positions_.empty()) return glm::vec3(0.0f);
    glm::vec3 m = positions_.front();
    for (const auto& p : positions_) m = glm::max(m, p);
    return m;
}

namespace {

struct Builder {
    std::vector<glm::vec3> positions;
    std::vector<glm::vec3> normals;
    std::vector<uint32_t> indices;

    uint32_t Vertex(glm::vec3 p, glm::vec3 n) {
        positions.push_back(p);
        normals.push_back(n);
        return static_cast<uint32_t>(positions.size() - 1);
    }
    // Drops slivers (pole rows of a sphere) and winds so the face agrees
    // with the vertex normals.
    void Triangle(uint32_t a, uint32_t b, uint32_t c) {
        // The cross product is twice the triangle's area long, so its squared length of 1e-14
        // corresponds to an area of 5e-8. Very small primitives can fall under this too.
        const glm::vec3 face = glm::cross(positions[b] - positions[a], positions[c] - positions[a]);
        if (glm::dot(face, face) <= 1e-14f) return;
        // Callers may therefore pass corners in either order, as long as the vertex normals point
        // outward.
        if (glm::dot(face, normals[a] + normals[b] + normals[c]) < 0.0f) std::swap(b, c);
        indices.insert(indices.end(), {a, b, c});
    }
    // Splits along a-c. Where two corners coincide, as at a pole, one half is dropped and the
    // other still closes the surface.
    void Quad(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
        Triangle(a, b, c);
        Triangle(a, c, d);
    }
    // Rows of (columns + 1) vertices each, joined row to row.
    void Grid(uint32_t start, int rows, int columns) {
        // `rows` counts rows of vertices, so there is one band fewer. With 24 columns the stride
        // is 25 and the first quad is 0, 1, 26, 25.
        const uint32_t stride = static_cast<uint32_t>(columns + 1);
        for (int r = 0; r + 1 < rows; ++r)
            for (int c = 0; c < columns; ++c) {
                const uint32_t a = start + static_cast<uint32_t>(r) * stride + static_cast<uint32_t>(c);
                Quad(a, a + 1, a + 1 + stride, a + stride);
            }
    }
    // Moves the arrays out, so a Builder serves for one mesh.
    MeshPtr Finish(std::string name) {
        auto mesh = std::make_shared<Mesh>(std::move(positions), std::move(normals), std::move(indices));
        mesh->SetName(std::move(name));
        return mesh;
    }
};

// Unit direction in x/z: angle 0 is +x and a quarter turn is +z.
glm::vec3 Around(float angle) {
    return {std::cos(angle), 0.0f, std::sin(angle)};
}

}  // namespace

MeshPtr MakeCube(float size) {
    Builder b;
    const float h = size * 0.5f;
    const glm::vec3 axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    for (int axis = 0; axis < 3; ++axis)
        for (float sign : {1.0f, -1.0f}) {
            const glm::vec3 n = axes[axis] * sign;
            // Taking the next two axes in cyclic order makes u cross v point along the positive
            // axis. On the negative faces the quad is therefore wound backwards, and Triangle
            // turns it round.
            const glm::vec3 u = axes[(axis + 1) % 3];
            const glm::vec3 v = axes[(axis + 2) % 3];
            // The four corners are added in a row, so they are a to a + 3. Faces share no
            // vertices, which keeps the edges hard.
            const uint32_t a = b.Vertex((n - u - v) * h, n);
            b.Vertex((n + u - v) * h, n);
            b.Vertex((n + u + v) * h, n);
            b.Vertex((n - u + v) * h, n);
            b.Quad(a, a + 1, a + 2, a + 3);
        }
    return b.Finish("Cube");
}

MeshPtr MakeSphere(float radius, int segments, int rings) {
    segments = std::max(segments, 3);
    rings = std::max(rings, 2);
    Builder b;
    for (int r = 0; r <= rings; ++r) {
        // Runs from +90 degrees at r = 0 to -90 at r = rings; with 16 rings, r = 8 is the equator.
        const float lat = glm::pi<float>() * (0.5f - static_cast<float>(r) / static_cast<float>(rings));
        // The last column repeats the first one's position, because Grid joins neighbours and does
        // not wrap. The defaults give 17 * 25 = 425 vertices.
        for (int s = 0; s <= segments; ++s) {
            const float lon = glm::two_pi<float>() * static_cast<float>(s) / static_cast<float>(segments);
            const glm::vec3 n = Around(lon) * std::cos(lat) + glm::vec3(0.0f, std::sin(lat), 0.0f);
            b.Vertex(n * radius, n);
        }
    }
    b.Grid(0, rings + 1, segments);
    return b.Finish("Sphere");
}

MeshPtr MakeCylinder(float radius, float height, int segments) {
    segments = std::max(segments, 3);
    Builder b;
    const float h = height * 0.5f;
    // Side vertices carry radial normals. The caps below add their own rim vertices with vertical
    // normals, so the rim shades as a sharp edge.
    for (float y : {h, -h})
        for (int s = 0; s <= segments; ++s) {
            const glm::vec3 n =
                Around(glm::two_pi<float>() * static_cast<float>(s) / static_cast<float>(segments));
            b.Vertex(n * radius + glm::vec3(0.0f, y, 0.0f), n);
        }
    b.Grid(0, 2, segments);
    for (float y : {h, -h}) {
        const glm::vec3 n(0.0f, y > 0.0f ? 1.0f : -1.0f, 0.0f);
        const uint32_t centre = b.Vertex({0.0f, y, 0.0f}, n);
        for (int s = 0; s <= segments; ++s) {
            const glm::vec3 d =
                Around(glm::two_pi<float>() * static_cast<float>(s) / static_cast<float>(segments));
            b.Vertex(d * radius + glm::vec3(0.0f, y, 0.0f), n);
        }
        // The rim starts right after the centre, and its repeated last vertex closes the fan
        // without a modulo.
        for (int s = 0; s < segments; ++s)
            b.Triangle(centre, centre + 1 + static_cast<uint32_t>(s), centre + 2 + static_cast<uint32_t>(s));
    }
    return b.Finish("Cylinder");
}

MeshPtr MakeCapsule(float radius, float height, int segments, int capRings) {
    segments = std::max(segments, 3);
    capRings = std::max(capRings, 1);
    Builder b;
    // Half the length of the straight part: height 2 and radius 0.5 give 0.5. A height below twice
    // the radius gives 0, leaving a sphere of that radius, taller than asked for.
    const float straight = std::max(0.0f, height * 0.5f - radius);
    int rows = 0;
    for (int half = 0; half < 2; ++half)
        for (int r = 0; r <= capRings; ++r, ++rows) {
            // Top cap from its pole down to the equator, bottom cap from the
            // equator down to its pole.
            const float k = static_cast<float>(r) / static_cast<float>(capRings);
            const float lat = half == 0 ? glm::half_pi<float>() * (1.0f - k) : -glm::half_pi<float>() * k;
            const float offset = half == 0 ? straight : -straight;
            for (int s = 0; s <= segments; ++s) {
                const float lon = glm::two_pi<float>() * static_cast<float>(s) / static_cast<float>(segments);
                const glm::vec3 n = Around(lon) * std::cos(lat) + glm::vec3(0.0f, std::sin(lat), 0.0f);
                b.Vertex(n * radius + glm::vec3(0.0f, offset, 0.0f), n);
            }
        }
    // Both caps contribute an equator row, so 8 cap rings make 18 rows. The band between the two
    // equators is the straight side; when they coincide, its triangles are dropped as slivers.
    b.Grid(0, rows, segments);
    return b.Finish("Capsule");
}

MeshPtr MakeCone(float radius, float height, int segments) {
    segments = std::max(segments, 3);
    Builder b;
    const float h = height * 0.5f;
    // The side: a rim row and an apex row (one apex vertex per column, each
    // with its column's normal, so the shading stays smooth around).
    for (int row = 0; row < 2; ++row)
        for (int s = 0; s <= segments; ++s) {
            const glm::vec3 d =
                Around(glm::two_pi<float>() * static_cast<float>(s) / static_cast<float>(segments));
            // Perpendicular to the slope: from apex to rim the surface runs along d * radius - y *
            // height, and its dot product with d * height + y * radius is zero.
            const glm::vec3 n = glm::normalize(d * height + glm::vec3(0.0f, radius, 0.0f));
            b.Vertex(row == 0 ? glm::vec3(0.0f, h, 0.0f) : d * radius + glm::vec3(0.0f, -h, 0.0f), n);
        }
    b.Grid(0, 2, segments);
    const glm::vec3 down(0.0f, -1.0f, 0.0f);
    const uint32_t centre = b.Vertex({0.0f, -h, 0.0f}, down);
    for (int s = 0; s <= segments; ++s) {
        const glm::vec3 d = Around(glm::two_pi<float>() * static_cast<float>(s) / static_cast<float>(segments));
        b.Vertex(d * radius + glm::vec3(0.0f, -h, 0.0f), down);
    }
    for (int s = 0; s < segments; ++s)
        b.Triangle(centre, centre + 1 + static_cast<uint32_t>(s), centre + 2 + static_cast<uint32_t>(s));
    return b.Finish("Cone");
}

MeshPtr MakePlane(float size, int cells) {
    cells = std::max(cells, 1);
    Builder b;
    for (int z = 0; z <= cells; ++z)
        for (int x = 0; x <= cells; ++x) {
            // Shifts the 0 to 1 fraction by a half to centre the plane: size 10 runs from -5 to 5.
            const float fx = (static_cast<float>(x) / static_cast<float>(cells) - 0.5f) * size;
            const float fz = (static_cast<float>(z) / static_cast<float>(cells) - 0.5f) * size;
            b.Vertex({fx, 0.0f, fz}, {0.0f, 1.0f, 0.0f});
        }
    b.Grid(0, cells + 1, cells);
    return b.Finish("Plane");
}

MeshPtr BuiltinMesh(std::string_view name) {
    // The transparent comparator lets a string_view be looked up without building a string.
    // Callers share the cached mesh, so a write through one pointer shows up for all of them.
    static std::map<std::string, MeshPtr, std::less<>> cache;
    if (auto it = cache.find(name); it != cache.end()) return it->second;
    MeshPtr mesh;
    if (name == "Cube")
        mesh = MakeCube();
    else if (name == "Sphere")
        mesh = MakeSphere();
    else if (name == "Cylinder")
        mesh = MakeCylinder();
    else if (name == "Capsule")
        mesh = MakeCapsule();
    else if (name == "Plane")
        mesh = MakePlane();
    else if (name == "Cone")
        mesh = MakeCone();
    else
        return nullptr;
    cache.emplace(std::string(name), mesh);
    return mesh;
}

// ---------------------------------------------------------------------------
// Ground plate

namespace {
// Divides only when d exceeds the radius, so with a radius of 0 or more a zero vector is never
// divided by its length. (3, 0, 4) with radius 2.5 becomes (1.5, 0, 2).
glm::vec3 ClampToDisc(glm::vec3 p, float radius) {
    const float d = glm::length(p);
    return d > radius ? p * (radius / d) : p;
}
}  // namespace

GroundPlate::GroundPlate(GroundPlateSettings s) : settings_(s) {
    if (!std::isfinite(s.size) || s.size <= 0.0f) {
        log::Error("ground plate: size {} is not a positive number; using 20", s.size);
        settings_.size = 20.0f;
    }
    if (s.rings < 1) {
        log::Error("ground plate: rings {} is below 1; using 1", s.rings);
        settings_.rings = 1;
    }
    if (s.segments < 3) {
        log::Error("ground plate: segments {} is below 3; using 3", s.segments);
        settings_.segments = 3;
    }
    // Computed from the corrected size, which is why size is checked first. A plate of size 20
    // allows a radius of 9, one unit short of the edge at 10.
    const float maxRadius = settings_.size * 0.45f;
    if (!std::isfinite(s.openingRadius) || s.openingRadius <= 0.0f || s.openingRadius > maxRadius) {
        const float r = std::isfinite(s.openingRadius) ? std::clamp(s.openingRadius, 0.01f, maxRadius) : 1.0f;
        log::Error("ground plate: opening radius {} does not fit a plate of size {}; using {}",
                   s.openingRadius, settings_.size, r);
        settings_.openingRadius = r;
    }

    const int segs = settings_.segments;
    const float half = settings_.size * 0.5f;
    edge_.resize(static_cast<std::size_t>(segs));
    directions_.resize(static_cast<std::size_t>(segs));
    for (int j = 0; j < segs; ++j) {
        const glm::vec3 d = RimDirection(j);
        directions_[static_cast<std::size_t>(j)] = d;
        // Scaling by the larger component puts the point on the square's outline: with half = 10,
        // the 45 degree direction lands on (10, 0, 10). That component of a unit vector is at
        // least about 0.7, so the division cannot hit zero. A vertex falls on each corner when the
        // segment count is a multiple of 8, as 48 is.
        edge_[static_cast<std::size_t>(j)] = d * (half / std::max(std::abs(d.x), std::abs(d.z)));
    }

    const int rings = settings_.rings;
    // Unlike the primitives, rings carry no repeated seam vertex: the modulo below joins the last
    // segment to the first. The defaults give 9 * 48 = 432 vertices.
    std::vector<glm::vec3> positions(static_cast<std::size_t>((rings + 1) * segs));
    std::vector<glm::vec3> normals(positions.size(), glm::vec3(0.0f, 1.0f, 0.0f));
    std::vector<uint32_t> indices;
    indices.reserve(static_cast<std::size_t>(rings * segs * 6));
    for (int k = 0; k < rings; ++k)
        for (int j = 0; j < segs; ++j) {
            const auto at = [segs](int ring, int seg) {
                return static_cast<uint32_t>(ring * segs + (seg % segs));
            };
            // Angles grow from +x towards +z, so (inner j, outer j+1, outer j)
            // has its face normal along +y.
            indices.insert(indices.end(), {at(k, j), at(k + 1, j + 1), at(k + 1, j)});
            indices.insert(indices.end(), {at(k, j), at(k, j + 1), at(k + 1, j + 1)});
        }
    // Needs edge_ and directions_ filled in already. It writes rings 0 to rings - 1 with the
    // opening at the origin; the edge ring follows them.
    FillInner(scratch_);
    std::copy(scratch_.begin(), scratch_.end(), positions.begin());
    for (int j = 0; j < segs; ++j)
        positions[static_cast<std::size_t>(rings * segs + j)] = edge_[static_cast<std::size_t>(j)];
    mesh_ = std::make_shared<Mesh>(std::move(positions), std::move(normals), std::move(indices));
    mesh_->SetName("GroundPlate");
}

glm::vec3 GroundPlate::RimDirection(int segment) const {
    return Around(glm::two_pi<float>() * static_cast<float>(segment) /
                  static_cast<float>(settings_.segments));
}

// With size 20 and radius 1 this is (10 - 1) * 0.9 = 8.1. A larger radius lowers it, so the centre
// has to be clamped again after a radius change.
float GroundPlate::CentreLimit() const {
    const float half = settings_.size * 0.5f;
    // Displacing the rings by the centre offset, fading to nothing at the edge,
    // stays fold-free while the offset is shorter than the rim's distance to
    // the edge; a tenth of that is kept as margin.
    return std::max(0.0f, (half - settings_.openingRadius) * 0.9f);
}

VertexRange GroundPlate::InnerRange() const {
    return {0, static_cast<uint32_t>(settings_.rings * settings_.segments)};
}

glm::vec3 GroundPlate::MoveOpening(glm::vec3 centre) {
    const float limit = CentreLimit();
    // Must come before the clamp: a NaN length compares as not greater than the limit and would
    // pass straight through into the vertices. y needs no check because it is replaced by 0.
    if (!std::isfinite(centre.x) || !std::isfinite(centre.z)) {
        log::Error("ground plate: opening centre ({}, {}) is not finite; kept at ({}, {})", centre.x,
                   centre.z, centre_.x, centre_.z);
        return centre_;
    }
    centre_ = ClampToDisc({centre.x, 0.0f, centre.z}, limit);
    WriteInnerRings();
    return centre_;
}

float GroundPlate::SetOpeningRadius(float radius) {
    const float maxRadius = settings_.size * 0.45f;
    if (!std::isfinite(radius) || radius <= 0.0f) {
        log::Error("ground plate: opening radius {} is not a positive number; kept {}", radius,
                   settings_.openingRadius);
        return settings_.openingRadius;
    }
    // Set before the centre is clamped, since CentreLimit reads it. On a plate of size 20, going
    // from radius 1 to 5 lowers the limit from 8.1 to 4.5 and pulls a centre at 8 in to 4.5.
    settings_.openingRadius = std::min(radius, maxRadius);
    centre_ = ClampToDisc(centre_, CentreLimit());
    WriteInnerRings();
    return settings_.openingRadius;
}

void GroundPlate::FillInner(std::vector<glm::vec3>& inner) const {
    const int rings = settings_.rings;
    const std::size_t segs = static_cast<std::size_t>(settings_.segments);
    inner.resize(static_cast<std::size_t>(rings) * segs);
    for (int k = 0; k < rings; ++k) {
        // With 8 rings t goes from 0 at the rim to 0.875. It never reaches 1, which would be the
        // fixed edge ring.
        const float t = static_cast<float>(k) / static_cast<float>(rings);
        glm::vec3* row = inner.data() + static_cast<std::size_t>(k) * segs;
        for (std::size_t j = 0; j < segs; ++j) {
            const glm::vec3 rim = centre_ + directions_[j] * settings_.openingRadius;
            // Blends from rim to edge, so a centre offset moves a vertex by (1 - t) of itself:
            // fully at the rim, by half at t = 0.5.
            row[j] = rim + (edge_[j] - rim) * t;
        }
    }
}

void GroundPlate::WriteInnerRings() {
    FillInner(scratch_);
    // Normals are left out, and so kept, because the plate stays flat. The write covers exactly
    // InnerRange, 384 vertices by default, and counts as a change even if the opening ends up
    // where it was.
    mesh_->WriteVertices(0, scratch_);
}

}  // namespace eng::render
