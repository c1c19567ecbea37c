#include "engine/render/draw_list.h"

#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/render/effects.h"
#include "engine/render/renderer.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace eng::render {

void DrawRegistry::Add(Renderer& renderer) {
    Prune<RendererEntry, Renderer>(renderers_);
    const SceneObject& object = renderer.Object();
    const uint64_t id = object.Id();
    auto& list = renderers_.list;
    // Objects mostly get their renderers in creation order, so this is an
    // append; a prefab's parts may come a few places out of turn.
    auto at = list.end();
    while (at != list.begin() && std::prev(at)->objectId > id) --at;
    list.insert(at, RendererEntry(Handle<Renderer>(&renderer), &object, id));
}

void DrawRegistry::Add(ParticleEffect& effect) {
    Prune<Handle<ParticleEffect>, ParticleEffect>(effects_);
    effects_.list.push_back(Handle<ParticleEffect>(&effect));
}

namespace {
// Every line of an object of type T at `p` (heap objects start anywhere in a line).
template <typename T>
void PrefetchLines(const T* p) {
    const char* bytes = reinterpret_cast<const char*>(p);
    for (std::size_t at = 0; at < sizeof(T) + 63; at += 64) __builtin_prefetch(bytes + at);
}
}  // namespace

void DrawRegistry::Prefetch(const RendererEntry& entry) {
    __builtin_prefetch(entry.renderer.Token().get());
    __builtin_prefetch(entry.filter.Token().get());
    PrefetchLines(entry.renderer.Raw());
    PrefetchLines(entry.filter.Raw());
    // The object's id, layer and active flag, then its transform's world matrix.
    const char* object = static_cast<const char*>(entry.object);
    for (std::size_t at = 64; at < sizeof(SceneObject) - 64; at += 64) __builtin_prefetch(object + at);
}

void DrawRegistry::PrefetchNear(const RendererEntry& entry) {
    const Renderer* renderer = entry.renderer.Get();
    if (!renderer) return;
    if (const Material* material = renderer->CurrentMaterial()) __builtin_prefetch(material);
}

const MeshFilter* DrawRegistry::Filter(RendererEntry& entry, Renderer& renderer) {
    if (const MeshFilter* filter = entry.filter.Get()) return filter;
    MeshFilter* found = renderer.Object().GetComponent<MeshFilter>();
    entry.filter = Handle<MeshFilter>(found);
    return found;
}

DrawList CollectDrawList(World& world) {
    DrawList out;
    CollectDrawList(world, out);
    return out;
}

void CollectDrawList(World& world, DrawList& out) {
    out.meshes.clear();
    out.particles.clear();
    out.popups.clear();
    auto& registry = world.GetModule<DrawRegistry>();
    out.meshes.reserve(registry.HeldRenderers());
    registry.ForEachRenderer([&](Renderer& renderer, const MeshFilter* filter) {
        Renderer* r = &renderer;
        if (!r->IsVisible()) return;
        const Material* material = r->CurrentMaterial();
        const bool progress = material && material->HasFloat(kProgressProperty);
        if (!progress && (!filter || !filter->CurrentMeshShared())) return;
        DrawItem item;
        item.objectId = r->Object().Id();
        if (filter) item.mesh = filter->CurrentMeshShared();
        if (progress) {
            item.hasProgress = true;
            const float value = material->GetFloat(kProgressProperty);
            item.progress = std::isfinite(value) ? std::clamp(value, 0.0f, 1.0f) : 0.0f;
        }
        item.model = r->GetTransform().LocalToWorld();
        item.flash = r->Object().Layer() == kFlashLayer;
        item.shadow = r->Object().Layer() == kShadowLayer;
        item.color = item.flash ? Color::White() : r->GetColor();
        out.meshes.push_back(std::move(item));
    });
    registry.ForEachEffect([&](ParticleEffect& effect) {
        ParticleEffect* e = &effect;
        if (!e->Object().ActiveInHierarchy() || !e->IsPlaying()) return;
        out.particles.push_back({e->Object().Id(), e->GetTransform().Position(), e->color, e->count, e->size,
                                 e->speed, e->Age(), e->duration, e->loop});
    });
    const double now = world.GetTime().Time();
    for (const Popup* p : world.GetModule<Popups>().Active()) {
        Color c = p->style.color;
        c.a = p->Alpha(now);
        out.popups.push_back({p->text, p->Position(now), c, p->style.scale});
    }
    // Renderers come in object order already; effects in their creation
    // order, which the window wants as object order too.
    const auto byId = [](const auto& a, const auto& b) { return a.objectId < b.objectId; };
    if (!std::is_sorted(out.particles.begin(), out.particles.end(), byId))
        std::stable_sort(out.particles.begin(), out.particles.end(), byId);
}

}  // namespace eng::render
