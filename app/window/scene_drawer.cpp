#include "app/window/scene_drawer.h"

#include "app/window/gl_util.h"
#include "engine/core/cpu_clock.h"
#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/render/draw_list.h"
#include "engine/render/mesh.h"

#include <glm/gtc/type_ptr.hpp>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <utility>
#include <functional>
#include <map>

namespace app::window {

namespace {

// Lit per vertex: a directional light, a sky/ground ambient and a light
// distance fog towards the clear colour. The software renderer's cost per
// triangle and per pixel follows what is interpolated, and the diffuse and
// ambient terms are smooth enough that the vertices carry them unseen.
const char* kVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 iModel0;
layout(location = 3) in vec4 iModel1;
layout(location = 4) in vec4 iModel2;
layout(location = 5) in vec4 iModel3;
layout(location = 6) in vec4 iColor;
layout(location = 7) in float iUnlit;
uniform mat4 uViewProj;
uniform vec3 uLightDir;
uniform vec3 uCamera;
uniform vec3 uSky;
out vec4 vColor;
void main() {
    vec4 world = iModel0 * aPos.x + iModel1 * aPos.y + iModel2 * aPos.z + iModel3;
    gl_Position = uViewProj * world;
    // The inverse transpose up to a factor: the columns' cross products
    // (the factor's sign is the determinant's, kept for mirrored models).
    vec3 a = iModel0.xyz, b = iModel1.xyz, c = iModel2.xyz;
    vec3 bc = cross(b, c);
    vec3 n = normalize((bc * aNormal.x + cross(c, a) * aNormal.y + cross(a, b) * aNormal.z) * (dot(a, bc) < 0.0 ? -1.0 : 1.0));
    float diffuse = max(dot(n, -uLightDir), 0.0);
    float hemi = n.y * 0.5 + 0.5;
    vec3 ambient = mix(vec3(0.32, 0.30, 0.34), vec3(0.50, 0.54, 0.60), hemi);
    vec3 lit = iColor.rgb * (ambient + vec3(0.62, 0.60, 0.56) * diffuse);
    float distance = length(world.xyz - uCamera);
    float fog = 1.0 - exp(-max(distance - 35.0, 0.0) * 0.015);
    vColor = iUnlit > 0.5 ? iColor : vec4(mix(min(lit, vec3(1.0)), uSky, fog), iColor.a);
})";

const char* kFragment = R"(#version 330 core
in vec4 vColor;
out vec4 outColor;
void main() { outColor = vColor; })";

// The sky: a full-screen triangle shaded from the horizon colour at the
// bottom to a deeper blue at the top.
const char* kSkyVertex = R"(#version 330 core
void main() {
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
    gl_Position = vec4(p * 2.0 - 1.0, 1.0, 1.0);
})";

const char* kSkyFragment = R"(#version 330 core
uniform vec3 uHorizon;
uniform float uHeight;
out vec4 outColor;
void main() {
    float t = clamp(gl_FragCoord.y / uHeight, 0.0, 1.0);
    vec3 top = vec3(0.30, 0.56, 0.90);
    outColor = vec4(mix(uHorizon, top, smoothstep(0.25, 1.0, t)), 1.0);
})";

// The same mesh with vertices that repeat a position and normal (a UV
// sphere's seam and poles) merged: the driver shades each vertex it is given.
std::shared_ptr<const eng::render::Mesh> Welded(const std::shared_ptr<eng::render::Mesh>& mesh) {
    std::map<std::array<float, 6>, uint32_t> seen;
    std::vector<glm::vec3> positions, normals;
    std::vector<uint32_t> remap(mesh->Positions().size());
    for (std::size_t i = 0; i < remap.size(); ++i) {
        const glm::vec3 p = mesh->Positions()[i], n = mesh->Normals()[i];
        auto [it, added] = seen.try_emplace({p.x, p.y, p.z, n.x, n.y, n.z}, uint32_t(positions.size()));
        if (added) {
            positions.push_back(p);
            normals.push_back(n);
        }
        remap[i] = it->second;
    }
    std::vector<uint32_t> indices;
    for (uint32_t i : mesh->Indices()) indices.push_back(remap[i]);
    return std::make_shared<eng::render::Mesh>(std::move(positions), std::move(normals), std::move(indices));
}

// The top face of the built-in cylinder (radius 0.5 at y = 1), facing up.
std::shared_ptr<const eng::render::Mesh> MakeDisc(int segments) {
    std::vector<glm::vec3> positions{{0.0f, 1.0f, 0.0f}};
    for (int i = 0; i < segments; ++i) {
        const float angle = 6.28318530718f * float(i) / float(segments);
        positions.emplace_back(0.5f * std::cos(angle), 1.0f, 0.5f * std::sin(angle));
    }
    std::vector<glm::vec3> normals(positions.size(), glm::vec3(0.0f, 1.0f, 0.0f));
    std::vector<uint32_t> indices;
    // Counter-clockwise seen from above (+y), as the primitives' faces are from outside.
    for (uint32_t i = 0; i < uint32_t(segments); ++i)
        indices.insert(indices.end(), {0u, 1u + (i + 1) % uint32_t(segments), 1u + i});
    return std::make_shared<eng::render::Mesh>(std::move(positions), std::move(normals), std::move(indices));
}

}  // namespace

bool SceneDrawer::Init(std::string* error) {
    skyProgram_ = MakeProgram(kSkyVertex, kSkyFragment, error);
    if (!skyProgram_) return false;
    skyHorizonLoc_ = glGetUniformLocation(skyProgram_, "uHorizon");
    skyHeightLoc_ = glGetUniformLocation(skyProgram_, "uHeight");
    glGenVertexArrays(1, &skyVao_);
    program_ = MakeProgram(kVertex, kFragment, error);
    if (!program_) return false;
    viewProjLoc_ = glGetUniformLocation(program_, "uViewProj");
    lightDirLoc_ = glGetUniformLocation(program_, "uLightDir");
    cameraLoc_ = glGetUniformLocation(program_, "uCamera");
    skyLoc_ = glGetUniformLocation(program_, "uSky");
    glGenBuffers(1, &instanceVbo_);

    // The progress ring: two vertices (inner, outer) per step round the circle.
    std::vector<glm::vec3> positions, normals;
    std::vector<uint32_t> indices;
    for (int i = 0; i <= kRingSegments; ++i) {
        const float angle = 6.28318530718f * float(i) / float(kRingSegments);
        const glm::vec3 d(std::sin(angle), 0.0f, std::cos(angle));
        positions.push_back(d * kRingInner);
        positions.push_back(d * 0.5f);
        normals.insert(normals.end(), 2, glm::vec3(0.0f, 1.0f, 0.0f));
    }
    for (uint32_t i = 0; i < uint32_t(kRingSegments); ++i)
        indices.insert(indices.end(), {2 * i, 2 * i + 1, 2 * i + 3, 2 * i, 2 * i + 3, 2 * i + 2});
    ringMesh_ = std::make_shared<eng::render::Mesh>(std::move(positions), std::move(normals), std::move(indices));

    namespace r = eng::render;
    // A polygon of n sides strays from its circle by r (1 - cos(pi / n)).
    const auto good = [](int segments) {
        return std::min(kStandInRadiusPixels, kOutlineErrorPixels / (1.0f - std::cos(3.14159265f / float(segments))));
    };
    const int steps[] = {4, 6, 8, 12};
    Round sphere{true, {}}, capsule, cylinder, cone;
    for (int n : steps) {
        sphere.standIns.push_back({Welded(r::MakeSphere(0.5f, n, n / 2 + 1)), good(n)});
        capsule.standIns.push_back({Welded(r::MakeCapsule(0.5f, 2.0f, n, n < 6 ? 1 : std::max(2, n / 4))), good(n)});
        cylinder.standIns.push_back({Welded(r::MakeCylinder(0.5f, 2.0f, n)), good(n)});
        cone.standIns.push_back({Welded(r::MakeCone(0.5f, 1.0f, n)), good(n)});
        shadowDiscs_.push_back({MakeDisc(n), good(n)});
    }
    shadowDisc_ = MakeDisc(24);
    cylinder_ = r::BuiltinMesh("Cylinder").get();
    round_[r::BuiltinMesh("Sphere").get()] = std::move(sphere);
    round_[r::BuiltinMesh("Capsule").get()] = std::move(capsule);
    round_[cylinder_] = std::move(cylinder);
    round_[r::BuiltinMesh("Cone").get()] = std::move(cone);
    return true;
}

void SceneDrawer::Shutdown() {
    for (auto& [key, gpu] : meshes_) Release(gpu);
    meshes_.clear();
    ringMesh_.reset();
    round_.clear();
    shadowDiscs_.clear();
    shadowDisc_.reset();
    if (instanceVbo_) glDeleteBuffers(1, &instanceVbo_);
    if (program_) glDeleteProgram(program_);
    if (skyProgram_) glDeleteProgram(skyProgram_);
    if (skyVao_) glDeleteVertexArrays(1, &skyVao_);
    instanceVbo_ = program_ = skyProgram_ = skyVao_ = 0;
}

void SceneDrawer::Release(GpuMesh& gpu) {
    if (gpu.vao) glDeleteVertexArrays(1, &gpu.vao);
    if (gpu.vbo) glDeleteBuffers(1, &gpu.vbo);
    if (gpu.ibo) glDeleteBuffers(1, &gpu.ibo);
    gpu.vao = gpu.vbo = gpu.ibo = 0;
}

void SceneDrawer::Upload(GpuMesh& gpu, const eng::render::Mesh& mesh, bool full, uint32_t first, uint32_t count) {
    const auto& positions = mesh.Positions();
    const auto& normals = mesh.Normals();
    const bool haveNormals = normals.size() == positions.size();
    if (full) {
        first = 0;
        count = uint32_t(positions.size());
    }
    count = std::min<uint32_t>(count, uint32_t(positions.size()) - std::min<uint32_t>(first, uint32_t(positions.size())));
    scratch_.clear();
    scratch_.reserve(std::size_t(count) * 6);
    for (uint32_t i = first; i < first + count; ++i) {
        const glm::vec3 p = positions[i];
        const glm::vec3 n = haveNormals ? normals[i] : glm::vec3(0.0f, 1.0f, 0.0f);
        scratch_.insert(scratch_.end(), {p.x, p.y, p.z, n.x, n.y, n.z});
    }
    glBindVertexArray(gpu.vao);
    glBindBuffer(GL_ARRAY_BUFFER, gpu.vbo);
    if (full) {
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(scratch_.size() * sizeof(float)), scratch_.data(), GL_DYNAMIC_DRAW);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gpu.ibo);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(mesh.Indices().size() * sizeof(uint32_t)),
                     mesh.Indices().data(), GL_DYNAMIC_DRAW);
        gpu.indexCount = GLsizei(mesh.Indices().size());
        gpu.vertexCount = positions.size();
    } else if (count > 0) {
        glBufferSubData(GL_ARRAY_BUFFER, GLintptr(std::size_t(first) * 6 * sizeof(float)),
                        GLsizeiptr(scratch_.size() * sizeof(float)), scratch_.data());
    }
    glBindVertexArray(0);
    ++stats_.uploads;
}

SceneDrawer::GpuMesh* SceneDrawer::Prepare(const std::shared_ptr<const eng::render::Mesh>& mesh) {
    auto [it, inserted] = meshes_.try_emplace(mesh.get());
    GpuMesh& gpu = it->second;
    // Same address but another mesh: the old one died and memory was reused
    // (compared by owner, which takes no reference count).
    if (!inserted && (gpu.source.owner_before(mesh) || mesh.owner_before(gpu.source))) {
        Release(gpu);
        gpu = GpuMesh{};
        inserted = true;
    }
    gpu.lastUsedFrame = frame_;
    if (inserted) {
        gpu.source = mesh;
        glGenVertexArrays(1, &gpu.vao);
        glGenBuffers(1, &gpu.vbo);
        glGenBuffers(1, &gpu.ibo);
        glBindVertexArray(gpu.vao);
        glBindBuffer(GL_ARRAY_BUFFER, gpu.vbo);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gpu.ibo);
        glEnableVertexAttribArray(0);
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float), nullptr);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float), reinterpret_cast<void*>(3 * sizeof(float)));
        glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
        for (int i = 0; i < 6; ++i) {
            glEnableVertexAttribArray(GLuint(2 + i));
            glVertexAttribDivisor(GLuint(2 + i), 1);
        }
        glBindVertexArray(0);
        Upload(gpu, *mesh, true, 0, 0);
        gpu.seenChanges = mesh->ChangeCount();
        gpu.serial = mesh->Serial();
        return &gpu;
    }
    if (mesh->ChangeCount() != gpu.seenChanges) {
        const eng::render::MeshChanges changes = mesh->ChangesSince(gpu.seenChanges);
        const bool full = changes.topology || mesh->VertexCount() != gpu.vertexCount ||
                          GLsizei(mesh->Indices().size()) != gpu.indexCount;
        if (changes.any || full) Upload(gpu, *mesh, full, changes.vertices.first, changes.vertices.count);
        gpu.seenChanges = mesh->ChangeCount();
    }
    return &gpu;
}

uint32_t SceneDrawer::DepthKey(float depth) {
    if (depth == 0.0f) depth = 0.0f;  // -0 is 0
    uint32_t bits = 0;
    std::memcpy(&bits, &depth, sizeof bits);
    // Negative floats' bits grow as the values fall: flipped, all keys order as the values.
    return bits & 0x80000000u ? ~bits : bits | 0x80000000u;
}

// Stable (equal keys keep the list's order, which the items come in), and
// in a few linear passes over 11-bit digits: the comparison sort of a
// battle's two thousand items was half of the drawer's own time.
void SceneDrawer::SortByKey(std::vector<Item>& items) {
    constexpr int kBits = 11;
    constexpr uint64_t kMask = (uint64_t(1) << kBits) - 1;
    uint64_t any = 0;
    uint64_t all = ~uint64_t(0);
    for (const Item& item : items) {
        any |= item.key;
        all &= item.key;
    }
    sorted_.resize(items.size());
    for (int shift = 0; shift < 64; shift += kBits) {
        if ((((any ^ all) >> shift) & kMask) == 0) continue;  // one digit for all: nothing moves
        std::array<uint32_t, std::size_t(kMask) + 1> start{};
        for (const Item& item : items) ++start[(item.key >> shift) & kMask];
        uint32_t sum = 0;
        for (uint32_t& n : start) sum += std::exchange(n, sum);
        for (const Item& item : items) sorted_[start[(item.key >> shift) & kMask]++] = item;
        items.swap(sorted_);
    }
}

SceneDrawer::GpuMesh* SceneDrawer::PrepareInFrame(const std::shared_ptr<const eng::render::Mesh>& mesh) {
    PreparedSlot& slot = prepared_[Slot(mesh.get())];
    if (slot.mesh != mesh.get()) slot = {mesh.get(), Prepare(mesh)};
    return slot.gpu;
}

const SceneDrawer::Round* SceneDrawer::RoundOf(const eng::render::Mesh* mesh) {
    RoundSlot& slot = rounds_[Slot(mesh)];
    if (slot.mesh != mesh) {
        const auto found = round_.find(mesh);
        slot = {mesh, found == round_.end() ? nullptr : &found->second};
    }
    return slot.round;
}

// Items come sorted: consecutive ones of a mesh are one instanced draw.
void SceneDrawer::DrawBatches(const std::vector<Item>& items) {
    if (items.empty()) return;
    upload_.clear();
    upload_.reserve(items.size());
    for (const Item& item : items) upload_.push_back(instances_[item.index]);
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(upload_.size() * sizeof(Instance)), upload_.data(), GL_STREAM_DRAW);

    std::size_t start = 0;
    while (start < items.size()) {
        std::size_t end = start + 1;
        while (end < items.size() && items[end].mesh == items[start].mesh) ++end;
        GpuMesh& gpu = *items[start].mesh;
        glBindVertexArray(gpu.vao);
        glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
        const std::size_t base = start * sizeof(Instance);
        for (int c = 0; c < 4; ++c)
            glVertexAttribPointer(GLuint(2 + c), 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                                  reinterpret_cast<void*>(base + offsetof(Instance, model) + std::size_t(c) * 16));
        glVertexAttribPointer(6, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                              reinterpret_cast<void*>(base + offsetof(Instance, color)));
        glVertexAttribPointer(7, 1, GL_FLOAT, GL_FALSE, sizeof(Instance),
                              reinterpret_cast<void*>(base + offsetof(Instance, unlit)));
        glDrawElementsInstanced(GL_TRIANGLES, gpu.indexCount, GL_UNSIGNED_INT, nullptr, GLsizei(end - start));
        ++stats_.batches;
        stats_.vertices += (long long)(gpu.vertexCount * (end - start));
        stats_.triangles += (long long)(gpu.indexCount / 3) * (long long)(end - start);
        start = end;
    }
    glBindVertexArray(0);
}

// Unlit, both faces, pulled towards the camera so a ring laid on the ground
// wins against it: first the whole ring as a faint track, then its fill.
void SceneDrawer::DrawProgressRings() {
    if (rings_.empty() || !ringMesh_) return;
    GpuMesh* gpu = Prepare(ringMesh_);
    glDisable(GL_CULL_FACE);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(-2.0f, -2.0f);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glBindVertexArray(gpu->vao);
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
    for (const Ring& ring : rings_) {
        const Instance parts[2] = {{ring.model, glm::vec4(glm::vec3(ring.color) * 0.35f, 0.55f * ring.color.a), 1.0f},
                                   {ring.model, ring.color, 1.0f}};
        const GLsizei counts[2] = {GLsizei(kRingSegments * 6),
                                   GLsizei(std::lround(ring.progress * float(kRingSegments))) * 6};
        for (int k = 0; k < 2; ++k) {
            if (counts[k] <= 0) continue;
            glBufferData(GL_ARRAY_BUFFER, sizeof(Instance), &parts[k], GL_STREAM_DRAW);
            for (int c = 0; c < 4; ++c)
                glVertexAttribPointer(GLuint(2 + c), 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                                      reinterpret_cast<void*>(offsetof(Instance, model) + std::size_t(c) * 16));
            glVertexAttribPointer(6, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                                  reinterpret_cast<void*>(offsetof(Instance, color)));
            glVertexAttribPointer(7, 1, GL_FLOAT, GL_FALSE, sizeof(Instance),
                                  reinterpret_cast<void*>(offsetof(Instance, unlit)));
            glDrawElementsInstanced(GL_TRIANGLES, counts[k], GL_UNSIGNED_INT, nullptr, 1);
            ++stats_.batches;
        }
    }
    glBindVertexArray(0);
    glDisable(GL_BLEND);
    glDisable(GL_POLYGON_OFFSET_FILL);
    glEnable(GL_CULL_FACE);
}

// At the far plane: under a depth test it fills only what nothing covered.
void SceneDrawer::DrawSky(int height) {
    glDepthMask(GL_FALSE);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glUseProgram(skyProgram_);
    glUniform3fv(skyHorizonLoc_, 1, glm::value_ptr(kSkyColor));
    glUniform1f(skyHeightLoc_, float(height));
    glBindVertexArray(skyVao_);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glBindVertexArray(0);
    glDepthMask(GL_TRUE);
}

void SceneDrawer::Draw(eng::World& world, const eng::render::DrawList& list, int width, int height) {
    const auto started = std::chrono::steady_clock::now();
    const double startedCpu = eng::ThreadCpuMs();
    ++frame_;
    stats_ = {};
    const auto clear = [&] {
        glViewport(0, 0, width, height);
        glClearColor(kSkyColor.r, kSkyColor.g, kSkyColor.b, 1.0f);
        glClearDepth(1.0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    };

    eng::render::Camera* camera = eng::render::Camera::Main(world);
    if (!camera) {
        clear();
        glDisable(GL_DEPTH_TEST);
        DrawSky(height);
        return;
    }
    const glm::mat4 viewProj = camera->ProjectionMatrix() * camera->ViewMatrix();
    const glm::vec3 eye = camera->GetPose().position;
    const glm::vec3 forward = camera->GetPose().rotation * glm::vec3(0.0f, 0.0f, 1.0f);

    prepared_.fill({});
    rounds_.fill({});
    instances_.clear();
    opaque_.clear();
    clear_.clear();
    rings_.clear();
    // Pixels per world unit at depth 1.
    const float focal = float(height) / (2.0f * std::tan(glm::radians(camera->fieldOfView) * 0.5f));
    for (const eng::render::DrawItem& draw : list.meshes) {
        if (draw.hasProgress) {
            const eng::Color c = draw.color;
            rings_.push_back({draw.model, glm::vec4(c.r, c.g, c.b, c.a), draw.progress});
            continue;
        }
        if (!draw.mesh || draw.mesh->Indices().empty()) continue;
        const glm::vec3 position(draw.model[3]);
        const float depth = glm::dot(position - eye, forward);
        const std::shared_ptr<const eng::render::Mesh>* mesh = &draw.mesh;
        if (const Round* round = RoundOf(draw.mesh.get()); round && depth > camera->nearClip) {
            // The primitives are one unit across; the round axes' scale decides.
            const float x = glm::length(glm::vec3(draw.model[0]));
            const float z = glm::length(glm::vec3(draw.model[2]));
            float across = std::max(x, z);
            if (round->sphere) across = std::max(across, glm::length(glm::vec3(draw.model[1])));
            const float radius = 0.5f * across * focal / depth;
            const std::vector<StandIn>& standIns =
                draw.shadow && draw.mesh.get() == cylinder_ ? shadowDiscs_ : round->standIns;
            if (&standIns == &shadowDiscs_) mesh = &shadowDisc_;
            for (const StandIn& standIn : standIns)
                if (radius <= standIn.maxRadiusPixels) {
                    mesh = &standIn.mesh;
                    break;
                }
        }
        GpuMesh* gpu = PrepareInFrame(*mesh);
        eng::Color c = draw.color;
        if (draw.shadow) {
            c = {0.04f, 0.05f, 0.08f, 0.42f * std::clamp(c.a, 0.0f, 1.0f)};
            if (c.a < 0.004f) continue;  // faded out
        }
        const bool clear = c.a < 0.999f;
        if (!clear && gpu->rankedFrame != frame_) {
            gpu->rankedFrame = frame_;
            ranked_.push_back(gpu);
        }
        const uint32_t key = DepthKey(std::isfinite(depth) ? depth : 0.0f);
        // Opaque: by mesh (the rank is filled in below), near to far; see-through: far to near.
        const Item item{clear ? ~key : key, gpu, uint32_t(instances_.size())};
        instances_.push_back({draw.model, glm::vec4(c.r, c.g, c.b, c.a), draw.flash || draw.shadow ? 1.0f : 0.0f});
        (clear ? clear_ : opaque_).push_back(item);
    }

    // Our own share ends where the driver's calls begin (uploads aside). Opaque
    // things near to far within a mesh, so the depth test rejects hidden pixels
    // before shading them; see-through ones far to near.
    // (Ties keep the list's order.) Meshes go by their serial, not their
    // address: the order of the batches decides which of two equally deep
    // pixels wins, and addresses change from run to run.
    std::sort(ranked_.begin(), ranked_.end(), [](const GpuMesh* a, const GpuMesh* b) { return a->serial < b->serial; });
    for (std::size_t i = 0; i < ranked_.size(); ++i) ranked_[i]->rank = uint32_t(i);
    ranked_.clear();
    for (Item& item : opaque_) item.key |= uint64_t(item.mesh->rank) << 32;
    SortByKey(opaque_);
    SortByKey(clear_);
    stats_.prepareMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
    stats_.prepareCpuMs = eng::ThreadCpuMs() - startedCpu;

    // The clear is the driver's (drawing into the window's own buffer it
    // may wait for the last frame's swap).
    clear();

    glUseProgram(program_);
    glUniformMatrix4fv(viewProjLoc_, 1, GL_FALSE, glm::value_ptr(viewProj));
    const glm::vec3 light = glm::normalize(glm::vec3(-0.35f, -1.0f, 0.45f));
    glUniform3fv(lightDirLoc_, 1, glm::value_ptr(light));
    glUniform3fv(cameraLoc_, 1, glm::value_ptr(eye));
    glUniform3fv(skyLoc_, 1, glm::value_ptr(kSkyColor));

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_TRUE);
    // Left-handed world seen through a y-up screen: outward faces wind clockwise.
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CW);
    glDisable(GL_BLEND);
    DrawBatches(opaque_);
    // The sky after the opaque things: only the pixels they left uncovered are shaded.
    DrawSky(height);
    glUseProgram(program_);
    glEnable(GL_CULL_FACE);
    DrawProgressRings();

    if (!clear_.empty()) {
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glDepthMask(GL_FALSE);
        DrawBatches(clear_);
        glDepthMask(GL_TRUE);
    }
    stats_.objects = int(opaque_.size() + clear_.size());
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
    glUseProgram(0);

    // Meshes no renderer drew for a while are let go.
    if (frame_ % 120 == 0) {
        for (auto it = meshes_.begin(); it != meshes_.end();) {
            if (it->second.source.expired() || frame_ - it->second.lastUsedFrame > 120) {
                Release(it->second);
                it = meshes_.erase(it);
            } else {
                ++it;
            }
        }
    }
}

}  // namespace app::window
