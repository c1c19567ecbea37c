/*
 * Names the phases the game moves through, each with a fixed 32-bit number, and pairs each with
 * its text for lookup by name.
 */
#pragma once
// The application's coarse state. Any state may follow any other.

#include <array>
#include <cstdint>

#include "engine/text/enum_name.h"

namespace toolbox {

enum class GameState : std::int32_t {
    Initializing = 0,
    MainMenu = 1,
    LoadingLevel = 2,
    LevelLoadingComplete = 3,
    InGame = 4,
    Success = 5,
    Fail = 6,
};

// The argument only selects this overload by its type. A new state needs its own row and a larger
// array size.
constexpr std::array<eng::text::EnumEntry<GameState>, 7> EnumEntries(GameState) {
    return {{{GameState::Initializing, "Initializing"},
             {GameState::MainMenu, "MainMenu"},
             {GameState::LoadingLevel, "LoadingLevel"},
             {GameState::LevelLoadingComplete, "LevelLoadingComplete"},
             {GameState::InGame, "InGame"},
             {GameState::Success, "Success"},
             {GameState::Fail, "Fail"}}};
}

}  // namespace toolbox
