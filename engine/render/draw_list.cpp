#include "engine/render/draw_list.h"

#include "engine/core/world.h"
#include "engine/render/effects.h"
#include "engine/render/renderer.h"

#include <algorithm>
#include <cmath>

namespace eng::render {

void DrawRegistry::Add(Renderer& renderer) { Append(renderers_, renderer); }
void DrawRegistry::Add(ParticleEffect& effect) { Append(effects_, effect); }

DrawList CollectDrawList(World& world) {
    DrawList out;
    auto& registry = world.GetModule<DrawRegistry>();
    registry.ForEachRenderer([&](Renderer& renderer) {
        Renderer* r = &renderer;
        if (!r->IsVisible()) return;
        const Material* material = r->CurrentMaterial();
        const bool progress = material && material->HasFloat(kProgressProperty);
        const MeshFilter* filter = r->Object().GetComponent<MeshFilter>();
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
        out.meshes.push_back(item);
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
    // The registry holds creation order, components and objects mixed; the window wants object order.
    const auto byId = [](const auto& a, const auto& b) { return a.objectId < b.objectId; };
    std::stable_sort(out.meshes.begin(), out.meshes.end(), byId);
    std::stable_sort(out.particles.begin(), out.particles.end(), byId);
    return out;
}

}  // namespace eng::render
