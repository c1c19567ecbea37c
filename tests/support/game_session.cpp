/*
 * Puts the process-wide state a game test needs in place, builds worlds on it and undoes it at the
 * end. The context is reset first, because the classes and the save store set up next live in it.
 */
#include "tests/support/game_session.h"

#include "engine/assets/scene_loader.h"
#include "engine/core/app_context.h"
#include "engine/input/screen.h"
#include "engine/random/random.h"
#include "engine/save/save_file.h"
#include "game/app/game_classes.h"
#include "game/config/save_store.h"
#include "toolbox/config/service_locator.h"

namespace game::test {

bool SetUpGameWorld(eng::World& world) {
    world.SetRethrowExceptions(true);
    if (!eng::assets::SetUpScenes(world)) return false;
    toolbox::ServiceLocator::AttachStartupHooks(world);
    return true;
}

GameSession::GameSession(std::uint64_t seed, std::string_view tempPrefix) : dir_(tempPrefix) {
    eng::AppContext::ResetForTests();
    eng::SharedRandom().SetSeed(seed);
    eng::save::SetSavePath(SavePath());
    RegisterGameClasses(eng::AppContext::Get());
    // Store() fetches the SaveFile singleton, so the save path is set before this.
    UseSaveStore(&Store());
}

GameSession::~GameSession() {
    // The store is reached through the context, so the game lets go of it before the reset.
    UseSaveStore(nullptr);
    eng::AppContext::ResetForTests();
    eng::save::SetSavePath({});
}

std::unique_ptr<eng::World> GameSession::MakeWorld() {
    auto world = std::make_unique<eng::World>();
    world->GetModule<eng::Screen>().SetSize(720, 1280);
    if (!SetUpGameWorld(*world)) return nullptr;
    return world;
}

eng::save::ISaveStore& GameSession::Store() { return eng::AppContext::Get().Singleton<eng::save::SaveFile>().Store(); }

}  // namespace game::test
