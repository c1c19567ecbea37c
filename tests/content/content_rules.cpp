/*
 * Inspects a running level and returns one line of text for each authored rule it breaks. A
 * checker holds the world and a growing list of failures; its checks run one after another, look
 * up components by type, and add to that list without stopping the checks that follow. A check
 * gives up early when the object it would measure is absent, so one failure can hide others until
 * it is mended. The level must already have started and the screen must have its size, because the
 * hole's rim and the pixel rectangles are read as they stand. The placement check also puts
 * soldier templates into the world for a moment and destroys them again.
 */
#include "tests/content/content_rules.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <optional>
#include <set>

#include <glm/geometric.hpp>

#include "engine/assets/fields.h"
#include "engine/assets/template.h"
#include "engine/core/app_context.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/input/screen.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/camera.h"
#include "engine/render/camera_math.h"
#include "engine/render/ground_plate_mesh.h"
#include "engine/render/renderer.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/label.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/sprite.h"
#include "engine/ui/view.h"
#include "game/battle/soldier_button.h"
#include "game/battle/soldier_creator.h"
#include "game/battle/territory.h"
#include "game/camera/scene_camera_manager.h"
#include "game/config/constants.h"
#include "game/config/repositories.h"
#include "game/displays/money_view.h"
#include "game/displays/player_level_view.h"
#include "game/soldiers/soldier_layers.h"
#include "game/displays/progress_view.h"
#include "game/displays/timer_view.h"
#include "game/hole/gravity_source.h"
#include "game/hole/hole_level.h"
#include "game/hole/hole_manager.h"
#include "game/items/collectable_item.h"
#include "game/items/item_swallower.h"
#include "game/phases/phase_managers.h"
#include "game/screens/drawing_screens.h"
#include "game/screens/main_menu_view.h"
#include "game/screens/result_buttons.h"
#include "game/screens/transition_view.h"
#include "game/soldiers/soldier.h"
#include "game/upgrades/upgradable_attributes.h"
#include "game/upgrades/upgrade_button.h"
#include "toolbox/config/service_locator.h"
#include "toolbox/identifiers/id.h"
#include "toolbox/upgrades/upgrade_setup.h"

namespace game::content {
namespace {

using eng::SceneObject;

// Walks up the parents and puts each name in front, so a label under a timer under a canvas reads
// "Canvas/Timer/Label". The const_cast is there to reach the transform from a const object;
// nothing is changed through it.
std::string Path(const SceneObject& object) {
    std::string path = object.Name();
    for (const eng::Transform* t = const_cast<SceneObject&>(object).GetTransform().Parent(); t; t = t->Parent())
        path = t->Object().Name() + "/" + path;
    return path;
}

class Checker {
  public:
    explicit Checker(eng::World& world) : world_(world) {}

    // Every line has the shape "rule: 'path' what", with "(scene)" for a null object. The tests
    // match the rule and its colon at the start of the line, so this shape must stay.
    void Fail(const char* rule, const SceneObject* object, const std::string& what) {
        failures_.push_back(fmt::format("{}: '{}' {}", rule, object ? Path(*object) : std::string("(scene)"), what));
    }

    // The reference fields of `component` that are not set, by name.
    static std::vector<std::string> UnsetReferences(eng::Component& component,
                                                    const std::set<std::string>& optional = {}) {
        // The component describes its own fields to the visitor, so a reference field added to a
        // component is checked without a change here, provided Describe lists it. Plain values
        // such as numbers are skipped.
        eng::FieldVisitor v;
        component.Describe(v);
        std::vector<std::string> unset;
        for (const eng::FieldEntry& entry : v.Entries()) {
            if (optional.count(entry.Name())) continue;
            const eng::FieldType& type = entry.Type();
            bool set = true;
            if (type.Kind() == eng::FieldKind::Reference) {
                SceneObject* object = nullptr;
                eng::Component* target = nullptr;
                // The casts in these branches rely on the kind just tested. A reference counts as
                // set when it yields either an object or a component.
                static_cast<const eng::ReferenceFieldType&>(type).Get(entry.Member(), object, target);
                set = object || target;
            } else if (type.Kind() == eng::FieldKind::DataAssetRef) {
                set = static_cast<const eng::DataAssetFieldType&>(type).Get(entry.Member()) != nullptr;
            } else if (type.Kind() == eng::FieldKind::TemplateRef) {
                set = static_cast<const eng::TemplateFieldType&>(type).Get(entry.Member()) != nullptr;
            } else {
                continue;
            }
            if (!set) unset.push_back(entry.Name());
        }
        return unset;
    }
    template <class T>
    static T* Field(eng::Component& component, const char* name) {
        // The name must match the one the component describes. Callers test the result for null,
        // and depending on the caller a name that no longer matches shows up as an unset field or
        // skips the check.
        return eng::FindField<T>(component, name);
    }

    // Adds one failure for each unset field, all under the caller's rule. Names in `optional` may
    // stay empty.
    void RequireSet(const char* rule, eng::Component& component, const char* className,
                    const std::set<std::string>& optional = {}) {
        for (const std::string& name : UnsetReferences(component, optional))
            Fail(rule, &component.Object(), fmt::format("has a {} whose {} is not set", className, name));
    }

    template <class T>
    std::vector<T*> All() {
        return world_.FindAll<T>(true);
    }
    template <class T>
    T* One(const char* rule, const char* what) {
        // With none found it fails and returns null, and callers leave their check. With two or
        // more it also fails, but returns the first so that the remaining checks still have
        // something to measure.
        std::vector<T*> found = All<T>();
        if (found.size() != 1)
            Fail(rule, nullptr, fmt::format("holds {} {} where one is needed", found.size(), what));
        return found.empty() ? nullptr : found.front();
    }

    std::vector<std::string> Run() {
        CheckPlacement();
        CheckHole();
        CheckBombFloors();
        CheckDisplays();
        CheckItems();
        CheckButtons();
        CheckHud();
        CheckSprites();
        CheckCards();
        return failures_;
    }

  private:
    // ---- soldiers -------------------------------------------------------------

    std::shared_ptr<ResourcesRepositorySetup> SoldierTable() {
        // Null when the repository is not registered or has no setup. Callers differ: placement
        // reports it, the item rule then finds no kind placed, and the card rule is skipped.
        auto repository = toolbox::ServiceLocator::GetService<ResourcesRepository>();
        return repository ? repository->Setup : nullptr;
    }

    // The creator's mask must include the layer of each soldier's draw collider and of the
    // player's ground, and must leave out the attack ranges. Layer n is bit n: a mask of 129 holds
    // layers 0 and 7, so a draw collider on layer 7 passes and one on layer 3 fails.
    void CheckPlacement() {
        SoldierCreator* creator = One<SoldierCreator>(rule::PlacedSoldiersBlock, "soldier creators");
        if (!creator) return;
        auto table = SoldierTable();
        if (!table || table->SoldierResources.empty()) {
            Fail(rule::PlacedSoldiersBlock, &creator->Object(), "finds no soldier-kind table");
            return;
        }
        for (const SoldierResource& row : table->SoldierResources) {
            if (!row.prefab) continue;  // named by the item rule
            // The colliders are looked up on a live copy, set 500 units below the origin to keep
            // it off the level and destroyed at the end of the pass.
            SceneObject* clone = eng::Instantiate(world_, *row.prefab, {0.0f, -500.0f, 0.0f}, eng::kIdentityRotation);
            Soldier* soldier = clone ? clone->GetComponent<Soldier>() : nullptr;
            eng::physics::SphereCollider* draw = soldier ? soldier->drawCollider.Get() : nullptr;
            if (!draw) {
                Fail(rule::PlacedSoldiersBlock, clone, fmt::format("(template '{}') has no draw collider",
                                                                   row.prefab->Name()));
            } else if (!(creator->layerMask & (1u << draw->Object().Layer()))) {
                Fail(rule::PlacedSoldiersBlock, &creator->Object(),
                     fmt::format("casts against layers {} but template '{}' puts its draw collider '{}' on layer {}",
                                 creator->layerMask, row.prefab->Name(), draw->Object().Name(),
                                 draw->Object().Layer()));
            }
            // The attack ranges are wide spheres: in the casts they would refuse every tap of the battle.
            // An enemy's copy moves its range from the player's range layer to the enemy's.
            eng::physics::SphereCollider* range = soldier ? soldier->attackCollider.Get() : nullptr;
            // A range on the player's range layer is tested there and on the enemy's layer. On
            // another layer the pair holds the same number twice, and the break keeps that from
            // being reported twice; it also limits a template to one such failure.
            if (range)
                for (int layer : {range->Object().Layer(), range->Object().Layer() == kAttackRangeLayer
                                                               ? kEnemyAttackRangeLayer
                                                               : range->Object().Layer()})
                    if (creator->layerMask & (1u << layer)) {
                        Fail(rule::PlacedSoldiersBlock, &creator->Object(),
                             fmt::format("casts against layers {}, which hold template '{}''s attack range '{}' "
                                         "(layer {})",
                                         creator->layerMask, row.prefab->Name(), range->Object().Name(), layer));
                        break;
                    }
            if (clone) world_.Destroy(clone);
        }
        for (Territory* ground : All<Territory>()) {
            // Only ground owned by the player is required in the mask; other owners' ground is not
            // looked at.
            if (ground->OwnerId() == OwnerIds::PlayerId && !(creator->layerMask & (1u << ground->Object().Layer())))
                Fail(rule::PlacedSoldiersBlock, &creator->Object(),
                     fmt::format("casts against layers {}, not the player's ground '{}' on layer {}",
                                 creator->layerMask, ground->Object().Name(), ground->Object().Layer()));
        }
    }

    // ---- the hole -------------------------------------------------------------

    void CheckHole() {
        HoleLevel* level = One<HoleLevel>(rule::SwallowCatches, "hole levels");
        if (!level) return;
        SceneObject& hole = level->Object();
        HoleManager* manager = hole.GetComponent<HoleManager>();
        GravitySource* pull = hole.GetComponent<GravitySource>();
        ItemSwallower* swallower = hole.GetComponentInChildren<ItemSwallower>(true);
        if (!manager || !pull || !swallower) {
            Fail(rule::SwallowCatches, &hole, "lacks its HoleManager, GravitySource or ItemSwallower");
            return;
        }
        auto curves = toolbox::ServiceLocator::GetService<UpgradableAttributeCurves>();
        // The bounds of the hole's size: smallest at level 0 with the upgrade curve at 0, largest
        // at the last level with the curve at 1. With an initial size of 1, a curve from 0 to 0.5,
        // 4 levels and a gain of 0.25, they are 1 and 2.5. Without the curves service the upgrade
        // adds nothing.
        const float smallest = level->initialHoleSize + (curves ? curves->HoleSize.Evaluate(0.0f) : 0.0f);
        const float largest = level->initialHoleSize + (curves ? curves->HoleSize.Evaluate(1.0f) : 0.0f) +
                              static_cast<float>(level->maxLevel) * level->holeSizeGain;

        // The rim: what the hole's start selects of its plate.
        eng::render::MeshFilter* filter = manager->meshFilter.Get();
        auto* plate = filter ? filter->Object().GetComponent<eng::render::GroundPlateMesh>() : nullptr;
        float rim = 0.0f;
        // The farthest selected vertex, measured flat in x and z so that height does not count. It
        // is multiplied by a hole size below to give the radius of the opening.
        for (const glm::vec3& offset : manager->offSet()) rim = std::max(rim, glm::length(glm::vec2(offset.x, offset.z)));
        // Without a plate or a rim nothing further can be measured, so the trigger, progress and
        // threshold checks below are skipped too.
        if (!plate || manager->offSet().empty()) {
            Fail(rule::HoleHasRim, &hole,
                 plate ? "starts where its plate has no opening: no rim vertex lies within its standardDistance"
                       : "has no GroundPlateMesh ground to open");
            return;
        }
        const float half = plate->settings.size * 0.5f;
        // Even the largest opening must leave the edge band of the plate whole. On a plate 20
        // across with a band of 0.5, a radius of 9.5 still passes and 9.6 fails.
        if (rim * largest + HoleManager::kEdgeBand > half)
            Fail(rule::HoleHasRim, &hole,
                 fmt::format("grows to an opening {:.2f} across, wider than its plate of {:.2f}", 2 * rim * largest,
                             plate->settings.size));

        // Wherever the hole may be, its trigger spans the plate under it.
        auto* trigger = dynamic_cast<eng::physics::BoxCollider*>(swallower->_collider.Get());
        // The cast gives null for a collider of another shape as well as for an unset one, and
        // both end in the same failure.
        if (!trigger || !trigger->IsTrigger()) {
            Fail(rule::SwallowCatches, swallower ? &swallower->Object() : &hole, "has no box trigger to swallow with");
            return;
        }
        // Half the box in world units, after scaling. The centre below is its offset from the
        // hole, so both hold wherever the hole stands when the check runs.
        const glm::vec3 extent = trigger->Size() * trigger->GetTransform().LossyScale() * 0.5f;
        const glm::vec3 centre = trigger->GetTransform().TransformPoint(trigger->Center()) - hole.GetTransform().Position();
        // The smallest hole is used because it can come closest to the edge. With half a plate of
        // 10, a band of 0.5 and a smallest radius of 1.5, the centre goes 8 from the middle; the
        // far edge is then 10 + 8 = 18 away, which is what the trigger must span.
        const float reach = half - HoleManager::kEdgeBand - rim * smallest;  // the farthest the hole's centre goes
        const float needed = half + reach;
        // An off-centre box reaches less on one side, and that side decides: a half width of 20
        // shifted by 3 counts as 17.
        if (extent.x - std::fabs(centre.x) < needed || extent.z - std::fabs(centre.z) < needed)
            Fail(rule::SwallowCatches, &trigger->Object(),
                 fmt::format("reaches {:.2f} by {:.2f} from the hole; the hole moves {:.2f} from the middle of a plate "
                             "{:.2f} across, so {:.2f} each way is needed to catch whatever leaves the opening",
                             extent.x - std::fabs(centre.x), extent.z - std::fabs(centre.z), reach,
                             plate->settings.size, needed));
        // The trigger's upper face in world height. It must stay at -0.5 or lower: a hole at
        // height 0 with a centre at -3 and a half height of 2 gives -1 and passes.
        const float top = hole.GetTransform().Position().y + centre.y + extent.y;
        if (top > -0.5f)
            Fail(rule::SwallowCatches, &trigger->Object(),
                 fmt::format("reaches up to {:.2f}, onto the plate: it would swallow what lies there", top));

        // The progress towards the next level is drawn from the shared material.
        bool shown = false;
        // Compares the very same material object, since progress written to that material shows
        // only where it is drawn. An unset levelProgressMaterial never counts as shown.
        for (eng::render::Renderer* renderer : hole.GetComponentsInChildren<eng::render::Renderer>(true))
            shown = shown || (level->levelProgressMaterial && renderer->SharedMaterial() == level->levelProgressMaterial);
        if (!shown)
            Fail(rule::HoleShowsProgress, &hole, "has no renderer drawing its levelProgressMaterial");

        // The thresholds rise and the level's items hold enough experience for the last.
        int total = 0;
        // Non-throwable items are left out, so the experience they carry cannot make a level look
        // reachable.
        for (CollectableItem* item : All<CollectableItem>())
            if (!item->IsNonThrowable()) total += item->ExpWorth();
        int previous = 0;
        for (int l = 0; l < level->maxLevel; ++l) {
            // The curve is sampled at l / maxLevel, so 4 levels read it at 0, 0.25, 0.5 and 0.75,
            // never at 1. The cast drops the fraction: 10.2 followed by 10.9 gives 10 twice and
            // fails as not rising. As `previous` starts at 0, the first threshold must be at least
            // 1.
            const int threshold = static_cast<int>(level->expRequirement.Evaluate(static_cast<float>(l) /
                                                                                 static_cast<float>(level->maxLevel)));
            if (threshold <= previous)
                Fail(rule::LevelsReachable, &hole,
                     fmt::format("needs {} experience to leave level {} after {} for the one before", threshold, l,
                                 previous));
            previous = threshold;
        }
        // After the loop `previous` holds the last threshold, which is compared with the total as
        // a running sum and not as an extra cost per level.
        if (previous > total)
            Fail(rule::LevelsReachable, &hole,
                 fmt::format("needs {} experience for its last level-up; the level's items give {}", previous, total));
    }

    // ---- the battle's floors --------------------------------------------------

    void CheckBombFloors() {
        AttackPhaseManager* attack = One<AttackPhaseManager>(rule::FloorsBurstBombs, "attack phase managers");
        if (!attack) return;
        // Only colliders under this parent count as the battle's floor, so ground elsewhere in the
        // level needs no tag.
        auto* parent = Field<eng::Handle<SceneObject>>(*attack, "attackPhaseParent");
        SceneObject* root = parent ? parent->Get() : nullptr;
        if (!root) {
            Fail(rule::FloorsBurstBombs, &attack->Object(), "has no attackPhaseParent");
            return;
        }
        for (auto* collider : root->GetComponentsInChildren<eng::physics::Collider>(true)) {
            SceneObject& object = collider->Object();
            // Triggers, soldiers and anything with a rigidbody above it are not ground. What
            // remains is fixed and solid, and must carry the territory tag.
            if (collider->IsTrigger() || object.GetComponentInParent<Soldier>() ||
                object.GetComponentInParent<eng::physics::Rigidbody>())
                continue;
            if (!object.CompareTag(Tags::Territory))
                Fail(rule::FloorsBurstBombs, &object,
                     fmt::format("is solid ground of the battle tagged \"{}\", not \"{}\": a bomb passes through it",
                                 object.Tag(), Tags::Territory));
        }
    }

    // ---- displays ---------------------------------------------------------------

    void CheckDisplays() {
        if (MoneyView* money = One<MoneyView>(rule::Displays, "money views")) RequireSet(rule::Displays, *money, "MoneyView");
        if (TimerView* timer = One<TimerView>(rule::Displays, "timer views")) RequireSet(rule::Displays, *timer, "TimerView");
        if (ProgressView* progress = One<ProgressView>(rule::Displays, "progress views"))
            RequireSet(rule::Displays, *progress, "ProgressView");

        // A missing view or an unset menu object is filed under the button rule, not the display
        // rule, and the title check then has nothing to search.
        MainMenuView* menu = One<MainMenuView>(rule::Buttons, "main menu views");
        auto* menuObject = menu ? Field<eng::Handle<SceneObject>>(*menu, "mainMenu") : nullptr;
        SceneObject* menuRoot = menuObject ? menuObject->Get() : nullptr;
        if (!menuRoot) {
            if (menu) Fail(rule::Buttons, &menu->Object(), "has a MainMenuView whose mainMenu is not set");
            return;
        }
        bool titled = false;
        for (PlayerLevelView* view : menuRoot->GetComponentsInChildren<PlayerLevelView>(true)) {
            RequireSet(rule::MenuShowsPlayerLevel, *view, "PlayerLevelView");
            // One view whose format holds "{0}", the place where the number goes, is enough. A
            // format of plain text does not count, even with its references all set.
            titled = titled || view->format.find("{0}") != std::string::npos;
        }
        if (!titled) Fail(rule::MenuShowsPlayerLevel, menuRoot, "has no PlayerLevelView writing the player's level");
    }

    // ---- items ------------------------------------------------------------------

    void CheckItems() {
        auto table = SoldierTable();
        GravitySource* pull = nullptr;
        // Keeps the last source found. With none in the level the layer test below is skipped, and
        // the missing source is reported by the hole check.
        for (GravitySource* g : All<GravitySource>()) pull = g;
        for (CollectableItem* item : All<CollectableItem>()) {
            SceneObject& object = item->Object();
            if (!object.CompareTag(Tags::Soldier))
                Fail(rule::ItemsBecomeSoldiers, &object, "is an item not tagged \"Soldier\": the swallower ignores it");
            // The collider must sit on the item's own object, while the body may belong to a
            // parent.
            if (!object.GetComponent<eng::physics::Collider>() || !object.GetComponentInParent<eng::physics::Rigidbody>())
                Fail(rule::ItemsBecomeSoldiers, &object, "is an item without its own collider and a body to fall with");
            if (pull && !(pull->layerMask & (1u << object.Layer())))
                Fail(rule::ItemsBecomeSoldiers, &object,
                     fmt::format("is an item on layer {}, out of the pull's layers {}", object.Layer(), pull->layerMask));
            // Non-throwable items still need the tag, collider, body and layer tested above, but
            // they carry no soldier, so the rest does not apply.
            if (item->IsNonThrowable()) continue;
            Soldier* kind = object.GetComponentInChildren<Soldier>(true);
            if (!kind || !kind->Id()) {
                Fail(rule::ItemsBecomeSoldiers, &object, "is an item that carries no soldier kind");
                continue;
            }
            // The row must match the kind's id and also have a template; a row without one cannot
            // place the soldier. With no table at all, every kind counts as unplaced.
            const bool placed = table && std::any_of(table->SoldierResources.begin(), table->SoldierResources.end(),
                                                     [&](const SoldierResource& row) {
                                                         return row.Id == kind->Id() && row.prefab;
                                                     });
            if (!placed)
                Fail(rule::ItemsBecomeSoldiers, &object,
                     fmt::format("becomes a '{}', a kind with no template in the soldier-kind table", kind->Id()->Value()));
        }
    }

    // ---- screens ----------------------------------------------------------------

    template <class T>
    void NeedButton(const char* className) {
        // At least one is needed, and several are allowed; each of them must have its references
        // set.
        std::vector<T*> found = All<T>();
        if (found.empty()) Fail(rule::Buttons, nullptr, fmt::format("has no {}", className));
        for (T* component : found) RequireSet(rule::Buttons, *component, className);
    }

    void CheckButtons() {
        NeedButton<TapToPlayButton>("TapToPlayButton");
        NeedButton<StartBattleButton>("StartBattleButton");
        NeedButton<NextLevelButton>("NextLevelButton");
        NeedButton<RetryButton>("RetryButton");
        NeedButton<SoldiersViewManager>("SoldiersViewManager");
        // The presence of this component is itself the failure, however well it is set up.
        for (StartAttackButton* ungated : All<StartAttackButton>())
            Fail(rule::Buttons, &ungated->Object(),
                 "starts the battle with a StartAttackButton, which FIGHT!s with nothing placed; the "
                 "StartBattleButton waits for the first soldier");
        std::vector<TransitionView*> transitions = All<TransitionView>();
        if (transitions.empty()) Fail(rule::Buttons, nullptr, "has no TransitionView");
        for (TransitionView* transition : transitions) {
            auto* view = transition->Object().GetComponent<eng::ui::View>();
            if (!view || !view->timing.autoHide)
                Fail(rule::Buttons, &transition->Object(),
                     "has a TransitionView whose view does not hide itself: the drawing phase never comes");
        }
        // A card for every soldier kind, and an upgrade button for each upgrade.
        if (auto table = SoldierTable()) {
            const std::vector<SoldierButton*> cards = All<SoldierButton>();
            for (const SoldierResource& row : table->SoldierResources) {
                // Cards and table rows are matched by id, so a card with a wrong id leaves its
                // kind without one. Extra cards are not reported here.
                const bool carded =
                    std::any_of(cards.begin(), cards.end(), [&](SoldierButton* card) { return card->id == row.Id; });
                if (!carded)
                    Fail(rule::Buttons, nullptr,
                         fmt::format("has no SoldierButton for the kind '{}'", row.Id ? row.Id->Value() : "?"));
            }
        }
        for (SoldierButton* card : All<SoldierButton>()) RequireSet(rule::Buttons, *card, "SoldierButton");
        std::set<std::string> upgrades;
        for (UpgradeButton* upgrade : All<UpgradeButton>()) {
            // The two named fields may stay unset. The setup is a reference as well, so a button
            // without one is reported here and then adds no property below.
            RequireSet(rule::Buttons, *upgrade, "UpgradeButton", {"UpgradeEffect", "ChangeText"});
            if (upgrade->UpgradeSetup) upgrades.insert(upgrade->UpgradeSetup->Property());
        }
        // These strings are compared with the setups' Property() values and must match them
        // exactly. Two buttons for the same property count once.
        for (const char* property : {"HoleSpeedLevel", "HoleSizeLevel", "CollectPhaseTimeLevel"})
            if (!upgrades.count(property)) Fail(rule::Buttons, nullptr, fmt::format("has no UpgradeButton for {}", property));
    }

    // ---- the HUD and the drawing screen ---------------------------------------

    static bool Overlap(const eng::PixelRect& a, const eng::PixelRect& b) {
        // Strict comparisons, so boxes that only touch do not overlap: one from x 0 to 100 and
        // another starting at 100 are apart.
        return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
    }
    // What a UI object covers on the screen.
    struct Box {
        SceneObject* object = nullptr;
        eng::PixelRect rect;
    };
    // An object without a RectTransform has no box, and callers skip the comparison for it.
    static std::optional<Box> BoxOf(SceneObject& object) {
        auto* rect = object.GetComponent<eng::ui::RectTransform>();
        if (!rect) return std::nullopt;
        return Box{&object, rect->ScreenRect()};
    }

    void CheckHud() {
        std::vector<MoneyView*> money = All<MoneyView>();
        std::vector<TimerView*> timers = All<TimerView>();
        if (money.empty() || timers.empty()) return;  // named by the display rule
        auto* label = Field<eng::Handle<eng::ui::Label>>(*timers.front(), "timer");
        eng::ui::Label* timerLabel = label ? label->Get() : nullptr;
        // An unset label is already reported by the display rule, so this check just ends.
        if (!timerLabel) return;
        // What the timer hides through the attack is its label's object: box and bar belong to it.
        for (eng::ui::Image* image : timers.front()->Object().GetComponentsInChildren<eng::ui::Image>(true)) {
            // An image passes on the label's own object or anywhere beneath it. Beside or above
            // the label, hiding the label would leave it visible.
            if (&image->Object() != &timerLabel->Object() && !image->Object().GetTransform().IsChildOf(timerLabel->GetTransform()))
                Fail(rule::TimerHidesWhole, &image->Object(),
                     fmt::format("is part of the timer outside its label '{}': it stays on screen through the battle",
                                 timerLabel->Object().Name()));
        }
        const std::optional<Box> moneyBox = BoxOf(money.front()->Object());
        const std::optional<Box> timerBox = BoxOf(timerLabel->Object());
        if (moneyBox && timerBox && Overlap(moneyBox->rect, timerBox->rect))
            Fail(rule::HudApart, &money.front()->Object(),
                 fmt::format("covers the timer '{}' on a 720 x 1280 screen", timerLabel->Object().Name()));
        // The collect bar shows with the money and the timer; the level bar with the money, and
        // with the timer again once the battle is over.
        for (ProgressView* progress : All<ProgressView>()) {
            for (const char* field : {"collectPhaseView", "pourPhaseView"}) {
                auto* view = Field<eng::Handle<eng::ui::View>>(*progress, field);
                // A view that is unset or has no RectTransform gives no box and is passed over;
                // the unset field is reported by the display rule.
                const std::optional<Box> box = view && view->Get() ? BoxOf(view->Get()->Object()) : std::nullopt;
                if (!box) continue;
                for (const std::optional<Box>& other : {moneyBox, timerBox})
                    if (other && Overlap(box->rect, other->rect))
                        Fail(rule::HudApart, box->object, fmt::format("covers '{}'", other->object->Name()));
            }
        }
    }

    void CheckSprites() {
        namespace fs = std::filesystem;
        const std::string root = eng::AppContext::Get().AssetsRoot();
        for (eng::ui::Image* image : All<eng::ui::Image>()) {
            const eng::ui::Sprite* sprite = image->sprite;
            if (!sprite || sprite->image.empty()) continue;
            // Three places are tried. For "coin" they are images/coin, images/coin.png and coin
            // under the assets root; a name that already has an extension skips the .png form.
            const bool bare = fs::path(sprite->image).extension().empty();
            std::error_code ec;
            // The error_code overloads give false for a path that cannot be read instead of
            // throwing, so one bad name does not end the whole check.
            const bool found = fs::is_regular_file(root + "/images/" + sprite->image, ec) ||
                               (bare && fs::is_regular_file(root + "/images/" + sprite->image + ".png", ec)) ||
                               fs::is_regular_file(root + "/" + sprite->image, ec);
            if (!found)
                Fail(rule::SpritesExist, &image->Object(),
                     fmt::format("draws sprite '{}', whose image '{}' is not in {}/images", sprite->Name(),
                                 sprite->image, root));
        }
    }

    // Seen from the drawing phase's camera, no soldier card hides the enemy's
    // ground, and the player's ground lies on the screen.
    void CheckCards() {
        SceneCameraManager* cameras = One<SceneCameraManager>(rule::CardsLeaveEnemyInView, "camera managers");
        if (!cameras) return;
        auto* list = Field<std::vector<eng::Handle<eng::render::VirtualCamera>>>(*cameras, "attackPhaseCameras");
        // The first camera in the list is the one taken for the drawing phase, so reordering the
        // list changes which view is judged.
        eng::render::VirtualCamera* drawing = list && !list->empty() ? (*list)[0].Get() : nullptr;
        if (!drawing) {
            Fail(rule::CardsLeaveEnemyInView, &cameras->Object(), "has no battle camera");
            return;
        }
        const eng::Screen& screen = world_.GetModule<eng::Screen>();
        const eng::render::ViewportSize viewport{static_cast<float>(screen.Width()), static_cast<float>(screen.Height())};
        const eng::render::Pose pose{drawing->GetTransform().Position(), drawing->GetTransform().Rotation()};
        // The field of view comes from the scene camera, while the near and far distances are
        // fixed here.
        const eng::render::Lens lens{drawing->FieldOfView(), 0.3f, 1000.0f};
        for (Territory* ground : All<Territory>()) {
            auto* box = ground->Object().GetComponent<eng::physics::BoxCollider>();
            if (!box) continue;
            // The battle is not in the world yet: its top face from the transform.
            const eng::Transform& t = box->GetTransform();
            const glm::vec3 half = box->Size() * 0.5f;
            // Starts inside out, so the first projected corner replaces both bounds.
            glm::vec2 lo(1e9f), hi(-1e9f);
            for (float x : {-half.x, half.x})
                for (float z : {-half.z, half.z}) {
                    // The four corners lie at +half.y, the top of the box. Projecting them and
                    // keeping the extremes gives an upright rectangle that covers at least the
                    // ground's outline, so the card test errs on the strict side.
                    const glm::vec3 corner = t.TransformPoint(box->Center() + glm::vec3(x, half.y, z));
                    const glm::vec3 p = eng::render::WorldToScreen(pose, lens, viewport, corner);
                    lo = glm::min(lo, glm::vec2(p));
                    hi = glm::max(hi, glm::vec2(p));
                }
            const glm::vec3 centreOfTop = t.TransformPoint(box->Center() + glm::vec3(0.0f, half.y, 0.0f));
            const eng::PixelRect seen{lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
            if (ground->OwnerId() == OwnerIds::PlayerId) {
                const glm::vec3 middle = eng::render::WorldToScreen(pose, lens, viewport, centreOfTop);
                // For the player's ground the middle of the top face is enough; its edges may
                // leave the screen. A depth of 0 or less means the point is not in front of the
                // camera, where its x and y would mean nothing.
                if (middle.z <= 0 || middle.x < 0 || middle.y < 0 || middle.x > viewport.width || middle.y > viewport.height)
                    Fail(rule::CardsLeaveEnemyInView, &ground->Object(), "is off the screen of the drawing camera");
                continue;
            }
            for (SoldierButton* card : All<SoldierButton>()) {
                const std::optional<Box> box = BoxOf(card->Object());
                // Both rectangles must be in screen pixels with the same origin for this
                // comparison to hold.
                if (box && Overlap(box->rect, seen))
                    Fail(rule::CardsLeaveEnemyInView, &card->Object(),
                         fmt::format("covers the enemy's ground '{}' as the drawing camera shows it", ground->Object().Name()));
            }
        }
    }

    eng::World& world_;
    std::vector<std::string> failures_;
};

}  // namespace

// Each call uses a new checker, so failures never carry over from an earlier level. An empty
// result means that no rule was found broken.
std::vector<std::string> CheckLevel(eng::World& world) { return Checker(world).Run(); }

}  // namespace game::content
