#include "engine/render/draw_list.h"

#include "engine/core/prefetch.h"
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
    const uint64_t id = renderer.Object().Id();
    auto& list = renderers_.list;
    // Objects mostly get their renderers in creation order, so this is an
    // append; a prefab's parts may come a few places out of turn.
    auto at = list.end();
    while (at != list.begin() && std::prev(at)->objectId > id) --at;
    list.insert(at, RendererEntry(Handle<Renderer>(&renderer), &renderer.GetTransform(), id));
}

void DrawRegistry::Add(ParticleEffect& effect) {
    Prune<Handle<ParticleEffect>, ParticleEffect>(effects_);
    effects_.list.push_back(Handle<ParticleEffect>(&effect));
}

void DrawRegistry::Changed(uint64_t objectId) {
    auto& list = renderers_.list;
    auto at = std::lower_bound(list.begin(), list.end(), objectId,
                               [](const RendererEntry& e, uint64_t id) { return e.objectId < id; });
    for (; at != list.end() && at->objectId == objectId; ++at) {
        at->stale = true;
        at->mesh.reset();  // a mesh let go of is not kept alive here
    }
}

void DrawRegistry::Refresh(RendererEntry& entry, Renderer& renderer) {
    SceneObject& object = renderer.Object();
    entry.visible = renderer.IsVisible();
    entry.flash = object.Layer() == kFlashLayer;
    entry.shadow = object.Layer() == kShadowLayer;
    const MeshFilter* filter = object.GetComponent<MeshFilter>();
    // One not created yet (on an inactive object) says so when it is, and
    // only a created one says when it goes.
    if (filter && !filter->IsCreated()) filter = nullptr;
    entry.filter = filter;
    entry.mesh = filter ? filter->CurrentMeshShared() : nullptr;
    entry.material = renderer.CurrentMaterial();
    ReadMaterial(entry);
    entry.stale = false;
}

void DrawRegistry::ReadMaterial(RendererEntry& entry) {
    const Material* material = entry.material;
    entry.materialVersion = material ? material->Version() : 0;
    entry.hasProgress = material && material->HasFloat(kProgressProperty);
    entry.progress = 0.0f;
    if (entry.hasProgress) {
        const float value = material->GetFloat(kProgressProperty);
        entry.progress = std::isfinite(value) ? std::clamp(value, 0.0f, 1.0f) : 0.0f;
    }
    entry.color = entry.flash || !material ? Color::White() : material->GetColor();
}

void DrawRegistry::Prefetch(const RendererEntry& entry) {
    __builtin_prefetch(entry.renderer.Token().get());
    // The transform whole (an animated part's is recomputed from its local
    // pose) and the material's version.
    PrefetchLines(entry.transform, sizeof(*entry.transform) + 63);  // it may start anywhere in a line
    if (entry.material) __builtin_prefetch(entry.material);
}

void DrawRegistry::Gather(std::vector<DrawItem>& out) {
    auto visit = [&](RendererEntry& entry, Renderer& renderer) {
        if (entry.stale)
            Refresh(entry, renderer);
        else if (entry.material && entry.material->Version() != entry.materialVersion)
            ReadMaterial(entry);
        if (!entry.visible || (!entry.hasProgress && !entry.mesh)) return;
        DrawItem& item = out.emplace_back();
        item.objectId = entry.objectId;
        item.mesh = entry.mesh;
        item.hasProgress = entry.hasProgress;
        item.progress = entry.progress;
        item.model = entry.transform->LocalToWorld();
        item.flash = entry.flash;
        item.shadow = entry.shadow;
        item.color = entry.color;
    };
    Walk(renderers_, visit);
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
    registry.Gather(out.meshes);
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
