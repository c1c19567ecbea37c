/*
 * Checks the collect countdown, the order in which phase observers are told, and the two managers
 * that swap the collect and attack worlds. The fixture registers the curves and the attributes as
 * services, and the collect length comes from the curve at the attribute's level. Most tests start
 * the countdown and step frames by hand, then compare exact float values. The last test registers
 * a phase manager of its own, so that the world managers and the test share one.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/assets/fields.h"
#include "engine/core/scene_object.h"
#include "game/phases/game_phase_manager.h"
#include "game/phases/phase_managers.h"
#include "game/app/game_classes.h"
#include "game/upgrades/upgradable_attributes.h"
#include "tests/game/support/game_world.h"
#include "tests/support/frame_fixture.h"
#include "toolbox/config/service_locator.h"

namespace game {
namespace {

using toolbox::ServiceLocator;

class GamePhases : public eng::test::FrameFixture {
protected:
    void SetUp() override {
        curves = std::make_shared<UpgradableAttributeCurves>();
        attributes = std::make_shared<UpgradableAttributes>(0.0f, 0.0f, 0.0f);
        ServiceLocator::AddService<UpgradableAttributeCurves>(curves);
        ServiceLocator::AddService<UpgradableAttributes>(attributes);
        SetCollectTime(20.0f, 40.0f);
    }
    void SetCollectTime(float min, float max) {
        // The curve rises from 0 to 1 and is scaled into min to max, so with 20 and 40 a level of
        // 0 gives 20 s and a level of 0.5 gives 30 s. Equal bounds give a fixed length at any
        // level.
        test::LoadFields(curves->CollectPhaseTimeCurve,
                         {{"min", min}, {"max", max}, {"curve", {{0, 0, 1, 1}, {1, 1, 1, 1}}}});
    }

    std::shared_ptr<UpgradableAttributeCurves> curves;
    std::shared_ptr<UpgradableAttributes> attributes;
    GamePhaseManager phases;
};

TEST_F(GamePhases, CountdownTicksFollowTheSingleSums) {
    struct Case {
        float length;
        int ticks;  // ticks until CollectEnded; 0: inside StartCollectPhase
    };
    // Repeated subtraction of 0.1f does not land on zero exactly. A length of 30 has dropped just
    // below zero at tick 300, while 5 is still slightly above it after 50 ticks and needs a 51st.
    // Zero and negative lengths end before the start call returns.
    for (const Case& c : {Case{30, 300}, Case{10, 100}, Case{5, 51}, Case{40, 401}, Case{0.1f, 1}, Case{0, 0},
                          Case{-1, 0}}) {
        SCOPED_TRACE(c.length);
        SetCollectTime(c.length, c.length);
        std::vector<Phase> seen;
        auto sub = phases.ObservePhase().Subscribe([&](const Phase& p) { seen.push_back(p); });
        // Subscribing delivers the current phase at once; it is dropped here so that the list
        // holds just this case's changes. Skip(1) below does the same for the time.
        seen.clear();
        int ticks = 0;
        auto count = phases.TimeRemaining().AsObservable().Skip(1).Subscribe([&](const float&) { ++ticks; });
        phases.StartCollectPhase();
        EXPECT_EQ(phases.TimeRemaining().Value(), c.length) << "set before the first tick";
        // Setting the start length can itself be reported as a change, so counting begins after
        // it.
        ticks = 0;
        if (c.ticks == 0) {
            EXPECT_EQ(seen, (std::vector<Phase>{Phase::Collect, Phase::CollectEnded}));
        }
        // The limit of 1000 frames keeps a countdown that does not end from hanging the test; the
        // longest case needs 401.
        for (int frame = 0; frame < 1000 && phases.CurrentPhase() != Phase::CollectEnded; ++frame) Step(1, 0.1f);
        EXPECT_EQ(ticks, c.ticks);
        EXPECT_EQ(phases.CurrentPhase(), Phase::CollectEnded);
        EXPECT_LE(phases.TimeRemaining().Value(), 0.0f);
        if (c.length == 30) {
            EXPECT_NEAR(phases.TimeRemaining().Value(), -0.0000782f, 0.000001f);
        }
        // The timer stops at the next tick and nothing moves afterwards.
        const float end = phases.TimeRemaining().Value();
        Step(5, 0.1f);
        EXPECT_EQ(phases.TimeRemaining().Value(), end);
        EXPECT_EQ(seen.back(), Phase::CollectEnded);
        sub->Dispose();
        count->Dispose();
        phases.SetPhase(Phase::AttackEnded);
    }
}

TEST_F(GamePhases, CollectTimeUpgradeDuringTheCountdownOnlyChangesTheNextStart) {
    phases.StartCollectPhase();
    EXPECT_EQ(phases.TimeRemaining().Value(), 20.0f);
    Step(10, 0.1f);
    const float before = phases.TimeRemaining().Value();
    attributes->SetCollectPhaseTimeLevel(0.5f);
    EXPECT_EQ(phases.GetMaxTime(), 30.0f);
    EXPECT_EQ(phases.TimeRemaining().Value(), before);
    Step(1, 0.1f);
    // Exact equality is meant: the running countdown takes one 0.1f step from its old value and
    // ignores the new maximum of 30.
    EXPECT_EQ(phases.TimeRemaining().Value(), before + -0.1f);
}

TEST_F(GamePhases, PhaseSetInsideAnObserverIsWhatLaterObserversSee) {
    SetCollectTime(0, 0);
    std::vector<Phase> later;
    // This observer subscribes first and is told first. With a length of 0 the CollectEnded change
    // happens inside StartCollectPhase, so its nested change to Drawing is made before the second
    // observer hears of CollectEnded, and that observer gets Drawing once.
    auto first = phases.ObservePhase().Subscribe([&](const Phase& p) {
        if (p == Phase::CollectEnded) phases.SetPhase(Phase::Drawing);
    });
    auto second = phases.ObservePhase().Subscribe([&](const Phase& p) { later.push_back(p); });
    phases.StartCollectPhase();
    EXPECT_EQ(later, (std::vector<Phase>{Phase::None, Phase::Collect, Phase::Drawing}));
    EXPECT_EQ(phases.CurrentPhase(), Phase::Drawing);
    phases.SetPhase(Phase::Drawing);  // the same value tells nobody
    EXPECT_EQ(later.size(), 3u);
    first->Dispose();
    second->Dispose();
}

TEST_F(GamePhases, WorldsSwitchAtDrawingAlsoWhenTheManagersStartDuringIt) {
    auto gamePhases = std::make_shared<GamePhaseManager>();
    ServiceLocator::AddService<GamePhaseManager>(gamePhases);
    for (bool startDuringDrawing : {false, true}) {
        SCOPED_TRACE(startDuringDrawing);
        eng::SceneObject* collect = Create("CollectPhase");
        eng::SceneObject* attack = Create("AttackPhase");
        attack->SetActive(false);
        // In the second round the change to Drawing precedes the managers, so they have to act on
        // the phase they find at their start.
        if (startDuringDrawing) gamePhases->SetPhase(Phase::Drawing);
        eng::SceneObject* managers = Create("PhaseManagers");
        auto* collectManager = managers->AddComponent<CollectPhaseManager>();
        auto* attackManager = managers->AddComponent<AttackPhaseManager>();
        *eng::FindField<eng::Handle<eng::SceneObject>>(*collectManager, "collectPhaseParent") = collect;
        *eng::FindField<eng::Handle<eng::SceneObject>>(*attackManager, "attackPhaseParent") = attack;
        // The managers start in this step, which is why their parent fields are filled before it.
        Step();
        if (!startDuringDrawing) {
            EXPECT_TRUE(collect->ActiveSelf());
            EXPECT_FALSE(attack->ActiveSelf());
            gamePhases->SetPhase(Phase::Drawing);
        }
        EXPECT_FALSE(collect->ActiveSelf());
        EXPECT_TRUE(attack->ActiveSelf());
        gamePhases->SetPhase(Phase::Attack);
        EXPECT_FALSE(collect->ActiveSelf()) << "never switched back";
        EXPECT_TRUE(attack->ActiveSelf());
        world().Destroy(managers);
        // Puts the shared phase manager back to None for the next round.
        gamePhases->SetPhase(Phase::None);
    }
}

}  // namespace
}  // namespace game
