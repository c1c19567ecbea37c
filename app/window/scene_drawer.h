#pragma once
// Draws the world's renderers through its main camera: lit meshes in their
// material colours, one instanced draw per mesh (opaque, then see-through
// ones), objects on the flash layer in unlit white.

#include <epoxy/gl.h>
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace eng {
class World;
}
namespace eng::render {
class Mesh;
struct DrawList;
}

namespace app::window {

struct SceneStats {
    int objects = 0;  // instances drawn
    int batches = 0;  // draw calls
    int uploads = 0;  // mesh uploads (full or partial) this frame
    long long vertices = 0;   // vertices the driver transforms (instances x mesh vertices)
    long long triangles = 0;  // triangles submitted
    double prepareMs = 0.0;  // our own work before the draw calls: batching, sorting
    double prepareCpuMs = 0.0;  // the same in this thread's CPU time
};

class SceneDrawer {
public:
    SceneDrawer() = default;
    SceneDrawer(const SceneDrawer&) = delete;
    SceneDrawer& operator=(const SceneDrawer&) = delete;
    ~SceneDrawer() { Shutdown(); }

    bool Init(std::string* error);
    void Shutdown();

    // The list's meshes through the world's main camera, into the bound
    // framebuffer of the given size; clears it first.
    void Draw(eng::World& world, const eng::render::DrawList& list, int width, int height);
    const SceneStats& Stats() const { return stats_; }

    // The sky at the horizon, which distant things fade to.
    static constexpr glm::vec3 kSkyColor{0.66f, 0.84f, 0.97f};

private:
    struct GpuMesh {
        std::weak_ptr<const eng::render::Mesh> source;
        GLuint vao = 0;
        GLuint vbo = 0;
        GLuint ibo = 0;
        GLsizei indexCount = 0;
        std::size_t vertexCount = 0;
        uint64_t seenChanges = 0;
        int64_t lastUsedFrame = 0;
        uint64_t serial = 0;  // the mesh's: batches go in this order, the same every run
        uint32_t rank = 0;    // its place by serial among the meshes of this frame's opaque items
        int64_t rankedFrame = 0;
    };
    struct Instance {
        glm::mat4 model;
        glm::vec4 color;
        float unlit;
    };
    // What is sorted: small, so that the sort moves little; the instance
    // itself stays in `instances_` at `index`.
    struct Item {
        uint64_t key;  // drawn in the order of the keys, ties in the list's order
        GpuMesh* mesh;
        uint32_t index;
    };
    // Depths as unsigned keys in the same order.
    static uint32_t DepthKey(float depth);
    void SortByKey(std::vector<Item>& items);

    GpuMesh* Prepare(const std::shared_ptr<const eng::render::Mesh>& mesh);
    struct Round;
    // The same lookups remembered for the rest of the frame: a battle draws
    // a few meshes a thousand times over, and within a frame the list holds
    // every mesh it names alive, so an address means one mesh.
    GpuMesh* PrepareInFrame(const std::shared_ptr<const eng::render::Mesh>& mesh);
    const Round* RoundOf(const eng::render::Mesh* mesh);
    static std::size_t Slot(const void* p) {
        const auto bits = reinterpret_cast<std::uintptr_t>(p);
        return ((bits >> 4) ^ (bits >> 11)) & (kSlots - 1);
    }
    static constexpr std::size_t kSlots = 64;
    void Upload(GpuMesh& gpu, const eng::render::Mesh& mesh, bool full, uint32_t first, uint32_t count);
    void Release(GpuMesh& gpu);
    void DrawBatches(const std::vector<Item>& items);
    void DrawSky(int height);
    void DrawProgressRings();

    // A flat ring in x-z (radii kRingInner..0.5), clockwise from +z seen from
    // above, kRingSegments quads; a fill draws its first share of them.
    static constexpr int kRingSegments = 128;
    static constexpr float kRingInner = 0.38f;
    // A round built-in primitive is drawn with the fewest segments round
    // that keep its outline within this many pixels of a true circle at its
    // size on screen (a soldier's head, about twelve pixels across, needs 6).
    // The software renderer pays for every triangle it sets up, even one
    // smaller than a pixel, so this is where most of a battle's drawing goes.
    static constexpr float kOutlineErrorPixels = 1.0f;
    // Larger ones keep the primitive itself: there the eye follows the
    // shading across the faces too.
    static constexpr float kStandInRadiusPixels = 15.0f;

    GLuint program_ = 0;
    GLuint skyProgram_ = 0;
    GLuint skyVao_ = 0;
    GLint skyHorizonLoc_ = -1;
    GLint skyHeightLoc_ = -1;
    GLuint instanceVbo_ = 0;
    GLint viewProjLoc_ = -1;
    GLint lightDirLoc_ = -1;
    GLint cameraLoc_ = -1;
    GLint skyLoc_ = -1;
    std::unordered_map<const eng::render::Mesh*, GpuMesh> meshes_;
    std::vector<Instance> instances_;  // this frame's, in the list's order
    std::vector<Item> opaque_;
    std::vector<Item> clear_;
    std::vector<Item> sorted_;       // SortByKey's other buffer
    std::vector<GpuMesh*> ranked_;   // this frame's opaque meshes, to be ranked
    struct Ring {
        glm::mat4 model;
        glm::vec4 color;
        float progress;
    };
    std::vector<Ring> rings_;
    std::shared_ptr<eng::render::Mesh> ringMesh_;
    // Coarser stand-ins for the round built-in primitives, drawn where one
    // covers few pixels: the software renderer's cost follows the vertices.
    struct StandIn {
        std::shared_ptr<const eng::render::Mesh> mesh;
        float maxRadiusPixels;  // the largest on-screen radius it is good for
    };
    struct Round {
        bool sphere = false;            // round about every axis; else about its y axis only
        std::vector<StandIn> standIns;  // coarsest first; past the last, the primitive itself
    };
    const eng::render::Mesh* cylinder_ = nullptr;
    std::unordered_map<const eng::render::Mesh*, Round> round_;
    struct PreparedSlot {
        const eng::render::Mesh* mesh = nullptr;
        GpuMesh* gpu = nullptr;
    };
    struct RoundSlot {
        const eng::render::Mesh* mesh = nullptr;
        const Round* round = nullptr;
    };
    std::array<PreparedSlot, kSlots> prepared_{};  // cleared every frame
    std::array<RoundSlot, kSlots> rounds_{};       // cleared every frame
    // A shadow blob made of a flattened cylinder is seen only by its top
    // face: a disc, as round as the blob is large.
    std::vector<StandIn> shadowDiscs_;
    std::shared_ptr<const eng::render::Mesh> shadowDisc_;  // for blobs larger than every stand-in
    std::vector<Instance> upload_;
    std::vector<float> scratch_;
    int64_t frame_ = 0;
    SceneStats stats_;
};

}  // namespace app::window
