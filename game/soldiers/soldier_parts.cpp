/*
 * Gives the small components around a soldier their behaviour. A scan goes from a scene object
 * through a shared table to its finder, and from there to the soldier. Attack clip events travel
 * up to the parent soldier as a property change, while a hit travels down from the damageable
 * parent and briefly moves the object to the flash layer. Colours are applied on request, chosen
 * by side.
 */
#include <algorithm>
#include <unordered_map>
#include <vector>

#include "engine/assets/fields.h"
#include "engine/core/scene_object.h"  // before fields.h, whose handle code needs it
#include "engine/core/world.h"
#include "engine/render/renderer.h"
#include "game/config/constants.h"
#include "game/config/repositories.h"
#include "game/soldiers/attack_animation_helper.h"
#include "game/soldiers/color_applier.h"
#include "game/soldiers/damageable.h"
#include "game/soldiers/hit_flash.h"
#include "game/soldiers/soldier.h"
#include "game/soldiers/soldier_finder.h"

namespace game {

void SoldierFinder::Describe(eng::FieldVisitor& v) {
    Component::Describe(v);
    v.Field("soldier", soldier);
}

namespace {
// The created finders by object (objects of every world; each leaves with its
// finder). The first one of an object wins, as GetComponent would pick it.
std::unordered_map<const eng::SceneObject*, std::vector<SoldierFinder*>>& FinderTable() {
    static std::unordered_map<const eng::SceneObject*, std::vector<SoldierFinder*>> table;
    return table;
}
}  // namespace

// Registers the finder under its object's address. An object can hold several finders, so the list
// is sorted again after each addition and its front stays the one with the lowest id.
void SoldierFinder::OnCreated() {
    auto& list = FinderTable()[&Object()];
    list.push_back(this);
    // Component order, as GetComponent walks them.
    std::sort(list.begin(), list.end(), [](SoldierFinder* a, SoldierFinder* b) { return a->Id() < b->Id(); });
}

// Drops the whole entry with its last finder, so no key is left pointing at an object that may be
// freed.
void SoldierFinder::OnDestroyed() {
    auto& table = FinderTable();
    auto it = table.find(&Object());
    if (it == table.end()) return;
    std::erase(it->second, this);
    if (it->second.empty()) table.erase(it);
}

// Reads the table first and skips finders already marked destroyed but still listed. With no live
// entry it falls back to the component lookup, so the table only speeds up the answer.
SoldierFinder* SoldierFinder::On(const eng::SceneObject& object) {
    auto& table = FinderTable();
    if (auto it = table.find(&object); it != table.end())
        for (SoldierFinder* finder : it->second)
            if (!finder->IsDestroyed()) return finder;
    // Not created yet (an inactive object): the plain lookup.
    return const_cast<eng::SceneObject&>(object).GetComponent<SoldierFinder>();
}

// The parent is looked up once and kept as a handle, so clip events need no search later.
void AttackAnimationHelper::OnCreated() {
    soldier = Object().GetComponentInParent<Soldier>();
}

void AttackAnimationHelper::NotifyAttackFramePlayed() {
    if (Soldier* s = soldier.Get()) s->AttackFramePlayed.SetValue(true);
}

void HitFlash::Describe(eng::FieldVisitor& v) {
    Component::Describe(v);
    v.Field("defaultLayer", defaultLayer);
    v.Field("flashDuration", flashDuration);
}

// The nearest damageable is sought from this object upwards; without one the component never
// flashes. The subscription is tied to this component's lifetime because the callback captures
// `this`.
void HitFlash::OnStarted() {
    IDamageable* damageable = Object().GetComponentInParent<IDamageable>();
    if (!damageable) return;
    GetLifetime().Add(damageable->OnHit().Subscribe([this](const eng::rx::Unit&) { Flash(); }));
}

// The delayed restore is tied to the lifetime too, so it cannot run on a destroyed component. It
// returns to the authored `defaultLayer`, not to the layer found when the flash began.
void HitFlash::Flash() {
    Object().SetLayer(Layers::HitFlash);
    GetLifetime().Add(GetWorld().GetScheduler().DelaySeconds(static_cast<double>(flashDuration),
                                                             [this] { Object().SetLayer(defaultLayer); }));
}

void ColorApplier::Describe(eng::FieldVisitor& v) {
    Component::Describe(v);
    v.Field("soldierRenderer", soldierRenderer);
    v.Field("itemRenderers", itemRenderers);
}

// The object's name is passed along to identify who needed the colours. Empty renderer handles are
// skipped, so a soldier without items still gets its body colour.
void ColorApplier::ApplyColors(bool isEnemy) {
    const ColorSetup& colors = ColorRepository::RequireSetup("ColorApplier on '" + Object().Name() + "'");
    if (auto* renderer = soldierRenderer.Get())
        renderer->SetColor("_Color", isEnemy ? colors.EnemySoldierColor : colors.AllySoldierColor);
    for (const auto& item : itemRenderers)
        if (auto* renderer = item.Get())
            renderer->SetColor("_Color", isEnemy ? colors.EnemyItemsColor : colors.AllyItemsColor);
}

}  // namespace game
