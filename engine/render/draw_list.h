#pragma once
// What the window draws this frame, gathered from a world: meshes with their
// colours (objects on the flash layer as a white flash), playing particle
// effects and live popups. Deterministic order: object creation order.

#include "engine/core/handle.h"
#include "engine/core/math.h"
#include "engine/render/mesh.h"

#include <glm/mat4x4.hpp>

#include <algorithm>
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
class ParticleEffect;

// Every renderer and particle effect of a world that has been created, so
// that gathering what to draw walks them and not every object's components.
class DrawRegistry {
public:
    void Add(Renderer& renderer);
    void Add(ParticleEffect& effect);
    // The live ones (destroyed ones are dropped as they are met).
    template <typename Fn>
    void ForEachRenderer(Fn&& fn) { Walk(renderers_, fn); }
    template <typename Fn>
    void ForEachEffect(Fn&& fn) { Walk(effects_, fn); }
    // Entries held, the destroyed ones not yet dropped included.
    std::size_t HeldRenderers() const { return renderers_.list.size(); }
    std::size_t HeldEffects() const { return effects_.list.size(); }

private:
    template <typename T>
    struct List {
        std::vector<Handle<T>> list;
        std::size_t live = 0;  // as counted by the last walk or prune
    };
    template <typename T, typename Fn>
    static void Walk(List<T>& held, Fn& fn) {
        std::vector<Handle<T>>& list = held.list;
        std::size_t kept = 0;
        for (std::size_t i = 0; i < list.size(); ++i) {
            T* t = list[i].Get();
            if (!t) continue;
            if (kept != i) list[kept] = list[i];
            ++kept;
            fn(*t);
        }
        list.resize(kept);
        held.live = kept;
    }
    // Without a window nothing walks the lists, so a headless run drops the
    // destroyed ones here once a list has doubled: bounded, and amortised
    // constant time an add.
    template <typename T>
    static void Append(List<T>& held, T& target) {
        if (held.list.size() >= std::max<std::size_t>(2 * held.live, 64)) {
            auto none = [](auto&) {};
            Walk(held, none);
        }
        held.list.emplace_back(&target);
    }
    List<Renderer> renderers_;
    List<ParticleEffect> effects_;
};

// Visible renderers whose object has a MeshFilter with a mesh or whose
// material has a "_Progress" float, playing
// particle effects, and live popups.
DrawList CollectDrawList(World& world);

}  // namespace eng::render
