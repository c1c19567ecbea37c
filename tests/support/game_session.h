#pragma once
// The game set up as its executable does, for the tests that play it
// through headless: a fresh application context with the game's classes,
// the shared random seeded, the save file in a fresh temp folder as the
// game's store, and task failures nobody observed collected. Destroyed, it
// leaves the process as it found it.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/world.h"
#include "engine/save/save_store.h"
#include "tests/support/temp_dir.h"
#include "tests/support/unobserved_failures.h"

namespace game::test {

// Makes `world` one over the game's scenes with the game's start-up hooks,
// rethrowing what escapes a hook so that the test sees it; false when the
// scenes do not set up.
bool SetUpGameWorld(eng::World& world);

class GameSession {
public:
    GameSession(std::uint64_t seed, std::string_view tempPrefix);
    // Worlds made by MakeWorld must be gone by then.
    ~GameSession();
    GameSession(const GameSession&) = delete;
    GameSession& operator=(const GameSession&) = delete;

    // A game world on a portrait phone's 720 x 1280 screen, not booted;
    // null when the scenes do not set up. Made on demand, so that a test can
    // write to the save first.
    std::unique_ptr<eng::World> MakeWorld();

    // The save file's store, the one the game uses.
    eng::save::ISaveStore& Store();
    std::filesystem::path SavePath() const { return dir_ / "save.db"; }
    const std::vector<std::string>& Failures() const { return failures_.Messages(); }

private:
    eng::test::TempDir dir_;
    eng::test::UnobservedFailures failures_;
};

}  // namespace game::test
