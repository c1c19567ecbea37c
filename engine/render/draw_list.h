#pragma once
// What the window draws this frame, gathered from a world: meshes with their
// colours (objects on the flash layer as a white flash), playing particle
// effects and live popups. Deterministic order: object creation order.

#include "engine/core/handle.h"
#include "engine/core/math.h"
#include "engine/render/mesh.h"

#include <glm/mat4x4.hpp>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

namespace eng {
class Transform;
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

class Material;
class Renderer;
class MeshFilter;
class ParticleEffect;

// Every renderer and particle effect of a world that has been created, so
// that gathering what to draw walks them and not every object's components.
// Renderers are held in the order of their objects' ids (creation order of
// the objects), which is the order the window draws them in, so no frame
// sorts them. Each entry keeps what its renderer draws (visibility, mesh,
// colour, layer), read again only after Changed() named its object or its
// material's version moved: a frame reads a renderer's liveness, its
// material's version and its transform, not the renderer, its mesh filter
// and its object scattered over the heap.
class DrawRegistry {
public:
    void Add(Renderer& renderer);
    void Add(ParticleEffect& effect);
    // What the renderers of this object draw from changed: their enabled
    // state or activity, layer, material, or mesh filter (added, removed,
    // its mesh replaced).
    void Changed(uint64_t objectId);
    // The live renderers in their objects' order (added order among one
    // object's), each with its object's MeshFilter when `fn` takes it (null
    // when it has none); destroyed ones are dropped as they are met.
    template <typename Fn>
    void ForEachRenderer(Fn&& fn) {
        auto visit = [&](RendererEntry& entry, Renderer& renderer) {
            if (entry.stale) Refresh(entry, renderer);
            if constexpr (std::is_invocable_v<Fn&, Renderer&, const MeshFilter*>)
                fn(renderer, entry.filter);
            else
                fn(renderer);
        };
        Walk(renderers_, visit);
    }
    template <typename Fn>
    void ForEachEffect(Fn&& fn) {
        auto visit = [&](Handle<ParticleEffect>&, ParticleEffect& effect) { fn(effect); };
        Walk(effects_, visit);
    }
    // The visible renderers' items, in order, appended to `out`.
    void Gather(std::vector<DrawItem>& out);
    // Entries held, the destroyed ones not yet dropped included.
    std::size_t HeldRenderers() const { return renderers_.list.size(); }
    std::size_t HeldEffects() const { return effects_.list.size(); }

private:
    struct RendererEntry {
        RendererEntry(Handle<Renderer> r, const Transform* t, uint64_t id) : renderer(r), transform(t), objectId(id) {}
        Handle<Renderer> renderer;
        const Transform* transform;  // the object's; read only while the renderer lives
        uint64_t objectId;
        // What it draws, as last read; `stale` until read again.
        bool stale = true;
        bool visible = false;
        bool flash = false;
        bool shadow = false;
        bool hasProgress = false;
        float progress = 0.0f;
        Color color = Color::White();
        const MeshFilter* filter = nullptr;
        std::shared_ptr<const Mesh> mesh;
        const Material* material = nullptr;
        uint64_t materialVersion = 0;
    };
    static void Refresh(RendererEntry& entry, Renderer& renderer);
    static void ReadMaterial(RendererEntry& entry);
    static Renderer* Target(RendererEntry& entry) { return entry.renderer.Get(); }
    static ParticleEffect* Target(Handle<ParticleEffect>& entry) { return entry.Get(); }
    // Touches only the addresses (no read through them), so a destroyed
    // target is never looked at.
    static void Prefetch(const RendererEntry& entry);
    static void Prefetch(const Handle<ParticleEffect>& entry) {
        __builtin_prefetch(entry.Token().get());
        __builtin_prefetch(entry.Raw());
    }
    static constexpr std::size_t kAhead = 16;

    template <typename Entry>
    struct List {
        std::vector<Entry> list;
        std::size_t live = 0;  // as counted by the last walk or prune
    };
    template <typename Entry, typename Fn>
    static void Walk(List<Entry>& held, Fn& fn) {
        std::vector<Entry>& list = held.list;
        std::size_t kept = 0;
        for (std::size_t i = 0; i < list.size(); ++i) {
            // A battle's renderers lie all over the heap: ask for the ones a
            // few steps on while this one is read.
            if (i + kAhead < list.size()) Prefetch(list[i + kAhead]);
            auto* t = Target(list[i]);
            if (!t) continue;
            if (kept != i) list[kept] = std::move(list[i]);
            fn(list[kept], *t);
            ++kept;
        }
        list.erase(list.begin() + std::ptrdiff_t(kept), list.end());
        held.live = kept;
    }
    // Without a window nothing walks the lists, so a headless run drops the
    // destroyed ones here once a list has doubled: bounded, and amortised
    // constant time an add.
    template <typename Entry, typename T>
    static void Prune(List<Entry>& held) {
        if (held.list.size() >= std::max<std::size_t>(2 * held.live, 64)) {
            auto none = [](Entry&, T&) {};
            Walk(held, none);
        }
    }
    List<RendererEntry> renderers_;
    List<Handle<ParticleEffect>> effects_;
};

// Visible renderers whose object has a MeshFilter with a mesh or whose
// material has a "_Progress" float, playing
// particle effects, and live popups.
DrawList CollectDrawList(World& world);
// The same into `out`, whose storage is reused from frame to frame.
void CollectDrawList(World& world, DrawList& out);

}  // namespace eng::render
