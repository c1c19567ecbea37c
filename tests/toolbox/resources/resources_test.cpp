/*
 * Checks the treasure's entries and events, the arithmetic on amounts, resource equality and the
 * lookup of setups, all without a scene. TreasureTest registers a bus and records each announced
 * resource with the amount it had at that moment, so tests can tell both what was announced and
 * when. The later tests use Resource and ResourceSetupRepository directly, and the repository test
 * sets up the asset root and classes itself. The application context is shared by the process, so
 * it is reset before and after use.
 */
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <climits>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/assets/asset_database.h"
#include "engine/core/app_context.h"
#include "engine/log/log.h"
#include "engine/ui/ui_module.h"
#include "toolbox/config/service_locator.h"
#include "toolbox/events/event_bus.h"
#include "toolbox/resources/player_storage_view.h"
#include "toolbox/resources/player_treasure.h"
#include "toolbox/resources/resource.h"
#include "toolbox/resources/resource_extensions.h"
#include "toolbox/resources/resource_setup.h"

namespace toolbox {
namespace {

class TreasureTest : public ::testing::Test {
  protected:
    void SetUp() override {
        eng::AppContext::ResetForTests();
        // The bus must be registered before a test first adds to the treasure, because the
        // announcements reach the subscription below through it.
        ServiceLocator::AddService<EventBus>(bus);
        subs.Add(bus->AsObservable<ResourceAddedToTreasureEvent>().Subscribe(
            [this](const ResourceAddedToTreasureEvent& e) {
                EXPECT_EQ(e.Sender(), &treasure);
                added.push_back(e.AddedResource);
                // Read during the event, because the resource is shared and its amount may have
                // changed by the time a test looks.
                amountAtEvent.push_back(e.AddedResource->Current());
            }));
    }
    void TearDown() override {
        // The callback captures the fixture, so it is cut off before the rest is torn down.
        subs.Dispose();
        eng::AppContext::ResetForTests();
    }

    std::shared_ptr<EventBus> bus = std::make_shared<EventBus>();
    PlayerTreasure treasure;
    eng::CompositeDisposable subs;
    std::vector<std::shared_ptr<ICountableResource>> added;
    std::vector<int> amountAtEvent;
};

TEST_F(TreasureTest, GetOrCreateMakesOneEntryPerValue) {
    auto gold = Id::From("Gold");
    // A separate identifier with the same text: entries are matched by value, so it must lead to
    // the entry made for gold.
    auto sameValue = Id::From("Gold");
    int made = 0;
    auto factory = [&] {
        ++made;
        return Resource::Create(gold, 7);
    };
    // Only this call runs the factory. The next two find the entry, with or without a factory, and
    // get the same resource holding 7.
    auto first = treasure.GetOrCreate(gold, factory);
    auto second = treasure.GetOrCreate(sameValue, factory);
    auto third = treasure.GetOrCreate(sameValue);
    EXPECT_EQ(made, 1);
    EXPECT_EQ(first, second);
    EXPECT_EQ(first, third);
    ASSERT_EQ(added.size(), 1u);
    EXPECT_EQ(added[0], first);
    EXPECT_EQ(first->Current(), 7);

    EXPECT_THROW(treasure.GetOrCreate(nullptr), std::invalid_argument);
    // A factory that returns null is refused in the same way as a null identifier, and the entry
    // must not be left half made.
    EXPECT_THROW(treasure.GetOrCreate(Id::From("Void"), [] { return std::shared_ptr<ICountableResource>(); }),
                 std::invalid_argument);
    EXPECT_EQ(added.size(), 1u) << "a failed creation adds and announces nothing";
}

TEST_F(TreasureTest, AddAnnouncesTheEntryBeforeTheAmount) {
    std::vector<int> heard;
    subs.Add(bus->AsObservable<ResourceAddedToTreasureEvent>().Subscribe(
        [&](const ResourceAddedToTreasureEvent& e) {
            // Subscribing delivers the current amount at once. The listener therefore hears 0 from
            // the new entry and then 5, which it would miss as a change if the amount were set
            // before the announcement.
            subs.Add(e.AddedResource->ObserveAmount().Subscribe([&](const int& v) { heard.push_back(v); }));
        }));
    treasure.Add(Id::From("Gold"), 5);
    EXPECT_EQ(amountAtEvent, std::vector<int>{0});
    EXPECT_EQ(heard, (std::vector<int>{0, 5}));
}

TEST_F(TreasureTest, AmountArithmetic) {
    enum Op { TreasureAdd, TreasureRemove, ExtensionAdd, ExtensionRemove };
    struct Case {
        int start;
        Op op;
        int amount;
        int result;
    };
    // The treasure floors a removal at zero while the extension does not: 3 - 10 gives 0 through
    // the first and -7 through the second. Nothing else is limited, and sums wrap around: INT_MAX
    // + 2 becomes INT_MIN + 1, and INT_MIN - 1 becomes INT_MAX. Removing a negative amount adds,
    // so -5 - (-10) gives 5.
    const Case cases[] = {
        {3, TreasureRemove, 10, 0},
        {3, ExtensionRemove, 10, -7},
        {3, TreasureAdd, 4, 7},
        {3, ExtensionAdd, -4, -1},
        {INT_MAX, TreasureAdd, 1, INT_MIN},
        {INT_MAX, ExtensionAdd, 2, INT_MIN + 1},
        {INT_MIN, ExtensionRemove, 1, INT_MAX},
        {5, TreasureRemove, INT_MIN, 0},  // wraps to a negative result, floored
        {-5, TreasureRemove, -10, 5},
        {-5, TreasureRemove, 0, 0},  // floors an amount made negative elsewhere
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(n);
        // Each case gets an identifier of its own, so no amount carries over. The trace above
        // takes n before it is raised, so its number matches both the row and the identifier.
        auto id = Id::From(fmt::format("R{}", n++));
        auto resource = treasure.GetOrCreate(id);
        // Set() takes negative amounts as they are, which is how a case can start below zero.
        resource->Set(c.start);
        switch (c.op) {
            case TreasureAdd:
                treasure.Add(id, c.amount);
                break;
            case TreasureRemove:
                treasure.Remove(id, c.amount);
                break;
            case ExtensionAdd:
                ResourceExtensions::Add(*resource, c.amount);
                break;
            case ExtensionRemove:
                ResourceExtensions::Remove(*resource, c.amount);
                break;
        }
        EXPECT_EQ(resource->Current(), c.result);
    }
}

// Holds a float with no limits of its own, so any clamping seen in the test would have to come
// from the extensions.
class FloatNumber : public IFloatReactiveNumber {
  public:
    void Set(float v) override { value = v; }
    float Current() const override { return value; }
    eng::rx::Observable<float> ObserveAmount() const override { return eng::rx::Return(value); }
    float value = 0.0f;
};

TEST_F(TreasureTest, FloatExtensionsAreNotClamped) {
    FloatNumber number;
    number.value = 0.25f;
    ResourceExtensions::Remove(number, 1.0f);
    // 0.25 - 1 and then -0.75 + 0.5 are exact in binary floating point, so plain equality is
    // enough.
    EXPECT_EQ(number.value, -0.75f);
    ResourceExtensions::Add(number, 0.5f);
    EXPECT_EQ(number.value, -0.25f);
}

TEST_F(TreasureTest, ForeachItemWalksTheEntriesPresentAtTheCall) {
    for (const char* name : {"A", "B", "C"}) treasure.GetOrCreate(Id::From(name));
    std::vector<std::string> seen;
    treasure.ForeachItem([&](ICountableResource& r) {
        seen.push_back(r.Id()->Value());
        // The three entries added during the walk are announced, which brings the count to six,
        // but they are not visited until the next walk.
        treasure.GetOrCreate(Id::From(fmt::format("{}+", r.Id()->Value())));  // grows the treasure mid-walk
    });
    EXPECT_EQ(seen, (std::vector<std::string>{"A", "B", "C"}));
    EXPECT_EQ(added.size(), 6u);

    seen.clear();
    EXPECT_THROW(treasure.ForeachItem([&](ICountableResource& r) {
        seen.push_back(r.Id()->Value());
        // The exception leaves ForeachItem at the second entry, so "C" is not reached. The full
        // walk afterwards shows that an aborted one leaves the treasure usable and its order of
        // insertion intact.
        if (seen.size() == 2) throw std::runtime_error("stop");
    }),
                 std::runtime_error);
    EXPECT_EQ(seen, (std::vector<std::string>{"A", "B"}));
    seen.clear();
    treasure.ForeachItem([&](ICountableResource& r) { seen.push_back(r.Id()->Value()); });
    EXPECT_EQ(seen, (std::vector<std::string>{"A", "B", "C", "A+", "B+", "C+"}));
}

// Adds nothing to Resource except a different class, which alone must make two resources of the
// same kind unequal.
class OtherResource : public Resource {
  public:
    using Resource::Resource;
};

TEST(ResourceTest, EqualityByClassAndKind) {
    auto gold = Id::From("Gold");
    Resource a(gold);
    Resource sameValue(Id::From("Gold"));
    Resource other(Id::From("Gems"));
    Resource none(nullptr);
    Resource alsoNone(nullptr);
    OtherResource derived(gold);
    // The comparisons run while the table is being built; the loop below only checks their results
    // and names the row that failed.
    struct Case {
        const char* name;
        bool equal;
        bool actual;
    };
    const std::string text = "Gold";
    const Case cases[] = {
        {"itself", true, a.Equals(&a)},
        {"same value", true, a.Equals(&sameValue)},
        {"as an interface", true, a.Equals(static_cast<const ICountableResource*>(&sameValue))},
        {"other value", false, a.Equals(&other)},
        {"both without kind", true, none.Equals(&alsoNone)},
        {"one without kind", false, a.Equals(&none)},
        {"without kind vs kind", false, none.Equals(&a)},
        {"another class", false, a.Equals(&derived)},
        {"the other way", false, derived.Equals(&a)},
        {"nothing", false, a.Equals(static_cast<const Resource*>(nullptr))},
        {"an identifier", false, a.Equals(gold.get())},
        {"a string", false, a.Equals(&text)},
    };
    for (const Case& c : cases) EXPECT_EQ(c.actual, c.equal) << c.name;
    // Equal resources must have equal hashes, even when their identifiers are separate objects.
    EXPECT_EQ(a.GetHashCode(), sameValue.GetHashCode());
    EXPECT_EQ(none.GetHashCode(), 0u);

    auto created = Resource::Create(gold, 4);
    EXPECT_EQ(created->Current(), 4);
    // The resource hands back the very identifier it was made with, not a copy.
    EXPECT_EQ(created->Id(), gold.get());
}

TEST(ResourceSetupRepositoryTest, FindsSetupsByValue) {
    eng::AppContext::ResetForTests();
    eng::AppContext::Get().SetAssetsRoot("tests/toolbox/resources/data");
    RegisterIdentifiersClasses(eng::AppContext::Get());
    eng::ui::RegisterUiClasses(eng::AppContext::Get());
    RegisterResourcesClasses(eng::AppContext::Get());
    // Opened before the repository is constructed, because the setups are loaded, and a bad one
    // reported, in its constructor. The asset root and the classes must be in place by then too.
    eng::log::Capture capture;
    ResourceSetupRepository repository;
    EXPECT_TRUE(capture.Contains(eng::log::Level::Error, "ResourceSetups/E_NoId.json: id: missing"))
        << "a setup without a kind is refused by name";

    auto* gold = eng::assets::Load<Id>("Kinds/Gold");
    // A second asset with the same value as Gold, used to show that the lookup ignores which asset
    // an identifier came from.
    auto* goldAgain = eng::assets::Load<Id>("Kinds/GoldAgain");
    ASSERT_TRUE(gold && goldAgain);
    ASSERT_NE(repository.GetById(gold), nullptr);
    EXPECT_EQ(repository.GetById(gold)->UIName(), "Gold");
    EXPECT_EQ(repository.GetById(goldAgain), repository.GetById(gold)) << "the first setup of that value";
    // A setup without an icon is still found, whereas Iron, which has no setup, and a null
    // identifier both give null.
    EXPECT_EQ(repository.GetById(eng::assets::Load<Id>("Kinds/Stone"))->Icon(), nullptr);
    EXPECT_EQ(repository.GetById(eng::assets::Load<Id>("Kinds/Iron")), nullptr);
    EXPECT_EQ(repository.GetById(nullptr), nullptr);
    // An identifier made in code and never loaded from an asset finds its setup just the same.
    auto plain = Id::From("Wood");
    EXPECT_EQ(repository.GetById(plain.get())->UIName(), "Wood");
    eng::AppContext::ResetForTests();
}

}  // namespace
}  // namespace toolbox
