// A data asset file from arbitrary bytes, loaded as any data asset; it may
// name the shipped ones, and itself.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <typeinfo>

#include "engine/assets/asset_cache.h"
#include "engine/assets/asset_database.h"
#include "engine/assets/field_io.h"
#include "engine/assets/fields.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Init();
    fuzz::WriteInput("resources/Fuzz.json", std::string_view(reinterpret_cast<const char*>(data), size));
    auto loaded = eng::assets::LoadDataAssetShared("Fuzz", typeid(eng::DataAsset));
    if (loaded) {
        // The next input is a new file under the same name.
        eng::FieldVisitor fields;
        loaded.Value()->Describe(fields);
        eng::assets::ClearAssetReferences(fields);
        eng::AssetCache::Get().dataAssets.erase("Fuzz");
    }
    return 0;
}
