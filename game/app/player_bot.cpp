/*
 * Plays the game through injected touches, level after level, and collects a report per level plus
 * a list of problems. One input-stage system calls Tick each frame; Tick lifts a finger left down
 * by a tap, or else runs the checks in Watch and passes control to the handler of the current
 * stage. The handlers lead from menu through collecting, placing and battle to the result, sharing
 * the level record, the tracked items and soldiers, and a frame number before which no handler
 * acts. Finish stores the level record, and the next menu scene starts a new one. PlayOn releases
 * a bot that waits in the menu.
 */
#include "game/app/player_bot.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <map>
#include <optional>
#include <set>

#include <glm/geometric.hpp>

#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/input/screen.h"
#include "engine/input/touch.h"
#include "engine/physics/collider.h"
#include "engine/render/camera.h"
#include "engine/ui/button.h"
#include "engine/ui/joystick.h"
#include "engine/ui/label.h"
#include "game/battle/battle_arena.h"
#include "game/battle/soldier_bag.h"
#include "game/battle/soldier_button.h"
#include "game/battle/territory.h"
#include "game/config/constants.h"
#include "game/config/save_store.h"
#include "game/displays/money_view.h"
#include "game/hole/hole_level.h"
#include "game/hole/hole_manager.h"
#include "game/items/collectable_item.h"
#include "game/items/collected_soldiers.h"
#include "game/items/item_events.h"
#include "game/phases/game_phase_manager.h"
#include "game/screens/drawing_screens.h"
#include "game/screens/main_menu_view.h"
#include "game/screens/result_buttons.h"
#include "game/soldiers/soldier.h"
#include "game/upgrades/player_money.h"
#include "game/upgrades/upgrade_button.h"
#include "toolbox/config/service_locator.h"
#include "toolbox/events/event_bus.h"
#include "toolbox/state/game.h"
#include "toolbox/upgrades/upgrade_setup.h"

namespace game {
namespace {

using toolbox::GameState;
using toolbox::ServiceLocator;

// The tap and the stick use separate finger ids, so lifting one never lifts the other.
constexpr int kTapFinger = 0;
constexpr int kStickFinger = 1;
// An item whose centre is this far under the plate's surface is falling
// through; it must be caught within kCatchSeconds.
constexpr float kBelowPlate = -0.6f;
// Used twice: Watch reports an item that stays below longer than this, and CheckCollected excuses
// one that vanished sooner.
constexpr float kCatchSeconds = 2.5f;
// A living soldier this far under the floor has fallen off it; one this far
// above it stands on nothing (its body and its object disagree on its feet).
// Either counts only once it lasts kOffFloorSeconds: a burst's push may fling
// a soldier a metre up, and it lands within a second.
constexpr float kBelowFloor = -0.5f;
constexpr float kAboveFloor = 1.0f;
constexpr float kOffFloorSeconds = 2.0f;
// Spots on the player's ground: the closest and the widest spacing (the
// soldiers are spread as wide as their number allows), and the distance from
// the ground's edges.
constexpr float kSpotSpacing = 0.9f;
constexpr float kWidestSpacing = 2.5f;
constexpr float kSpotMargin = 0.6f;
// Two soldiers closer than this do not stand on spots of their own.
constexpr float kSoldierGap = 0.6f;

// The normal run follows the order of the values, then goes from Result back to Menu or on to
// Done. Transition can also fall back to Menu when the level is replayed, and Battle can jump to
// Done when it runs too long.
enum class Stage { Menu, Collect, Transition, Placing, Battle, Result, Done };

const char* StageName(Stage stage) {
    switch (stage) {
        case Stage::Menu: return "the menu";
        case Stage::Collect: return "the collect phase";
        case Stage::Transition: return "the transition";
        case Stage::Placing: return "the placing";
        case Stage::Battle: return "the battle";
        case Stage::Result: return "the result";
        case Stage::Done: return "the end";
    }
    // Reached only by a value outside the enumerators; the switch has no default.
    return "?";
}

glm::vec2 Xz(glm::vec3 v) { return {v.x, v.z}; }

template <class T>
std::vector<T*> Live(eng::World& world) {
    // Adds no filter to what the search finds, so callers still test whether an object can be
    // used.
    return world.FindAll<T>();
}

// The button on the object of a screen component (the scenes author it there).
eng::ui::Button* ButtonOf(eng::Component* component) {
    // A null component gives a null button, which TapButton turns into false, so callers can chain
    // the two without a check.
    return component ? component->Object().GetComponent<eng::ui::Button>() : nullptr;
}

// One item of the level as it was in the menu. The handle may go null later, so the name and the
// worth are copied here and stay readable for messages and scoring.
struct TrackedItem {
    eng::Handle<CollectableItem> item;
    std::string name;
    float footprint = 0.0f;  // across the widest face-down side (a sphere's diameter)
    int exp = 0;
    // Game time at which the item was first seen below the plate, or -1 while it is not below.
    // Coming back up resets it, so only an unbroken stay counts toward the catch time.
    double belowSince = -1.0;
    bool counted = false;    // as fallen through
    bool reported = false;
};

struct TrackedSoldier {
    eng::Handle<Soldier> soldier;
    std::string name;
    // First the spot where it was placed, then overwritten in StartBattle with its place when the
    // battle begins, so that fighting is measured from there.
    glm::vec3 start{0.0f};
    bool fought = false;
};

}  // namespace

std::string BotLevelReport::Summary() const {
    // A negative moneyShown means that no amount was read, and the money part is then left out of
    // the line.
    std::string money = moneyShown >= 0 ? fmt::format(", money {} (saved {})", moneyShown, moneySaved) : "";
    return fmt::format(
        "{}: {} items, {} swallowed ({} seen falling through), hole level-ups {} (size {:.2f} to {:.2f}){}, "
        "soldiers {} collected, {} placed; battle {} v {} -> {} ({} v {} left, {:.1f} s){}",
        scene, items, swallowed, fellThrough, holeLevelUps, holeSizeStart, holeSizeEnd,
        upgradesBought > 0 ? fmt::format(", {} upgrades bought", upgradesBought) : std::string(), soldiersCollected,
        placed, playerSoldiers, enemySoldiers, outcome, playerSurvivors, enemySurvivors, battleSeconds, money);
}

// All working data of the bot. The swallow subscription captures this object's address, so it sits
// behind a pointer and must not be moved or freed while that subscription lives.
struct PlayerBot::State {
    eng::World& world;
    BotOptions options;
    std::function<void(const std::string&)> say;
    eng::DisposablePtr system;
    eng::DisposablePtr swallowWatch;

    std::vector<BotLevelReport> reports;
    std::vector<std::string> problems;
    BotLevelReport level;
    Stage stage = Stage::Menu;
    // Kept for comparison only and never dereferenced, so it may outlive the scene it points to.
    const void* scene = nullptr;  // the level scene being played
    double stageSince = 0.0;
    // Stage handlers rest until this frame, while Watch keeps running. A handler sets it after an
    // action whose effect takes some frames to show.
    long long waitUntilFrame = 0;
    bool waiting = false;  // in the menu, for PlayOn (with waitInMenus)
    // Set by PlayOn and cleared only once the play button has been tapped, so it survives the
    // frames spent buying upgrades.
    bool playOn = false;

    // A tap under way: the finger went down and goes up next frame.
    std::optional<glm::vec2> tapUp;

    // Collect.
    std::vector<TrackedItem> items;
    bool stickDown = false;
    glm::vec2 stickCentre{0.0f};
    // The largest size_t means no target: the test target < items.size() fails for it, so no
    // separate flag is needed.
    std::size_t target = std::numeric_limits<std::size_t>::max();
    double targetSince = 0.0;
    // Indices into items, so it has to be cleared whenever items is built anew for another level.
    std::set<std::size_t> givenUp;
    long long nextChoice = 0;

    // Placing.
    std::vector<glm::vec3> spots;
    std::size_t nextSpot = 0;
    float spacing = kSpotSpacing;
    std::vector<TrackedSoldier> soldiers;  // the player's, as placed
    // Addresses of soldiers already counted, used for lookup only. CountPlaced compares against it
    // to find the ones that are new.
    std::set<const void*> knownSoldiers;
    bool placedChecked = false;
    eng::Handle<eng::SceneObject> currentKind;
    eng::PixelRect groundRect;  // the player's ground in world x, z (as a rect)

    // Soldiers already reported as fallen, and the ones watched for a fall:
    // searching a battle's objects for them every frame cost the world a
    // third of its frame, so the list is found again only now and then.
    std::set<const void*> soldierReported;
    std::map<const void*, double> soldierOffSince;  // off the floor since (game seconds)
    std::vector<eng::Handle<Soldier>> watchedSoldiers;
    long long nextSoldierSearch = 0;
    // Found once and looked for again only when gone.
    eng::Handle<HoleManager> holeFound;
    eng::Handle<eng::ui::Joystick> stickFound;

    State(eng::World& w, BotOptions o, std::function<void(const std::string&)> s)
        : world(w), options(o), say(std::move(s)) {
        // Room for every report up front: a soak reads the heap between levels.
        if (options.levels > 0) reports.reserve(static_cast<std::size_t>(options.levels));
    }

    double Now() const { return world.GetTime().Time(); }
    long long Frame() const { return world.GetTime().FrameCount(); }
    eng::input::Touch& Touch() const { return world.GetModule<eng::input::Touch>(); }

    // Stores each line once, so a handler may call this every frame while a fault lasts. That
    // works only if the text stays the same: a message with a changing value, such as a position,
    // needs its own reported flag or it adds a line per frame.
    void Problem(const std::string& text) {
        const std::string line = fmt::format("{}: {}", level.scene.empty() ? "(no level)" : level.scene, text);
        if (std::find(problems.begin(), problems.end(), line) == problems.end()) problems.push_back(line);
    }

    // Restarts the clock that InStage reads; the time limits and battleSeconds all count from the
    // latest call.
    void Enter(Stage next) {
        stage = next;
        stageSince = Now();
    }
    double InStage() const { return Now() - stageSince; }

    GameState CurrentState() const {
        auto game = ServiceLocator::HasService<toolbox::Game>() ? ServiceLocator::GetService<toolbox::Game>() : nullptr;
        // Without a running game service the state reads as still initializing, which no handler
        // acts on.
        return game ? game->CurrentState() : GameState::Initializing;
    }
    Phase CurrentPhase() const {
        auto phases = ServiceLocator::HasService<GamePhaseManager>() ? ServiceLocator::GetService<GamePhaseManager>()
                                                                     : nullptr;
        // None stands for a missing service too; InCollect takes it as a phase that has not begun
        // yet.
        return phases ? phases->CurrentPhase() : Phase::None;
    }

    // A finger's touch now and its lift at the next frame, at a screen point.
    bool Tap(glm::vec2 at) {
        // A second touch before the lift would overwrite the remembered point, and the first would
        // never be lifted there.
        if (tapUp) return false;
        Touch().InjectDown(kTapFinger, at.x, at.y);
        tapUp = at;
        return true;
    }
    // Taps a usable button where it is drawn; false when it cannot be tapped now.
    bool TapButton(eng::ui::Button* button) {
        // Checks for a tap under way first, so false can also mean that the finger is busy;
        // callers simply try again on a later frame.
        if (!button || !button->IsUsable() || tapUp) return false;
        return Tap(button->ScreenRect().Center());
    }

    void Tick() {
        if (tapUp) {
            // Lifts at the point where the finger went down. This comes before the waiting check,
            // so a pause set right after a tap does not hold the finger down.
            Touch().InjectUp(kTapFinger, tapUp->x, tapUp->y);
            tapUp.reset();
            return;  // one thing a frame, as a hand would
        }
        if (stage == Stage::Done) return;
        if (Frame() < waitUntilFrame) {
            // Items and soldiers can fall during a pause too, so the checks go on while the
            // handlers rest.
            Watch();
            return;
        }
        const GameState state = CurrentState();
        const Phase phase = CurrentPhase();
        eng::Scene* active = world.Scenes().ActiveScene();
        // The main menu of another scene while the bot is mid-level means the level ended without
        // the bot's doing. The problem is noted before the record is reset, so it carries the name
        // of the level that was left; that level gets no report.
        if (state == GameState::MainMenu && active && active != scene && stage != Stage::Menu) {
            Problem(fmt::format("the menu of \"{}\" showed while the bot was at {}", active->Name(),
                                StageName(stage)));
            Enter(Stage::Menu);
        }
        Watch();
        switch (stage) {
            case Stage::Menu: return InMenu(state, phase);
            case Stage::Collect: return InCollect(phase);
            case Stage::Transition: return InTransition(state, phase);
            case Stage::Placing: return InPlacing(phase);
            case Stage::Battle: return InBattle(state);
            case Stage::Result: return InResult(state);
            case Stage::Done: return;
        }
    }

    // ---- the menu: upgrades, then tap to play --------------------------------

    void InMenu(GameState state, Phase) {
        if (state != GameState::MainMenu) return;
        eng::Scene* active = world.Scenes().ActiveScene();
        // A different scene marks a new level, and everything kept per level is reset here rather
        // than in Finish. Until then, problems are still filed under the level just played. A menu
        // seen again in the same scene keeps its record.
        if (active != scene) {
            scene = active;
            level = BotLevelReport{};
            level.scene = active ? active->Name() : "";
            items.clear();
            soldiers.clear();
            knownSoldiers.clear();
            givenUp.clear();
            spots.clear();
            nextSpot = 0;
            placedChecked = false;
            soldierReported.clear();
            soldierOffSince.clear();
            currentKind = nullptr;
            // The pull runs in the menu too: what it swallows there counts.
            TrackItems();
            waitUntilFrame = Frame() + 20;  // the menu fades in
            return;
        }
        // Sets waiting on each frame until PlayOn is called; nothing is bought or tapped
        // meanwhile.
        if (options.waitInMenus && !playOn) {
            waiting = true;
            return;
        }
        // One purchase per call: each one taps, pauses and returns, so the play button is reached
        // only when nothing more can be bought.
        if (options.buyUpgrades && BuyUpgrade()) return;
        std::vector<TapToPlayButton*> taps = Live<TapToPlayButton>(world);
        if (taps.empty()) {
            if (InStage() > 5.0) Problem("no tap-to-play button in the menu");
            return;
        }
        // When the button cannot be tapped yet, playOn stays set and the next frame tries again.
        if (TapButton(ButtonOf(taps.front()))) {
            playOn = false;
            waitUntilFrame = Frame() + 3;
            StartCollect();
        }
    }

    // Taps the first upgrade that is below its top level, affordable and usable, and says whether
    // it did. The caller comes back after the pause, by which time money and levels are read
    // afresh.
    bool BuyUpgrade() {
        std::vector<UpgradeButton*> buttons = Live<UpgradeButton>(world);
        // The hole size first, then whatever else is left to buy.
        std::stable_sort(buttons.begin(), buttons.end(), [](UpgradeButton* a, UpgradeButton* b) {
            auto size = [](UpgradeButton* u) { return u->UpgradeSetup && u->UpgradeSetup->Property() == "HoleSizeLevel"; };
            // True only when a is the hole size and b is not. Two upgrades of the same sort
            // compare equal, and the stable sort leaves them in the order found.
            return size(a) && !size(b);
        });
        auto money = ServiceLocator::GetService<PlayerMoney>();
        for (UpgradeButton* upgrade : buttons) {
            if (upgrade->CurrentLevel() >= upgrade->MaxLevel) continue;
            // An upgrade that costs too much is passed over, not saved for, so a cheaper one
            // further on may still be bought.
            if (!money || money->CurrentMoney() < upgrade->MultipliedCost()) continue;
            if (TapButton(upgrade->button.Get())) {
                ++level.upgradesBought;
                waitUntilFrame = Frame() + 3;  // the purchase saves a frame later
                return true;
            }
        }
        return false;
    }

    // ---- the collect phase: steer toward the items that fit -------------------

    void TrackItems() {
        items.clear();
        for (CollectableItem* item : Live<CollectableItem>(world)) {
            TrackedItem t;
            t.item = item;
            t.name = item->Object().Name();
            t.exp = item->ExpWorth();
            const glm::vec3 scale = item->GetTransform().LossyScale();
            if (auto* box = item->Object().GetComponent<eng::physics::BoxCollider>()) {
                const glm::vec3 size = box->Size() * scale;
                // The diagonal of the base, so that the box fits whichever way it is turned: a
                // base of 3 by 4 counts as 5.
                t.footprint = std::hypot(size.x, size.z);
            } else if (auto* sphere = item->Object().GetComponent<eng::physics::SphereCollider>()) {
                // The largest scale axis sets the diameter: radius 0.5 at a scale of (1, 2, 1)
                // gives 2.
                t.footprint = 2.0f * sphere->Radius() * std::max({scale.x, scale.y, scale.z});
            } else {
                // With neither collider on the object, its scale stands in for its size.
                t.footprint = std::max(scale.x, scale.z);
            }
            items.push_back(std::move(t));
        }
        level.items = static_cast<int>(items.size());
        // The old subscription has to go first, or each swallow would be counted twice.
        if (swallowWatch) swallowWatch->Dispose();
        if (auto bus = ServiceLocator::GetService<toolbox::EventBus>()) {
            swallowWatch = bus->AsObservable<ItemSwallowedEvent>().Subscribe(
                [this](const ItemSwallowedEvent&) { ++level.swallowed; });
        }
    }

    void StartCollect() {
        Enter(Stage::Collect);
        // Read after the upgrades were bought, so a purchased hole size is part of the starting
        // value.
        if (HoleManager* hole = Hole()) level.holeSizeStart = hole->HoleSize();
        stickDown = false;
        target = std::numeric_limits<std::size_t>::max();
    }

    // Keeps the hole found before as long as it is active in the scene, and searches the world
    // again only when it is gone or switched off. Returns null when there is none.
    HoleManager* Hole() {
        if (HoleManager* found = holeFound.Get(); found && found->Object().ActiveInHierarchy()) return found;
        std::vector<HoleManager*> holes = world.FindAll<HoleManager>();
        holeFound = holes.empty() ? nullptr : holes.front();
        return holeFound.Get();
    }

    // The last live joystick, as a search would find it.
    eng::ui::Joystick* Stick() {
        if (eng::ui::Joystick* found = stickFound.Get(); found && found->Object().ActiveInHierarchy()) return found;
        std::vector<eng::ui::Joystick*> sticks = Live<eng::ui::Joystick>(world);
        stickFound = sticks.empty() ? nullptr : sticks.back();
        return stickFound.Get();
    }

    // The rim point farthest from the centre, seen from above and scaled by the hole's size. A
    // farthest offset of (0.3, y, 0.4) at size 2 gives a radius of 1.
    float OpeningRadius(const HoleManager& hole) const {
        float rim = 0.0f;
        for (const glm::vec3& offset : hole.offSet()) rim = std::max(rim, glm::length(glm::vec2(offset.x, offset.z)));
        return rim * hole.HoleSize();
    }

    void InCollect(Phase phase) {
        // None and AttackEnded can still show just after the tap to play, so they count as not
        // started. Any other phase besides Collect means that collecting is over.
        if (phase != Phase::Collect && phase != Phase::None && phase != Phase::AttackEnded) {
            EndCollect();
            return;
        }
        if (phase != Phase::Collect) {
            if (InStage() > 3.0) Problem("the tap to play started no collect phase");
            return;
        }
        HoleManager* hole = Hole();
        eng::ui::Joystick* stick = Stick();
        if (!hole || !stick) {
            if (InStage() > 1.0) Problem(hole ? "no joystick in the collect phase" : "no hole in the collect phase");
            return;
        }
        // Counted from the tap to play, not from the start of the phase. When the time is up the
        // stick is let go, and the bot waits for the game to change phase.
        if (InStage() > options.steerSeconds) {
            if (stickDown) {
                Touch().InjectUp(kStickFinger);
                stickDown = false;
            }
            return;
        }
        // The finger goes down on the stick's centre and moves from the next frame on, so the drag
        // starts from rest. The centre is kept, as every later move is measured from it.
        if (!stickDown) {
            stickCentre = stick->ScreenRect().Center();
            Touch().InjectDown(kStickFinger, stickCentre.x, stickCentre.y);
            stickDown = true;
            return;
        }
        const glm::vec3 at = hole->GetTransform().Position();
        const float radius = OpeningRadius(*hole);
        ChooseTarget(at, radius);
        glm::vec2 axes(0.0f);
        if (target < items.size()) {
            if (CollectableItem* item = items[target].item.Get()) {
                const glm::vec2 to = Xz(item->GetTransform().Position()) - Xz(at);
                const float distance = glm::length(to);
                // Full tilt until the item is within 0.8 units, then less the closer it is, so the
                // hole does not overshoot: at 0.4 units the stick is tilted half way. The tiny
                // minimum distance avoids dividing by zero.
                if (distance > 1e-3f) axes = to / distance * std::min(1.0f, distance / 0.8f);
            }
        }
        const float reach = stick->EffectiveRadius() * 0.95f;
        // World x and z become screen x and y of the drag, ending at 95% of the stick's radius at
        // most. Without a target the axes are zero and the finger returns to the centre.
        Touch().InjectMove(kStickFinger, stickCentre.x + axes.x * reach, stickCentre.y + axes.y * reach);
    }

    // The target: the item that fits the opening with the best worth near it
    // for its distance. Kept until it is gone, given up after a few seconds.
    void ChooseTarget(glm::vec3 hole, float radius) {
        auto usable = [&](std::size_t i) {
            CollectableItem* item = items[i].item.Get();
            if (!item || item->Collected() || !item->Object().ActiveInHierarchy()) return false;
            if (item->GetTransform().Position().y < -0.3f) return false;  // already falling
            // The item must be narrower than 95% of the opening's diameter: at a radius of 1 it
            // has to be under 1.9. An item given up is out for the rest of the level, even after
            // the hole has grown.
            return items[i].footprint < 2.0f * radius * 0.95f && !givenUp.count(i);
        };
        if (target < items.size()) {
            if (!usable(target)) {
                target = std::numeric_limits<std::size_t>::max();
            } else if (Now() - targetSince > 4.0) {
                givenUp.insert(target);
                target = std::numeric_limits<std::size_t>::max();
            }
        }
        // A standing target is weighed again only every 12 frames, which also keeps the hole from
        // wavering. With no target the search runs at once.
        if (target < items.size() && Frame() < nextChoice) return;
        nextChoice = Frame() + 12;
        std::vector<std::size_t> candidates;
        std::vector<glm::vec2> places;
        for (std::size_t i = 0; i < items.size(); ++i)
            if (usable(i)) {
                candidates.push_back(i);
                places.push_back(Xz(items[i].item->GetTransform().Position()));
            }
        // Starting from zero with a strict comparison, an item with no worth of its own or near it
        // is never chosen.
        float best = 0.0f;
        std::size_t chosen = std::numeric_limits<std::size_t>::max();
        for (std::size_t a = 0; a < candidates.size(); ++a) {
            const std::size_t i = candidates[a];
            const glm::vec2 p = places[a];
            float worth = static_cast<float>(items[i].exp);
            for (std::size_t b = 0; b < candidates.size(); ++b) {
                // Neighbours within 2.5 units add half their worth, which draws the hole to
                // clusters.
                if (b != a && glm::distance(p, places[b]) < 2.5f)
                    worth += 0.5f * static_cast<float>(items[candidates[b]].exp);
            }
            // The 2 added to the distance keeps near items from swamping the rest. Worth 4 with a
            // neighbour of 2 makes 5, and at distance 3 scores 5 / 5 = 1; a lone item of worth 4
            // at distance 1 scores 4 / 3 and wins.
            const float score = worth / (glm::distance(p, Xz(hole)) + 2.0f);
            if (score > best) {
                best = score;
                chosen = i;
            }
        }
        // Choosing the same item again leaves its clock running, so the four seconds count from
        // when it first became the target.
        if (chosen != target) {
            target = chosen;
            targetSince = Now();
        }
    }

    void EndCollect() {
        // The stick must be released here as well, since the phase can end before the steering
        // time is up.
        if (stickDown) {
            Touch().InjectUp(kStickFinger);
            stickDown = false;
        }
        for (HoleLevel* holeLevel : world.FindAll<HoleLevel>()) level.holeLevelUps = holeLevel->CurrentLevel();
        if (HoleManager* hole = Hole()) level.holeSizeEnd = hole->HoleSize();
        Enter(Stage::Transition);
    }

    // ---- between the collect and the drawing phase ----------------------------

    void InTransition(GameState state, Phase phase) {
        if (phase == Phase::Drawing) {
            // Counting stops before the comparison in CheckCollected, so the number of swallowed
            // items is final.
            if (swallowWatch) swallowWatch->Dispose();
            CheckCollected();
            Enter(Stage::Placing);
            waitUntilFrame = Frame() + 75;  // the camera blends to the arena, the cards slide in
            return;
        }
        // Loading, or the main menu after an ended attack, means the level starts over without a
        // battle. It still gets a report, marked as replayed, and counts toward the number of
        // levels.
        if (state == GameState::LoadingLevel || (state == GameState::MainMenu && phase == Phase::AttackEnded)) {
            if (swallowWatch) swallowWatch->Dispose();
            level.outcome = "replayed";
            Finish();
            return;
        }
        if (InStage() > 10.0) Problem("the transition screen never led on");
    }

    // Compares the swallow events with the children of the first soldier container, then goes
    // through the items that were seen below the plate and did not end up collected.
    void CheckCollected() {
        std::vector<CollectedSoldiers*> containers = world.FindAll<CollectedSoldiers>();
        const int children =
            containers.empty() ? 0 : static_cast<int>(containers.front()->GetTransform().Children().size());
        level.soldiersCollected = children;
        if (children != level.swallowed)
            Problem(fmt::format("{} items were swallowed but {} wait as collected soldiers", level.swallowed, children));
        for (const TrackedItem& t : items) {
            CollectableItem* item = t.item.Get();
            if (!t.counted || (item && item->Collected())) continue;
            // One that had only just dropped in when the drawing phase cleared the
            // uncollected items away was still on its way down, not lost.
            if (!item && t.belowSince >= 0.0 && Now() - t.belowSince < kCatchSeconds) continue;
            Problem(fmt::format("item '{}' fell through the opening and was not collected", t.name));
        }
    }

    // ---- the drawing phase: every soldier onto a free spot --------------------

    void InPlacing(Phase phase) {
        // Only Attack leads on; in any other phase the bot waits.
        if (phase != Phase::Drawing) {
            if (phase == Phase::Attack) StartBattle();
            return;
        }
        // Done once on entry: the bag must hold as many soldiers as were collected, and that total
        // decides how far apart the spots lie.
        if (!placedChecked) {
            placedChecked = true;
            int bagTotal = 0;
            for (SoldierBag* bag : world.FindAll<SoldierBag>())
                for (const auto& [id, count] : bag->CollectedSoldiersDict()) bagTotal += count->Value();
            if (bagTotal != level.soldiersCollected)
                Problem(fmt::format("the soldier bag counts {} soldiers for {} collected", bagTotal,
                                    level.soldiersCollected));
            MakeSpots(SpreadSpacing(bagTotal));
        }
        // Must come before the next tap: the soldier from the last one has to be in the list for
        // the free-spot test below, and more than one new soldier can then be blamed on a single
        // tap.
        CountPlaced();
        // The kind being placed; the next one once its card has gone.
        eng::SceneObject* kind = currentKind.Get();
        // The chosen card stays the current kind while it is active, so the bot keeps tapping the
        // ground until that kind is used up.
        if (!kind || !kind->ActiveInHierarchy()) {
            std::vector<SoldierButton*> cards = Live<SoldierButton>(world);
            std::sort(cards.begin(), cards.end(), [](SoldierButton* a, SoldierButton* b) {
                eng::ui::Button* left = ButtonOf(a);
                eng::ui::Button* right = ButtonOf(b);
                return left && right && left->ScreenRect().x < right->ScreenRect().x;
            });
            currentKind = nullptr;
            for (SoldierButton* card : cards) {
                // The leftmost card that can be tapped now is taken; cards that are not usable yet
                // are passed over.
                if (TapButton(ButtonOf(card))) {
                    currentKind = &card->Object();
                    waitUntilFrame = Frame() + 2;
                    return;
                }
            }
            if (!cards.empty()) return;  // a card not usable yet
            // Every kind placed: the battle.
            for (auto* start : Live<StartBattleButton>(world)) {
                if (TapButton(ButtonOf(start))) return;
            }
            for (auto* start : Live<StartAttackButton>(world)) {
                if (TapButton(ButtonOf(start))) return;
            }
            if (InStage() > 30.0) Problem("the start-battle button never became usable");
            return;
        }
        // A spot on the player's ground, as seen on the screen.
        eng::render::Camera* camera = eng::render::Camera::Main(world);
        while (nextSpot < spots.size()) {
            // The index moves on before the tests, so a rejected spot is not tried again until
            // MakeSpots builds a new list.
            const glm::vec3 spot = spots[nextSpot++];
            // Without a camera the point gets a negative depth, and the next check drops it.
            const glm::vec3 screen = camera ? camera->WorldToScreenPoint(spot) : glm::vec3(-1.0f);
            const eng::Screen& display = world.GetModule<eng::Screen>();
            // Drops spots behind the camera and those less than 20 pixels from the screen's edge.
            if (screen.z <= 0.0f || screen.x < 20.0f || screen.y < 20.0f ||
                screen.x > static_cast<float>(display.Width()) - 20.0f ||
                screen.y > static_cast<float>(display.Height()) - 20.0f)
                continue;
            // A touch on the UI would go to the UI and not to the ground behind it.
            if (Touch().IsOverUI({screen.x, screen.y})) continue;
            bool taken = false;
            for (const TrackedSoldier& s : soldiers) {
                // At the closest spacing, 0.9, this means nearer than 0.72, which is still more
                // than kSoldierGap. A soldier that lands on an accepted spot therefore does not
                // trip the check in CountPlaced.
                if (Soldier* placed = s.soldier.Get();
                    placed && glm::distance(Xz(placed->GetTransform().Position()), Xz(spot)) < spacing * 0.8f)
                    taken = true;
            }
            if (taken) continue;
            Tap({screen.x, screen.y});
            waitUntilFrame = Frame() + 2;
            return;
        }
        // Happens at most once per level: MakeSpots lowers spacing to the minimum, so the next
        // time the list runs out the kind is given up instead.
        if (spacing > kSpotSpacing) {
            MakeSpots(kSpotSpacing);  // closer, between those taken
            return;
        }
        if (InStage() > 1.0) {
            Problem(fmt::format("no free spot left on the player's ground for the rest of '{}'", kind->Name()));
            currentKind = nullptr;
            kind->SetActive(false);  // as if used up, so the battle can begin
        }
    }

    // A spacing that spreads `count` soldiers over the player's ground with a
    // third of the spots to spare.
    float SpreadSpacing(int count) const {
        for (Territory* territory : world.FindAll<Territory>()) {
            auto* box = territory->Object().GetComponent<eng::physics::BoxCollider>();
            if (territory->OwnerId() != OwnerIds::PlayerId || !box) continue;
            const glm::vec3 size = box->WorldBounds().Size();
            const float area = (size.x - 2 * kSpotMargin) * (size.z - 2 * kSpotMargin);
            // Gives each soldier a square of ground with 30% to spare, and treats zero soldiers as
            // one to avoid dividing by zero. A ground of 10.2 by 7.2 leaves 9 by 6 inside the
            // margins; for 10 soldiers that is sqrt(54 / 13), about 2.04. For 100 it would be
            // 0.64, which is raised to 0.9.
            const float spacing = std::sqrt(std::max(area, 0.0f) / (1.3f * static_cast<float>(std::max(count, 1))));
            return std::clamp(spacing, kSpotSpacing, kWidestSpacing);
        }
        return kSpotSpacing;
    }

    // Replaces the list of spots and starts it from the beginning. Soldiers already standing are
    // not considered here; InPlacing skips the spots too close to them.
    void MakeSpots(float spacingWanted) {
        spacing = spacingWanted;
        spots.clear();
        nextSpot = 0;
        for (Territory* territory : world.FindAll<Territory>()) {
            if (territory->OwnerId() != OwnerIds::PlayerId) continue;
            auto* box = territory->Object().GetComponent<eng::physics::BoxCollider>();
            if (!box) continue;
            const eng::physics::Bounds bounds = box->WorldBounds();
            // World z takes the place of y in the rectangle, matching what Xz returns, so
            // CountPlaced can test a soldier's position directly.
            groundRect = {bounds.min.x, bounds.min.z, bounds.max.x - bounds.min.x, bounds.max.z - bounds.min.z};
            // From the front row (the enemy's side) back, each row from the middle out:
            // a tap's ray then never passes over a soldier already standing.
            const float y = bounds.max.y;
            for (int pass = 0; pass < 2; ++pass) {
                // The second pass moves the whole grid by half a spacing in x and z. At spacing 2
                // such a spot is 1.41 from its nearest neighbours in the first grid, under the 1.6
                // that counts as taken, so it serves where those neighbours were left empty.
                const float shift = pass == 0 ? 0.0f : spacing * 0.5f;
                for (float z = bounds.max.z - kSpotMargin - shift; z >= bounds.min.z + kSpotMargin; z -= spacing) {
                    const float mid = (bounds.min.x + bounds.max.x) * 0.5f;
                    const int half = static_cast<int>((bounds.max.x - bounds.min.x - 2 * kSpotMargin) / 2 / spacing);
                    for (int k = 0; k <= 2 * half; ++k) {
                        // Integer division turns k = 0, 1, 2, 3, 4 into steps 0, -1, 1, -2, 2,
                        // which walks outward from the middle.
                        const int step = (k + 1) / 2 * (k % 2 == 0 ? 1 : -1);
                        const float x = mid + static_cast<float>(step) * spacing + shift;
                        // The shifted pass can step past the right margin, so each spot is checked
                        // again.
                        if (x < bounds.min.x + kSpotMargin || x > bounds.max.x - kSpotMargin) continue;
                        spots.emplace_back(x, y, z);
                    }
                }
            }
        }
        if (spots.empty()) Problem("no player's ground to place soldiers on");
    }

    // New player soldiers since the last look: one per tap, each on a spot of its own.
    void CountPlaced() {
        std::vector<Soldier*> added;
        for (Soldier* soldier : world.FindAll<Soldier>()) {
            // Enemy soldiers are left out, and so are those counted on an earlier call.
            if (soldier->OwnerId() != OwnerIds::PlayerId || knownSoldiers.count(soldier)) continue;
            knownSoldiers.insert(soldier);
            added.push_back(soldier);
        }
        if (added.size() > 1)
            Problem(fmt::format("one tap placed {} soldiers at ({:.2f}, {:.2f})", added.size(),
                                added.front()->GetTransform().Position().x, added.front()->GetTransform().Position().z));
        for (Soldier* soldier : added) {
            const glm::vec3 at = soldier->GetTransform().Position();
            // Soldiers added earlier in this same loop are already in the list, so two from one
            // tap are compared with each other as well.
            for (const TrackedSoldier& other : soldiers) {
                Soldier* placed = other.soldier.Get();
                if (placed && glm::distance(Xz(placed->GetTransform().Position()), Xz(at)) < kSoldierGap)
                    Problem(fmt::format("soldier '{}' was placed on '{}''s spot ({:.2f}, {:.2f})",
                                        soldier->Object().Name(), other.name, at.x, at.z));
            }
            if (!groundRect.Contains(Xz(at))) Problem(fmt::format("a soldier was placed off the player's ground at ({:.2f}, {:.2f})", at.x, at.z));
            TrackedSoldier t;
            t.soldier = soldier;
            t.name = fmt::format("{} #{}", soldier->Object().Name(), soldiers.size() + 1);
            t.start = at;
            soldiers.push_back(std::move(t));
        }
        level.placed = static_cast<int>(soldiers.size());
    }

    // ---- the battle -------------------------------------------------------------

    void StartBattle() {
        // Counts once more, as the last soldier may have appeared after the final look in the
        // placing stage.
        CountPlaced();
        if (level.placed != level.soldiersCollected)
            Problem(fmt::format("{} soldiers were placed of {} collected", level.placed, level.soldiersCollected));
        for (BattleArena* arena : world.FindAll<BattleArena>()) {
            level.playerSoldiers = static_cast<int>(arena->playerSoldiers.Count());
            level.enemySoldiers = static_cast<int>(arena->enemySoldiers.Count());
        }
        if (level.playerSoldiers != level.placed)
            Problem(fmt::format("the battle filed {} of the {} soldiers placed", level.playerSoldiers, level.placed));
        // Taken again at the start of the battle, so a shift made while placing is not mistaken
        // for fighting.
        for (TrackedSoldier& s : soldiers)
            if (Soldier* soldier = s.soldier.Get()) s.start = soldier->GetTransform().Position();
        Enter(Stage::Battle);
    }

    void InBattle(GameState state) {
        for (TrackedSoldier& s : soldiers) {
            Soldier* soldier = s.soldier.Get();
            if (!soldier || s.fought) continue;
            // Death, a running attack timer or a move of more than 0.3 units each count as taking
            // part. The mark stays once set, so a soldier that vanishes later is not reported as
            // idle.
            if (soldier->IsDead() || soldier->AttackTimer.Value() > 0.0f ||
                glm::distance(Xz(soldier->GetTransform().Position()), Xz(s.start)) > 0.3f)
                s.fought = true;
        }
        if (state == GameState::Success || state == GameState::Fail) {
            level.outcome = state == GameState::Success ? "won" : "lost";
            // Read before Enter restarts the stage clock.
            level.battleSeconds = static_cast<float>(InStage());
            for (BattleArena* arena : world.FindAll<BattleArena>()) {
                level.playerSurvivors = static_cast<int>(arena->playerSoldiers.Count());
                level.enemySurvivors = static_cast<int>(arena->enemySoldiers.Count());
            }
            for (const TrackedSoldier& s : soldiers)
                if (!s.fought) Problem(fmt::format("soldier {} never moved nor attacked in the battle", s.name));
            Enter(Stage::Result);
            waitUntilFrame = Frame() + 60;  // the result screen fades in, the saves are done
            return;
        }
        if (InStage() > 240.0) {
            Problem("the battle did not end in four minutes");
            level.outcome = "unfinished";
            Finish();
            // Finish leaves the stage at Menu, so Done has to be set after it. A battle without an
            // end stops the whole run, whatever number of levels was asked for.
            Enter(Stage::Done);
        }
    }

    void InResult(GameState state) {
        // Runs on the first frame that yields an amount. As long as none can be read, moneyShown
        // stays negative and the next frame tries again.
        if (level.moneyShown < 0) {
            level.moneyShown = ShownMoney();
            eng::save::ISaveStore& store = SaveStore();
            level.moneySaved = store.LoadInt(SaveKeys::Money, -1);
            if (options.checkSavedMoney) {
                if (level.moneySaved != level.moneyShown)
                    Problem(fmt::format("the saved money is {} while {} shows", level.moneySaved, level.moneyShown));
                if (store.HasUncommitted()) Problem("the save store holds writes that are not yet durable");
            }
        }
        eng::ui::Button* next = nullptr;
        if (state == GameState::Success)
            for (auto* b : Live<NextLevelButton>(world)) next = ButtonOf(b);
        if (state == GameState::Fail)
            for (auto* b : Live<RetryButton>(world)) next = ButtonOf(b);
        // The level at hand is not in reports yet, hence the + 1: with three levels asked for and
        // two stored, this is the last. Zero or less means no limit.
        const bool last = options.levels > 0 && static_cast<int>(reports.size()) + 1 >= options.levels;
        // Ends without tapping, so the game is left on the result screen of the last level.
        if (last) {
            Finish();
            Enter(Stage::Done);
            return;
        }
        // The report is stored only once the tap is on its way, so a button that is not ready yet
        // neither loses nor doubles it.
        if (TapButton(next)) {
            Finish();
            Enter(Stage::Menu);
            return;
        }
        if (InStage() > 5.0) Problem("no usable next-level or retry button after the battle");
    }

    int ShownMoney() const {
        for (MoneyView* view : world.FindAll<MoneyView>()) {
            if (auto* text = view->Object().GetComponentInChildren<eng::ui::Label>()) {
                int value = -1;
                const std::string& s = text->Text();
                // Reads the digits at the start of the text and stops at the first other
                // character: "250 coins" gives 250. Text that does not start with a number leaves
                // -1, which counts as not read.
                std::from_chars(s.data(), s.data() + s.size(), value);
                return value;
            }
        }
        return -1;
    }

    void Finish() {
        // Stores a copy, so problems may still be filed under this level's name until the next
        // menu resets the record.
        reports.push_back(level);
        if (say) say(level.Summary());
        if (stage != Stage::Done) Enter(Stage::Menu);
    }

    // ---- what is checked every frame ---------------------------------------------

    void Watch() {
        const double now = Now();
        for (TrackedItem& t : items) {
            CollectableItem* item = t.item.Get();
            if (!item || item->Collected() || !item->Object().ActiveInHierarchy()) continue;
            const glm::vec3 at = item->GetTransform().Position();
            if (at.y >= kBelowPlate) {
                t.belowSince = -1.0;
                continue;
            }
            if (t.belowSince < 0.0) t.belowSince = now;
            // Set once and not taken back when the item rises, so each item adds at most one to
            // fellThrough.
            if (!t.counted) {
                t.counted = true;
                ++level.fellThrough;
            }
            if (!t.reported && now - t.belowSince > kCatchSeconds) {
                t.reported = true;
                Problem(fmt::format("item '{}' fell through at ({:.2f}, {:.2f}) and was not caught (it is at y {:.1f})",
                                    t.name, at.x, at.z, at.y));
            }
        }
        if (stage == Stage::Placing || stage == Stage::Battle || stage == Stage::Result) {
            // A soldier that appears between two searches goes unwatched for up to 30 frames,
            // which is short next to the two seconds needed for a report.
            if (Frame() >= nextSoldierSearch) {
                watchedSoldiers.clear();
                for (Soldier* soldier : world.FindAll<Soldier>()) watchedSoldiers.emplace_back(soldier);
                nextSoldierSearch = Frame() + 30;
            }
            for (const eng::Handle<Soldier>& watched : watchedSoldiers) {
                Soldier* soldier = watched.Get();
                if (!soldier || !soldier->Object().ActiveInHierarchy()) continue;
                const glm::vec3 at = soldier->GetTransform().Position();
                // The dead sink into the ground.
                if (soldier->IsDead() || (at.y >= kBelowFloor && at.y <= kAboveFloor)) {
                    // Back on the floor or dead, its clock is dropped, so separate short hops
                    // never add up.
                    soldierOffSince.erase(soldier);
                    continue;
                }
                // try_emplace keeps the time already stored, so this is when the soldier first
                // left the floor, not the current time.
                const double since = soldierOffSince.try_emplace(soldier, now).first->second;
                if (now - since <= kOffFloorSeconds) continue;
                // The message holds a position that changes, so this set, and not the check in
                // Problem, keeps it to one per soldier.
                if (!soldierReported.insert(soldier).second) continue;
                Problem(fmt::format("soldier '{}' (side {}) {} the floor at ({:.2f}, {:.2f}, {:.2f})",
                                    soldier->Object().Name(), soldier->OwnerId(),
                                    at.y < kBelowFloor ? "fell below" : "rose above", at.x, at.y, at.z));
            }
        } else if (!watchedSoldiers.empty()) {
            watchedSoldiers.clear();  // what a soak counts in the menus
            soldierOffSince.clear();
            nextSoldierSearch = 0;
        }
    }
};

// The world and whatever say refers to must outlive the bot. An empty say is allowed; Finish tests
// it before calling.
PlayerBot::PlayerBot(eng::World& world, BotOptions options, std::function<void(const std::string&)> say)
    : state_(std::make_unique<State>(world, options, std::move(say))) {
    // After the fingers (0) and the UI's clicks (100): what the bot does now
    // reaches the game at the next frame.
    state_->system = world.AddSystem(eng::FrameStage::Input, 160, [this](float) { state_->Tick(); });
}

PlayerBot::~PlayerBot() {
    // The system and the subscription call into the state through raw pointers, so both end here,
    // before the members are destroyed. The subscription may be missing, as it is first made in
    // the menu.
    if (state_->system) state_->system->Dispose();
    if (state_->swallowWatch) state_->swallowWatch->Dispose();
}

// A reference to the live list, which grows as levels end and is valid only as long as the bot is.
const std::vector<BotLevelReport>& PlayerBot::Reports() const { return state_->reports; }
const std::vector<std::string>& PlayerBot::Problems() const { return state_->problems; }
bool PlayerBot::Done() const { return state_->stage == Stage::Done; }
bool PlayerBot::WaitingInMenu() const { return state_->waiting; }

// The new options replace the old ones as a whole, the number of levels included, and apply from
// the next Tick. Reports already stored still count toward that number.
void PlayerBot::PlayOn(const BotOptions& options) {
    state_->options = options;
    state_->waiting = false;
    state_->playOn = true;
}

}  // namespace game
