#pragma once
// Which part of a level's play is running, apart from the coarse game state.

#include <array>
#include <cstdint>

#include "engine/text/enum_name.h"

namespace game {

enum class Phase : std::int32_t {
    None = 0,
    Collect = 1,
    CollectEnded = 2,
    Drawing = 3,
    Attack = 4,
    AttackEnded = 5,
};

constexpr std::array<eng::text::EnumEntry<Phase>, 6> EnumEntries(Phase) {
    return {{{Phase::None, "None"},
             {Phase::Collect, "Collect"},
             {Phase::CollectEnded, "CollectEnded"},
             {Phase::Drawing, "Drawing"},
             {Phase::Attack, "Attack"},
             {Phase::AttackEnded, "AttackEnded"}}};
}

}  // namespace game
