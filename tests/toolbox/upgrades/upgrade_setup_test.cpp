/*
 * Checks upgrades that raise one float field of an attributes object, chosen by name, and announce
 * each raise on the EventBus. Apply() adds increasePerUpgrade / increaseDividend to the field and
 * then publishes an UpgradedEvent; CurrentLevel() multiplies the field by the dividend. The
 * fixture records every event's sender together with the field's value at that moment, which shows
 * that the write precedes the event. Failing calls must neither write nor publish, whether the
 * cause is the property, the dividend, the attributes or the bus. The last test loads setups and
 * curve variables from asset files.
 */
#include <gtest/gtest.h>

#include <bit>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/assets/asset_database.h"
#include "engine/assets/field_io.h"
#include "engine/core/app_context.h"
#include "engine/log/log.h"
#include "toolbox/config/service_locator.h"
#include "toolbox/events/event_bus.h"
#include "toolbox/events/event_types.h"
#include "toolbox/upgrades/curved_variable_asset.h"
#include "toolbox/upgrades/upgradable_attributes.h"
#include "toolbox/upgrades/upgrade_setup.h"
#include "toolbox/upgrades/upgraded_event.h"

namespace toolbox {
namespace {

// Offers the fields by the names that a setup's property is matched against. Count stands for a
// field of the wrong type, and Size is an alias, which the tests expect to be refused as a
// property name.
class Attributes : public IUpgradableAttributes {
  public:
    float HoleSpeedLevel = 0;
    float HoleSizeLevel = 0;
    int Count = 0;
    void Describe(eng::FieldVisitor& v) override {
        v.Field("HoleSpeedLevel", HoleSpeedLevel);
        v.Field("HoleSizeLevel", HoleSizeLevel).Alias("Size");
        v.Field("Count", Count);
    }
};

class ToolboxUpgradeSetup : public ::testing::Test {
  protected:
    // The bus is added after the reset because the reset clears registered services; one test
    // below uses exactly that to get rid of the bus again.
    void SetUp() override {
        eng::AppContext::ResetForTests();
        ServiceLocator::AddService<EventBus>(bus);
        subscription = bus->AsObservable<UpgradedEvent>().Subscribe([this](const UpgradedEvent& e) {
            events.push_back(e.Sender());
            // Read by the observer: the write came first.
            seen.push_back(static_cast<Attributes*>(e.UpgradedAttributes)->HoleSpeedLevel);
            EXPECT_EQ(e.UpgradedAttributes, &attributes);
        });
    }
    void TearDown() override {
        subscription->Dispose();
        eng::AppContext::ResetForTests();
    }

    // A setup with the authored fields in `data`.
    static std::shared_ptr<UpgradeSetup> Setup(nlohmann::json data) {
        // Fields missing from data keep their defaults. A zero or negative dividend also passes
        // here, unlike when an asset file is loaded, so the tests can build such a setup and watch
        // Apply() refuse it.
        auto setup = std::make_shared<UpgradeSetup>();
        setup->SetName("Speed");
        eng::assets::LoadContext ctx("test");
        EXPECT_TRUE(eng::assets::LoadObjectFields(*setup, data, ctx)) << ctx.Error().Text();
        return setup;
    }

    std::shared_ptr<EventBus> bus = std::make_shared<EventBus>();
    eng::DisposablePtr subscription;
    Attributes attributes;
    std::vector<IEventSender*> events;
    std::vector<float> seen;
};

TEST_F(ToolboxUpgradeSetup, DefaultStepsAccumulateInSinglePrecision) {
    auto setup = Setup({{"property", "HoleSpeedLevel"}});
    EXPECT_EQ(setup->IncreasePerUpgrade(), 1);
    EXPECT_EQ(setup->IncreaseDividend(), 100);
    EXPECT_EQ(setup->Cost(), 0);
    for (int i = 0; i < 5; ++i) setup->Apply(&attributes);

    // Five float additions of 0.01 end just under 0.05, and times 100 that is 4.9999995 instead of
    // 5. Comparing bit patterns pins this exact rounding, so a change to double arithmetic or to a
    // stored level count would show.
    EXPECT_EQ(std::bit_cast<std::uint32_t>(attributes.HoleSpeedLevel),
              std::bit_cast<std::uint32_t>(0.049999997f));
    EXPECT_EQ(std::bit_cast<std::uint32_t>(setup->CurrentLevel(&attributes)),
              std::bit_cast<std::uint32_t>(4.9999995f));
    // One event per Apply, each after its own write.
    EXPECT_EQ(events, std::vector<IEventSender*>(5, setup.get()));
    EXPECT_EQ(seen, (std::vector<float>{0.01f, 0.02f, 0.03f, 0.04f, 0.049999997f}));
    EXPECT_EQ(attributes.HoleSizeLevel, 0.0f);
}

TEST_F(ToolboxUpgradeSetup, StepIsTheQuotientOfTheAuthoredInts) {
    auto setup = Setup(
        {{"property", "HoleSizeLevel"}, {"increasePerUpgrade", 3}, {"increaseDividend", 7}, {"cost", 40}});
    attributes.HoleSizeLevel = 1.5f;
    setup->Apply(&attributes);
    // The quotient is taken in floating point: integer division of 3 by 7 would give 0 and leave
    // the field at 1.5.
    EXPECT_EQ(attributes.HoleSizeLevel, 1.5f + 3.0f / 7.0f);
    // The level counts steps of 1 / dividend, not calls to Apply(): about 1.9286 * 7 = 13.5, of
    // which this one upgrade contributed 3.
    EXPECT_EQ(setup->CurrentLevel(&attributes), (1.5f + 3.0f / 7.0f) * 7.0f);
    EXPECT_EQ(setup->Cost(), 40);
    EXPECT_EQ(setup->Property(), "HoleSizeLevel");
}

TEST_F(ToolboxUpgradeSetup, FailuresChangeNothingAndRaiseNothing) {
    struct Case {
        std::string name;
        nlohmann::json data;
        bool absentAttributes;
        std::string message;  // a fragment of what(); empty: only the type matters
    };
    // Names have to match exactly, including letter case. The fragments for the later rows only
    // require that the message mentions the offending field or argument.
    const std::vector<Case> cases = {
        {"letter case", {{"property", "holespeedlevel"}}, false, "Invalid property: holespeedlevel"},
        {"alias is not a name", {{"property", "Size"}}, false, "Invalid property: Size"},
        {"empty", {{"property", ""}}, false, "Invalid property: "},
        {"not a float", {{"property", "Count"}}, false, "Count"},
        {"zero dividend",
         {{"property", "HoleSpeedLevel"}, {"increaseDividend", 0}},
         false,
         "increaseDividend"},
        {"negative dividend",
         {{"property", "HoleSpeedLevel"}, {"increaseDividend", -100}},
         false,
         "increaseDividend"},
        {"absent attributes", {{"property", "HoleSpeedLevel"}}, true, "attributes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto setup = Setup(c.data);
        IUpgradableAttributes* target = c.absentAttributes ? nullptr : &attributes;
        // Runs Apply() and then CurrentLevel() on the same setup, since both have to reject the
        // same bad input.
        for (int op = 0; op < 2; ++op) {
            try {
                if (op == 0) {
                    setup->Apply(target);
                } else {
                    setup->CurrentLevel(target);
                }
                ADD_FAILURE() << (op == 0 ? "Apply" : "CurrentLevel") << " did not fail";
            } catch (const std::exception& e) {
                EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
            }
        }
        // attributes is shared by all rows and never reset, so a stray write in one row would also
        // fail the rows after it.
        EXPECT_EQ(attributes.HoleSpeedLevel, 0.0f);
        EXPECT_EQ(attributes.Count, 0);
        EXPECT_TRUE(events.empty());
    }
    // The exact message and kind of the unknown name.
    auto lower = Setup({{"property", "holespeedlevel"}});
    // The loop accepts any std::exception, so the kinds are told apart here: an unknown name gives
    // InvalidPropertyError, while a known field that is not a float gives InvalidCastError.
    EXPECT_THROW(lower->Apply(&attributes), InvalidPropertyError);
    auto notFloat = Setup({{"property", "Count"}});
    EXPECT_THROW(notFloat->Apply(&attributes), InvalidCastError);
    try {
        lower->CurrentLevel(&attributes);
    } catch (const InvalidPropertyError& e) {
        EXPECT_STREQ(e.what(), "Invalid property: holespeedlevel");
    }
}

TEST_F(ToolboxUpgradeSetup, WithoutABusNothingIsWritten) {
    // Removes the bus that SetUp registered. The fixture's own shared_ptr keeps the object alive,
    // so TearDown can still dispose the subscription.
    eng::AppContext::ResetForTests();
    auto setup = Setup({{"property", "HoleSpeedLevel"}});
    // The bus has to be looked up before the field is written; otherwise this failure would leave
    // an upgrade that nobody was told about.
    EXPECT_THROW(setup->Apply(&attributes), KeyNotFoundError);
    EXPECT_EQ(attributes.HoleSpeedLevel, 0.0f);
}

TEST(ToolboxUpgradeAssets, LoadFromResourcesAndReportAnUnusableDividend) {
    eng::AppContext::ResetForTests();
    // Both the root and the class registration come before the first load. Asset names resolve
    // beneath the root's resources folder with .json added, as the error text further down shows.
    eng::AppContext::Get().SetAssetsRoot("tests/toolbox/upgrades/data");
    RegisterUpgradesClasses(eng::AppContext::Get());

    auto* speed = eng::assets::Load<UpgradeSetup>("Upgrades/Speed");
    ASSERT_NE(speed, nullptr);
    EXPECT_EQ(speed->Property(), "HoleSpeedLevel");
    EXPECT_EQ(speed->UpgradeTextOnUI(), "Speed");
    EXPECT_EQ(speed->IncreasePerUpgrade(), 2);
    EXPECT_EQ(speed->IncreaseDividend(), 100);
    EXPECT_EQ(speed->Cost(), 25);
    EXPECT_EQ(speed->Problem(), "");

    {
        // The loader refuses it, naming the file and the field.
        eng::log::Capture capture;
        // TryLoad returns the failure as a value, so its text can be compared whole: the file
        // path, then the field, then the problem.
        auto loaded = eng::assets::TryLoad<UpgradeSetup>("Upgrades/ZeroDividend");
        ASSERT_FALSE(loaded);
        EXPECT_EQ(loaded.Error().Text(),
                  "tests/toolbox/upgrades/data/resources/Upgrades/ZeroDividend.json: increaseDividend: must be "
                  "positive, got 0");
    }

    auto* curve = eng::assets::Load<CurvedFloatVariableAsset>("HoleSpeedCurve");
    ASSERT_NE(curve, nullptr);
    EXPECT_EQ(curve->Variable.Min(), 2.0f);
    EXPECT_EQ(curve->Variable.Max(), 10.0f);
    // 6 lies halfway between 2 and 10, so the loaded curve gives 0.5 at rate 0.5.
    EXPECT_EQ(curve->Variable.Evaluate(0.5f), 6.0f);
    // Curve variables are found by field name, as the game's curves object offers them.
    EXPECT_EQ(eng::FindField<CurvedFloatVariable>(*curve, "Variable"), &curve->Variable);
    auto* count = eng::assets::Load<CurvedIntVariableAsset>("CountCurve");
    ASSERT_NE(count, nullptr);
    EXPECT_EQ(count->Variable.Evaluate(1.0f), 7);

    // Looks only at the last entry, so this holds just as long as UpgradedEvent is the last type
    // listed.
    EXPECT_NE(EventTypes::Resolve(EventTypes::All().back().fullName), nullptr);
    EXPECT_EQ(EventTypes::All().back().shortName, "UpgradedEvent");
    eng::AppContext::ResetForTests();
}

}  // namespace
}  // namespace toolbox
