// A scene from arbitrary bytes: parsed, built into a world with every game
// class known, then two frames run.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/assets/asset_files.h"
#include "engine/assets/scene_loader.h"
#include "engine/core/world.h"
#include "engine/input/screen.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Init();
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    auto json = eng::assets::ParseJson(text, "scenes/Fuzz.json");
    if (!json) return 0;
    eng::World world;
    world.GetModule<eng::Screen>().SetSize(720, 1280);
    eng::Scene* scene = world.Scenes().CreateScene("Fuzz");
    if (eng::assets::LoadSceneJson(world, *scene, json.Value(), "scenes/Fuzz.json")) {
        world.Frame(1.0f / 60.0f);
        world.Frame(1.0f / 60.0f);
    }
    return 0;
}
