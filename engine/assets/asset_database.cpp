#include "engine/assets/asset_database.h"

#include "engine/assets/asset_cache.h"
#include "engine/assets/asset_files.h"
#include "engine/assets/field_io.h"
#include "engine/core/app_context.h"

#include <fmt/format.h>

#include <filesystem>

namespace eng {

AssetCache& AssetCache::Get() { return AppContext::Get().Singleton<AssetCache>(); }

namespace assets {

namespace {

// Makes the registered class as a `want`, with messages about the file.
Result<std::shared_ptr<DataAsset>> Make(std::string_view className, const std::type_info& want,
                                        const std::string& file, const std::string& field) {
    std::string error;
    if (!fields_detail::CheckCreatable(className, want, error)) return AssetError{file, field, error};
    std::unique_ptr<DataAsset> made = AppContext::Get().Classes().Create<DataAsset>(className, &error);
    if (!made) return AssetError{file, field, error.empty() ? "cannot be made" : error};
    return std::shared_ptr<DataAsset>(std::move(made));
}

// Undoes the cache entries of a failed outermost load.
class LoadScope {
public:
    explicit LoadScope(AssetCache& cache) : cache_(cache) {
        if (cache_.loadDepth++ == 0) cache_.addedThisLoad.clear();
    }
    ~LoadScope() {
        if (--cache_.loadDepth == 0) {
            if (failed_) {
                for (const std::string& name : cache_.addedThisLoad) cache_.dataAssets.erase(name);
            }
            cache_.addedThisLoad.clear();
        }
    }
    void Fail() { failed_ = true; }

private:
    AssetCache& cache_;
    bool failed_ = false;
};

}  // namespace

Result<std::shared_ptr<DataAsset>> LoadDataAssetShared(std::string_view name, const std::type_info& want) {
    AssetCache& cache = AssetCache::Get();
    const ClassRegistry& classes = AppContext::Get().Classes();
    std::filesystem::path path = AssetPath(fmt::format("resources/{}.json", name));
    std::string shown = DisplayPath(path);

    if (auto it = cache.dataAssets.find(name); it != cache.dataAssets.end()) {
        const std::shared_ptr<DataAsset>& asset = it->second;
        if (!classes.IsA(asset->ClassName(), std::type_index(want))) {
            return AssetError{shown, "class",
                              fmt::format("class \"{}\" is not a {}", asset->ClassName(),
                                          fields_detail::RegisteredOrTypeName(want))};
        }
        return asset;
    }
    if (!IsSafeAssetName(name)) {
        return AssetError{DisplayPath(AssetPath("resources")), "",
                          fmt::format("\"{}\" is not a valid asset name", name)};
    }

    LoadScope scope(cache);
    auto file = ReadJsonFile(path);
    if (!file) {
        scope.Fail();
        return file.Error();
    }
    const nlohmann::json& data = file.Value();
    if (!data.is_object()) {
        scope.Fail();
        return AssetError{shown, "", fmt::format("expected an object, got {}", DescribeJson(data))};
    }
    auto cls = data.find("class");
    if (cls == data.end() || !cls->is_string()) {
        scope.Fail();
        return AssetError{shown, "class", "missing: a data asset names its class"};
    }
    auto made = Make(cls->get_ref<const std::string&>(), want, shown, "class");
    if (!made) {
        scope.Fail();
        return made.Error();
    }
    std::shared_ptr<DataAsset> asset = made.Value();
    AssetCacheAccess::Identify(*asset, std::filesystem::path(std::string(name)).filename().string(),
                               std::string(name), cls->get<std::string>());
    // In the cache before its fields load, so that assets referring back to it
    // find this instance.
    cache.dataAssets.emplace(std::string(name), asset);
    cache.addedThisLoad.emplace_back(name);

    LoadContext ctx(shown);
    if (!LoadObjectFields(*asset, data, ctx, {"class"})) {
        scope.Fail();
        return ctx.Error();
    }
    if (auto problem = asset->Validate()) {
        scope.Fail();
        return AssetError{shown, problem->field, problem->message};
    }
    return asset;
}

std::vector<std::shared_ptr<DataAsset>> LoadAllShared(std::string_view folder, const std::type_info& want) {
    std::vector<std::shared_ptr<DataAsset>> out;
    if (!folder.empty() && !IsSafeAssetName(folder)) {
        log::Error("{}: \"{}\" is not a valid folder name", DisplayPath(AssetPath("resources")), folder);
        return out;
    }
    std::string prefix = folder.empty() ? std::string() : std::string(folder) + "/";
    const ClassRegistry& classes = AppContext::Get().Classes();
    for (const std::string& file : ListJsonFiles(AssetPath("resources/" + prefix))) {
        auto loaded = LoadDataAssetShared(prefix + file, typeid(DataAsset));
        if (!loaded) {
            log::Error("{}", loaded.Error().Text());
            continue;
        }
        if (classes.IsA(loaded.Value()->ClassName(), std::type_index(want))) out.push_back(loaded.Value());
    }
    return out;
}

Result<std::shared_ptr<DataAsset>> CreateBlankShared(std::string_view className, const std::type_info& want,
                                                     std::string name) {
    auto made = Make(className, want, "(blank asset)", "");
    if (!made) return made;
    AssetCacheAccess::Identify(*made.Value(), std::move(name), "", std::string(className));
    return made;
}

std::vector<std::string> CachedAssetNames() {
    std::vector<std::string> names;
    for (const auto& [name, asset] : AssetCache::Get().dataAssets) names.push_back(name);
    return names;
}

}  // namespace assets
}  // namespace eng
