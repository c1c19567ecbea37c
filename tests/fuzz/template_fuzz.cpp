// A template file from arbitrary bytes: read as the game reads one, cloned
// into a world with every game class known, then two frames run.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/assets/asset_cache.h"
#include "engine/assets/template.h"
#include "engine/core/math.h"
#include "engine/core/world.h"
#include "engine/input/screen.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Init();
    fuzz::WriteInput("templates/Fuzz.json", std::string_view(reinterpret_cast<const char*>(data), size));
    eng::AssetCache::Get().templates.erase("Fuzz");
    auto tmpl = eng::assets::LoadTemplateShared("Fuzz");
    if (!tmpl) return 0;
    eng::World world;
    world.GetModule<eng::Screen>().SetSize(720, 1280);
    world.Scenes().CreateScene("Fuzz");
    if (eng::assets::TryInstantiate(world, *tmpl.Value(), {0.0f, 0.0f, 0.0f}, eng::kIdentityRotation)) {
        world.Frame(1.0f / 60.0f);
        world.Frame(1.0f / 60.0f);
    }
    eng::AssetCache::Get().templates.erase("Fuzz");
    return 0;
}
