/*
 * Checks the readable names made from C++ types: the short form drops namespaces, inside template
 * arguments too, and the full form keeps them. Repeated calls give back the same string object.
 */
#include "engine/text/type_name.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace game {
struct PlayerMoney {};
template <typename T>
struct Box {};
struct Base {
    virtual ~Base() = default;
};
struct Derived : Base {};
}  // namespace game

namespace {
struct Local {};
}  // namespace

TEST(TypeName, ShortAndFullNames) {
    EXPECT_EQ(eng::text::TypeName<game::PlayerMoney>(), "PlayerMoney");
    EXPECT_EQ(eng::text::FullTypeName<game::PlayerMoney>(), "game::PlayerMoney");
    EXPECT_EQ(eng::text::TypeName<game::Box<game::PlayerMoney>>(), "Box<PlayerMoney>");
    EXPECT_EQ(eng::text::FullTypeName<game::Box<game::PlayerMoney>>(), "game::Box<game::PlayerMoney>");
    EXPECT_EQ(eng::text::TypeName<Local>(), "Local");
    EXPECT_EQ(eng::text::TypeName<int>(), "int");
    EXPECT_EQ(eng::text::TypeName<unsigned long>(), "unsigned long");
    // The 17 characters stop before map's further template arguments, whose text depends on the
    // standard library.
    EXPECT_EQ((eng::text::TypeName<std::map<int, game::Box<int>>>().substr(0, 17)), "map<int, Box<int>");
    EXPECT_EQ(&eng::text::TypeName<game::PlayerMoney>(), &eng::text::TypeName<game::PlayerMoney>())
        << "cached";

    const game::Derived derived;
    const game::Base& base = derived;
    // Base has a virtual destructor, so typeid sees the object's real type through the reference.
    EXPECT_EQ(eng::text::FullTypeName(typeid(base)), "game::Derived");
}
