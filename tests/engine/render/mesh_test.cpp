/*
 * Checks the geometry of the primitive meshes, the record a mesh keeps of its own changes, and the
 * ground plate with its movable round opening. Two helpers carry the geometric rules, one for
 * meshes in general and one for a plate. A reader of a mesh remembers a change count and later
 * asks what changed since then; the plate tests use the same record to show which vertices a move
 * rewrites.
 */
#include "engine/render/mesh.h"
#include "engine/log/log.h"

#include <gtest/gtest.h>
#include <glm/geometric.hpp>

#include <cmath>
#include <functional>

namespace {

using eng::render::GroundPlate;
using eng::render::GroundPlateSettings;
using eng::render::Mesh;
using eng::render::MeshPtr;
using eng::render::VertexRange;

// Every index in range, every normal unit length, every face wound so that
// its normal agrees with its vertices' normals.
void ExpectSoundMesh(const Mesh& mesh, const std::string& what) {
    const auto& p = mesh.Positions();
    const auto& n = mesh.Normals();
    ASSERT_EQ(p.size(), n.size()) << what;
    ASSERT_EQ(mesh.Indices().size() % 3, 0u) << what;
    for (const auto& normal : n) ASSERT_NEAR(glm::length(normal), 1.0f, 1e-5f) << what;
    for (std::size_t t = 0; t < mesh.TriangleCount(); ++t) {
        const uint32_t a = mesh.Indices()[3 * t], b = mesh.Indices()[3 * t + 1],
                       c = mesh.Indices()[3 * t + 2];
        ASSERT_LT(std::max({a, b, c}), p.size()) << what;
        // The cross product is zero for a triangle without area, and otherwise points to the side
        // from which the corners run counter-clockwise.
        const glm::vec3 face = glm::cross(p[b] - p[a], p[c] - p[a]);
        ASSERT_GT(glm::length(face), 0.0f) << what << " triangle " << t;
        ASSERT_GT(glm::dot(face, n[a] + n[b] + n[c]), 0.0f) << what << " triangle " << t;
    }
}

TEST(RenderMesh, PrimitivesHaveExpectedCountsBoundsAndOutwardFaces) {
    struct Case {
        const char* name;
        std::function<MeshPtr()> make;
        std::size_t vertices, triangles;
        glm::vec3 max;
    };
    // The counts follow from the grid. A round shape of 24 segments has 25 columns, as the seam
    // column is there twice; the sphere's 16 bands need 17 rows, so it has 17 * 25 = 425 vertices
    // and 768 - 48 = 720 triangles. The cube has 4 vertices for each of 6 faces, and a cylinder
    // cap has 25 rim vertices and a centre.
    const Case cases[] = {
        {"Cube", [] { return eng::render::MakeCube(); }, 24, 12, {0.5f, 0.5f, 0.5f}},
        // Pole rows lose one sliver triangle per segment.
        {"Sphere",
         [] { return eng::render::MakeSphere(0.5f, 24, 16); },
         17 * 25,
         16 * 24 * 2 - 48,
         {0.5f, 0.5f, 0.5f}},
        {"Cylinder",
         [] { return eng::render::MakeCylinder(0.5f, 2.0f, 24); },
         2 * 25 + 2 * 26,
         48 + 48,
         {0.5f, 1.0f, 0.5f}},
        {"Capsule",
         [] { return eng::render::MakeCapsule(0.5f, 2.0f, 24, 8); },
         18 * 25,
         17 * 24 * 2 - 48,
         {0.5f, 1.0f, 0.5f}},
        {"Plane", [] { return eng::render::MakePlane(10.0f, 10); }, 121, 200, {5.0f, 0.0f, 5.0f}},
        // The apex row loses its sliver triangles; the base is a fan round a centre.
        {"Cone", [] { return eng::render::MakeCone(0.5f, 1.0f, 24); }, 2 * 25 + 26, 24 + 24, {0.5f, 0.5f, 0.5f}},
    };
    for (const Case& c : cases) {
        const MeshPtr mesh = c.make();
        EXPECT_EQ(mesh->Name(), c.name);
        EXPECT_EQ(mesh->VertexCount(), c.vertices) << c.name;
        EXPECT_EQ(mesh->TriangleCount(), c.triangles) << c.name;
        for (int axis = 0; axis < 3; ++axis) {
            EXPECT_NEAR(mesh->BoundsMax()[axis], c.max[axis], 1e-5f) << c.name << " axis " << axis;
            EXPECT_NEAR(mesh->BoundsMin()[axis], -c.max[axis], 1e-5f) << c.name << " axis " << axis;
        }
        ExpectSoundMesh(*mesh, c.name);
        EXPECT_EQ(eng::render::BuiltinMesh(c.name)->VertexCount(), c.vertices);
    }
    // The same name gives the same shared mesh, not an equal copy; an unknown name gives null.
    EXPECT_EQ(eng::render::BuiltinMesh("Cube"), eng::render::BuiltinMesh("Cube"));
    EXPECT_EQ(eng::render::BuiltinMesh("Teapot"), nullptr);
}

TEST(RenderMesh, RoundPrimitivesLieOnTheirSurfaces) {
    const MeshPtr sphere = eng::render::MakeSphere(0.5f);
    for (const glm::vec3& p : sphere->Positions()) ASSERT_NEAR(glm::length(p), 0.5f, 1e-5f);
    // Capsule: every vertex is one radius from the axis segment y in [-0.5, 0.5].
    const MeshPtr capsule = eng::render::MakeCapsule(0.5f, 2.0f);
    for (const glm::vec3& p : capsule->Positions()) {
        // The nearest point on the axis segment: a pole vertex at y = 1 is measured from y = 0.5,
        // a wall vertex from its own height.
        const glm::vec3 axis(0.0f, std::clamp(p.y, -0.5f, 0.5f), 0.0f);
        ASSERT_NEAR(glm::length(p - axis), 0.5f, 1e-5f);
    }
}

TEST(RenderMesh, WritesTrackChangeCountAndRanges) {
    Mesh mesh = *eng::render::MakePlane(10.0f, 10);
    EXPECT_EQ(mesh.ChangeCount(), 0u);
    EXPECT_FALSE(mesh.ChangesSince(0).any);

    const glm::vec3 up[2] = {{0, 1, 0}, {0, 2, 0}};
    ASSERT_TRUE(mesh.WriteVertices(10, up));
    ASSERT_TRUE(mesh.WriteVertices(40, std::span(up, 1)));
    EXPECT_EQ(mesh.ChangeCount(), 2u);
    EXPECT_EQ(mesh.Positions()[11], up[1]);
    EXPECT_EQ(mesh.LastChangedRange(), (VertexRange{40, 1}));

    const auto both = mesh.ChangesSince(0);
    EXPECT_TRUE(both.any);
    EXPECT_FALSE(both.topology);
    // One span covers both writes and the untouched vertices between them: from 10 to 40 inclusive
    // is 41 - 10 = 31.
    EXPECT_EQ(both.vertices, (VertexRange{10, 31}));
    EXPECT_EQ(mesh.ChangesSince(1).vertices, (VertexRange{40, 1}));
    EXPECT_FALSE(mesh.ChangesSince(2).any);

    // No normals are given, so the mesh has to make its own, one per vertex. The order 0, 2, 1
    // turns the face up.
    mesh.Set({{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}, {}, {0, 2, 1});
    const auto rebuilt = mesh.ChangesSince(2);
    EXPECT_TRUE(rebuilt.topology);
    EXPECT_EQ(rebuilt.vertices, (VertexRange{0, 3}));
    EXPECT_EQ(mesh.Normals().size(), 3u);
}

TEST(RenderMesh, BadWritesAreRefusedAndStaleReadersGetEverything) {
    Mesh mesh = *eng::render::MakeCube();
    eng::log::Capture capture;
    const glm::vec3 p[3] = {};
    // 23 + 3 = 26 runs past the cube's 24 vertices; below, two normals do not match three
    // positions. A refused write must leave the change count alone.
    EXPECT_FALSE(mesh.WriteVertices(23, p));
    const glm::vec3 n[2] = {};
    EXPECT_FALSE(mesh.WriteVertices(0, p, n));
    EXPECT_EQ(capture.Count(eng::log::Level::Error), 2);
    EXPECT_EQ(mesh.ChangeCount(), 0u);

    for (int i = 0; i < 200; ++i) ASSERT_TRUE(mesh.WriteVertices(5, std::span(p, 1)));
    // After 200 writes the record no longer reaches back to count 1, so the answer is the whole
    // mesh, marked as a topology change. Count 199 is one write back and still gets its exact
    // range.
    const auto stale = mesh.ChangesSince(1);
    EXPECT_TRUE(stale.topology);
    EXPECT_EQ(stale.vertices, (VertexRange{0, 24}));
    EXPECT_EQ(mesh.ChangesSince(199).vertices, (VertexRange{5, 1}));
}

// Point in the x/z projection of a triangle.
bool Covers(const glm::vec3& a, const glm::vec3& b, const glm::vec3& c, glm::vec3 q) {
    // The sign tells on which side of the edge u-v the point w lies. One sign for all three edges
    // means inside, whichever way the triangle is wound; a point on an edge counts as covered.
    const auto side = [](glm::vec3 u, glm::vec3 v, glm::vec3 w) {
        return (v.x - u.x) * (w.z - u.z) - (v.z - u.z) * (w.x - u.x);
    };
    const float d1 = side(a, b, q), d2 = side(b, c, q), d3 = side(c, a, q);
    return (d1 >= 0 && d2 >= 0 && d3 >= 0) || (d1 <= 0 && d2 <= 0 && d3 <= 0);
}

void ExpectOpenPlate(const GroundPlate& plate) {
    const Mesh& mesh = *plate.GetMesh();
    // Read from the plate, not from what the caller asked for, so the check holds after settings
    // were replaced or the radius was changed.
    const auto& s = plate.Settings();
    const glm::vec3 c = plate.OpeningCentre();
    // Vertices are stored ring by ring: the first ring is the rim of the opening, and the last,
    // from rings * segments on, is the square outer edge.
    for (int j = 0; j < s.segments; ++j) {
        ASSERT_NEAR(glm::length(mesh.Positions()[static_cast<std::size_t>(j)] - c), s.openingRadius, 1e-4f);
        const glm::vec3 edge = mesh.Positions()[static_cast<std::size_t>(s.rings * s.segments + j)];
        ASSERT_NEAR(std::max(std::abs(edge.x), std::abs(edge.z)), s.size * 0.5f, 1e-4f);
    }
    // Faces up (no fold) and nothing covers the opening.
    const auto& p = mesh.Positions();
    // Inside the rim polygon's inscribed circle.
    const float inner = 0.99f * s.openingRadius * std::cos(3.14159265f / static_cast<float>(s.segments));
    const glm::vec3 probes[] = {c, c + glm::vec3(inner, 0, 0), c - glm::vec3(0, 0, inner),
                                c + glm::vec3(-0.7f, 0, 0.7f) * inner};
    for (std::size_t t = 0; t < mesh.TriangleCount(); ++t) {
        const auto& a = p[mesh.Indices()[3 * t]];
        const auto& b = p[mesh.Indices()[3 * t + 1]];
        const auto& d = p[mesh.Indices()[3 * t + 2]];
        ASSERT_GT(glm::cross(b - a, d - a).y, 0.0f) << "triangle " << t;
        for (const auto& q : probes) ASSERT_FALSE(Covers(a, b, d, q)) << "triangle " << t;
    }
}

// The window orders its batches by serial, so the serials must follow the
// order the meshes were made in, copies included, and stay with a mesh.
TEST(RenderMesh, SerialsFollowTheOrderOfMaking) {
    Mesh first;
    const MeshPtr second = eng::render::MakeCube();
    Mesh copy(first);
    Mesh moved(std::move(copy));
    EXPECT_LT(first.Serial(), second->Serial());
    EXPECT_LT(second->Serial(), copy.Serial()) << "a copy is a new mesh";
    EXPECT_LT(copy.Serial(), moved.Serial());
    const uint64_t before = first.Serial();
    // Assignment takes over the contents but not the serial, so the place in the order does not
    // change.
    first = *second;
    EXPECT_EQ(first.Serial(), before) << "an assigned mesh stays itself";
    EXPECT_EQ(first.VertexCount(), second->VertexCount());
}

TEST(RenderGroundPlate, HasItsOpeningRadiusAndCounts) {
    const GroundPlateSettings settings{20.0f, 1.5f, 6, 32};
    GroundPlate plate(settings);
    // Six bands need seven rings of 32 vertices, 224 in all; the inner range stops before the
    // outermost ring.
    EXPECT_EQ(plate.GetMesh()->VertexCount(), 7u * 32u);
    EXPECT_EQ(plate.GetMesh()->TriangleCount(), 6u * 32u * 2u);
    EXPECT_EQ(plate.GetMesh()->ChangeCount(), 0u);
    EXPECT_EQ(plate.InnerRange(), (VertexRange{0, 6 * 32}));
    ExpectOpenPlate(plate);
}

TEST(RenderGroundPlate, MovingTheOpeningRewritesOnlyTheInnerRings) {
    GroundPlate plate({20.0f, 1.5f, 6, 32});
    const auto before = plate.GetMesh()->Positions();
    const uint64_t seen = plate.GetMesh()->ChangeCount();

    EXPECT_EQ(plate.MoveOpening({3.0f, 7.0f, -2.0f}), glm::vec3(3.0f, 0.0f, -2.0f));
    const auto changes = plate.GetMesh()->ChangesSince(seen);
    EXPECT_TRUE(changes.any);
    EXPECT_FALSE(changes.topology);
    EXPECT_EQ(changes.vertices, plate.InnerRange());
    const auto& after = plate.GetMesh()->Positions();
    for (std::size_t i = plate.InnerRange().End(); i < after.size(); ++i) ASSERT_EQ(after[i], before[i]) << i;
    ExpectOpenPlate(plate);
}

TEST(RenderGroundPlate, OpeningStaysInsideThePlateWithoutFolding) {
    GroundPlate plate({20.0f, 1.5f, 6, 32});
    const float limit = plate.CentreLimit();
    EXPECT_GT(limit, 7.0f);
    // The limit is on the distance from the plate's centre, not on each axis: (limit, -limit) is
    // about 1.41 times too far and must be pulled in, while half the limit is inside and must come
    // back unchanged.
    const glm::vec3 asks[] = {{100, 0, 0},         {-100, 0, 100}, {limit, 0, -limit},
                              {-limit, 0, -limit}, {0, 0, 9.9f},   {0, 0, limit * 0.5f}};
    for (const glm::vec3& ask : asks) {
        const glm::vec3 got = plate.MoveOpening(ask);
        EXPECT_LE(glm::length(got), limit * 1.0001f);
        if (glm::length(ask) <= limit) {
            EXPECT_EQ(got, ask);
        }
        ExpectOpenPlate(plate);
    }
    EXPECT_EQ(plate.SetOpeningRadius(3.0f), 3.0f);
    EXPECT_FLOAT_EQ(plate.OpeningRadius(), 3.0f);
    ExpectOpenPlate(plate);
    // The radius is held to 9 on a plate whose half size is 10. The centre was left at half the
    // limit, beyond 3.5, and 3.5 + 9 would pass the edge, so the centre has to come in as well.
    EXPECT_EQ(plate.SetOpeningRadius(50.0f), 9.0f);
    ExpectOpenPlate(plate);
}

TEST(RenderGroundPlate, BadSettingsAreReportedAndMadeSound) {
    struct Case {
        GroundPlateSettings settings;
        const char* fragment;
    };
    // NAN is false in each ordered comparison, so a bare test for size <= 0 would let it through.
    // 15 is more than half the plate's size, and two segments enclose no area.
    const Case cases[] = {
        {{-1.0f, 1.0f, 4, 16}, "size"},
        {{NAN, 1.0f, 4, 16}, "size"},
        {{20.0f, 15.0f, 4, 16}, "opening radius"},
        {{20.0f, 0.0f, 4, 16}, "opening radius"},
        {{20.0f, 1.0f, 0, 16}, "rings"},
        {{20.0f, 1.0f, 4, 2}, "segments"},
    };
    for (const Case& c : cases) {
        eng::log::Capture capture;
        GroundPlate plate(c.settings);
        EXPECT_TRUE(capture.Contains(eng::log::Level::Error, c.fragment)) << c.fragment;
        ExpectOpenPlate(plate);
    }
    eng::log::Capture capture;
    GroundPlate plate({});
    // A centre that is not finite is refused: the old one is returned and no vertex is written.
    EXPECT_EQ(plate.MoveOpening({NAN, 0, 0}), glm::vec3(0.0f));
    EXPECT_EQ(plate.GetMesh()->ChangeCount(), 0u);
    EXPECT_TRUE(capture.Contains(eng::log::Level::Error, "not finite"));
}

}  // namespace
