#pragma once
// What the window draws this frame, gathered from a world: meshes with their
// colours (objects on the flash layer as a white flash), playing particle
// effects and live popups. Deterministic order: object creation order.

#include "engine/core/handle.h"
#include "engine/core/math.h"
#include "engine/render/mesh.h"

#include <glm/mat4x4.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace eng {
class World;
}

namespace eng::render {

struct DrawItem {
    uint64_t objectId = 0;
    std::shared_ptr<const Mesh> mesh;
    glm::mat4 model{1.0f};
    Color color = Color::White();
    bool flash = false;   // on kFlashLayer: drawn white, unlit
    bool shadow = false;  // on kShadowLayer: drawn dark, see-through by the colour's alpha
    // Whether the material has a "_Progress" float, and its value (0 to 1):
    // drawn as a ring in the object's x-z plane filled that far, in place of
    // the mesh.
    bool hasProgress = false;
    float progress = 0.0f;
};

struct ParticleItem {
    uint64_t objectId = 0;
    glm::vec3 position{0.0f};
    Color color = Color::White();
    int count = 0;
    float size = 0.0f;
    float speed = 0.0f;
    float age = 0.0f;  // seconds since the play
    float duration = 0.0f;
    bool loop = false;
};

struct PopupItem {
    std::string text;
    glm::vec3 position{0.0f};
    Color color = Color::White();  // alpha already faded
    float scale = 1.0f;
};

struct DrawList {
    std::vector<DrawItem> meshes;
    std::vector<ParticleItem> particles;
    std::vector<PopupItem> popups;
};

class Renderer;
class MeshFilter;
class ParticleEffect;

// Every renderer and particle effect of a world that has been created, so
// that gathering what to draw walks them and not every object's components.
class DrawRegistry {
public:
    void Add(Renderer& renderer);
    void Add(ParticleEffect& effect);
    std::size_t RendererCount() const { return renderers_.size(); }
    // The live renderers, each with its object's MeshFilter (null when it has
    // none), in the order they were added; destroyed ones are dropped as they
    // are met.
    template <typename Fn>
    void ForEachRenderer(Fn&& fn) {
        std::size_t kept = 0;
        const std::size_t n = renderers_.size();
        for (std::size_t i = 0; i < n; ++i) {
            RendererEntry& entry = renderers_[i];
            Renderer* r = entry.renderer.Get();
            if (!r) continue;
            if (kept != i) renderers_[kept] = std::move(entry);
            RendererEntry& live = renderers_[kept++];
            fn(*r, Filter(live, *r));
        }
        renderers_.resize(kept);
    }
    template <typename Fn>
    void ForEachEffect(Fn&& fn) {
        std::size_t kept = 0;
        for (std::size_t i = 0; i < effects_.size(); ++i) {
            ParticleEffect* e = effects_[i].Get();
            if (!e) continue;
            if (kept != i) effects_[kept] = effects_[i];
            ++kept;
            fn(*e);
        }
        effects_.resize(kept);
    }

private:
    struct RendererEntry {
        Handle<Renderer> renderer;
        // Found on first use and looked up again only once it is gone: a
        // battle's few thousand parts each searched their object's components.
        Handle<MeshFilter> filter;
    };
    static const MeshFilter* Filter(RendererEntry& entry, Renderer& renderer);

    std::vector<RendererEntry> renderers_;
    std::vector<Handle<ParticleEffect>> effects_;
};

// Visible renderers whose object has a MeshFilter with a mesh or whose
// material has a "_Progress" float, playing
// particle effects, and live popups.
DrawList CollectDrawList(World& world);
// The same into `out`, whose storage is reused from frame to frame.
void CollectDrawList(World& world, DrawList& out);

}  // namespace eng::render
