/*
 * Picks the store for each call: one chosen through UseSaveStore wins, otherwise the save file's.
 */
#include "game/config/save_store.h"

#include "engine/core/app_context.h"
#include "engine/save/save_file.h"

namespace game {
namespace {

struct StoreChoice {
    eng::save::ISaveStore* store = nullptr;
};

}  // namespace

eng::save::ISaveStore& SaveStore() {
    eng::AppContext& app = eng::AppContext::Get();
    // A choice reset to nullptr still exists as an object, so its pointer is tested too.
    if (StoreChoice* choice = app.FindSingleton<StoreChoice>(); choice && choice->store) return *choice->store;
    return app.Singleton<eng::save::SaveFile>().Store();
}

void UseSaveStore(eng::save::ISaveStore* store) { eng::AppContext::Get().Singleton<StoreChoice>().store = store; }

}  // namespace game
