/*
 * Pins down how services are keyed: an entry is found under the exact type it was registered with,
 * not under a base or derived one. A key is taken once, even by an empty entry, and the typed and
 * run-time forms share the same keys. The registry lives in the application context, which the
 * fixture resets around each test so that no key carries over.
 */
#include "toolbox/config/service_locator.h"

#include <gtest/gtest.h>

#include "engine/core/app_context.h"

#include <functional>
#include <string>
#include <vector>

namespace toolbox {
namespace {

struct IThing {
    virtual ~IThing() = default;
};
struct Thing : IThing {};
struct SpecialThing : Thing {};
// Has no base in common with IThing, so a cast from it to IThing finds nothing.
struct Unrelated {
    virtual ~Unrelated() = default;
};

// Resetting before the test as well as after it also clears what tests outside this fixture may
// have registered.
class ServiceLocatorTest : public ::testing::Test {
protected:
    void SetUp() override { eng::AppContext::ResetForTests(); }
    void TearDown() override { eng::AppContext::ResetForTests(); }
};

// Turns a throw into its message, so that a test can compare texts. A call that does not throw
// gives "(no error)", which then shows up in the failed comparison.
template <class F>
std::string ErrorOf(F&& f) {
    try {
        f();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "(no error)";
}

TEST_F(ServiceLocatorTest, ServiceIsFoundOnlyUnderTheTypeItWasRegisteredUnder) {
    auto special = std::make_shared<SpecialThing>();
    ServiceLocator::AddService<Thing>(special);

    EXPECT_EQ(ServiceLocator::GetService<Thing>().get(), special.get());
    // The object really is a SpecialThing and an IThing, yet neither key finds it: lookup goes by
    // the registered key, not by what the object could be cast to.
    EXPECT_THROW(ServiceLocator::GetService<SpecialThing>(), KeyNotFoundError);
    EXPECT_THROW(ServiceLocator::GetService<IThing>(), KeyNotFoundError);
    EXPECT_EQ(ErrorOf([] { ServiceLocator::GetService<SpecialThing>(); }),
              "Service type not found: SpecialThing");
}

TEST_F(ServiceLocatorTest, InterfaceKeyYieldsTheObjectThroughThatInterface) {
    auto thing = std::make_shared<Thing>();
    ServiceLocator::AddService<IThing>(thing);
    // The expected pointer is cast first, because a base part need not have the same address as
    // the whole object.
    EXPECT_EQ(ServiceLocator::GetService<IThing>().get(), static_cast<IThing*>(thing.get()));
}

TEST_F(ServiceLocatorTest, DuplicateKeepsTheFirstEntry) {
    auto first = std::make_shared<Thing>();
    ServiceLocator::AddService<Thing>(first);
    EXPECT_EQ(ErrorOf([] { ServiceLocator::AddService<Thing>(std::make_shared<Thing>()); }),
              "Service already registered: Thing");
    EXPECT_EQ(ServiceLocator::GetService<Thing>().get(), first.get());
}

TEST_F(ServiceLocatorTest, NullOrForeignObjectIsKeptAndFoundAsNothing) {
    // A null entry still takes the key: lookup returns null instead of throwing, and a second
    // registration is refused.
    ServiceLocator::AddService<Thing>(nullptr);
    EXPECT_EQ(ServiceLocator::GetService<Thing>(), nullptr);
    EXPECT_EQ(ErrorOf([] { ServiceLocator::AddService<Thing>(std::make_shared<Thing>()); }),
              "Service already registered: Thing");

    // An object of another class under a key: registered, but not a Thing.
    ServiceLocator::AddService<IThing>(std::make_shared<Unrelated>());
    EXPECT_EQ(ServiceLocator::GetService<IThing>(), nullptr);
}

TEST_F(ServiceLocatorTest, RuntimeTypeFormSharesTheKeysOfTheTypedForm) {
    // Registered through a base pointer, keyed by the object's own class.
    std::shared_ptr<Thing> special = std::make_shared<SpecialThing>();
    // The pointer's static type is Thing, but the key comes from the object itself, so the entry
    // lands under SpecialThing.
    ServiceLocator::AddServiceByRuntimeType(special);
    EXPECT_EQ(ServiceLocator::GetService<SpecialThing>().get(), special.get());
    EXPECT_THROW(ServiceLocator::GetService<Thing>(), KeyNotFoundError);

    EXPECT_EQ(ErrorOf([] { ServiceLocator::AddService<SpecialThing>(std::make_shared<SpecialThing>()); }),
              "Service already registered: SpecialThing");

    ServiceLocator::AddService<Thing>(std::make_shared<Thing>());
    // The run-time form reports the full name with its namespaces, whereas the typed form above
    // reports the short one.
    EXPECT_EQ(ErrorOf([] { ServiceLocator::AddServiceByRuntimeType(std::make_shared<Thing>()); }),
              "Service already registered: toolbox::(anonymous namespace)::Thing");
    // A null pointer has no object to take a type from, so this form rejects it, while
    // AddService<Thing>(nullptr) is accepted.
    EXPECT_THROW(ServiceLocator::AddServiceByRuntimeType(std::shared_ptr<Thing>()), std::invalid_argument);
}

TEST_F(ServiceLocatorTest, RequireServiceFailsOnAnEmptyOrMissingEntry) {
    // Two failures are told apart: no entry gives KeyNotFoundError, while an entry that yields no
    // usable object is reported as registered empty.
    EXPECT_THROW(ServiceLocator::RequireService<Thing>(), KeyNotFoundError);

    auto thing = std::make_shared<Thing>();
    ServiceLocator::AddService<Thing>(thing);
    EXPECT_EQ(ServiceLocator::RequireService<Thing>().get(), thing.get());

    // Empty, and holding an object that is not the key's type, alike.
    ServiceLocator::AddService<SpecialThing>(nullptr);
    ServiceLocator::AddService<IThing>(std::make_shared<Unrelated>());
    EXPECT_THROW(ServiceLocator::RequireService<SpecialThing>(), std::runtime_error);
    EXPECT_EQ(ErrorOf([] { ServiceLocator::RequireService<SpecialThing>(); }),
              "The SpecialThing service is registered empty");
    EXPECT_EQ(ErrorOf([] { ServiceLocator::RequireService<IThing>(); }),
              "The IThing service is registered empty");
    // The optional argument replaces the type name in the message.
    EXPECT_EQ(ErrorOf([] { ServiceLocator::RequireService<IThing>("Thing source"); }),
              "The Thing source service is registered empty");
}

TEST_F(ServiceLocatorTest, RegistryKeepsTheServiceAlive) {
    std::weak_ptr<Thing> watch;
    {
        auto thing = std::make_shared<Thing>();
        watch = thing;
        ServiceLocator::AddService<Thing>(thing);
    }
    // The local pointer is gone by now, so only the registry's own shared reference can be keeping
    // the object alive.
    EXPECT_FALSE(watch.expired());
}

}  // namespace
}  // namespace toolbox
