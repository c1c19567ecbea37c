#pragma once
// Loading data assets by name from assets/resources/. The class is named in
// the file ("class": "AppConfig") and made through the class registry, so a
// derived class loads where its base is asked for. Each asset is loaded once
// per run and shared (the cache lives in the application context and goes
// with its test reset).

#include "engine/assets/asset_error.h"
#include "engine/assets/data_asset.h"
#include "engine/log/log.h"

#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

namespace eng::assets {

// `name` is the path under resources/ without ".json" ("AppConfig",
// "Upgrades/Speed"). The error names the file and the field.
Result<std::shared_ptr<DataAsset>> LoadDataAssetShared(std::string_view name, const std::type_info& want);

// Every asset under resources/<folder>/ (subfolders too) whose class is a
// `want`, ordered by path. Files of other classes are left out; a file that
// fails to load is logged at error level and left out.
std::vector<std::shared_ptr<DataAsset>> LoadAllShared(std::string_view folder, const std::type_info& want);

// A new, unshared instance of a registered class (not in the cache).
Result<std::shared_ptr<DataAsset>> CreateBlankShared(std::string_view className, const std::type_info& want,
                                                     std::string name);

// Names the asset cache holds, in order (for tools and tests).
std::vector<std::string> CachedAssetNames();

template <class T>
Result<std::shared_ptr<T>> TryLoadShared(std::string_view name) {
    auto loaded = LoadDataAssetShared(name, typeid(T));
    if (!loaded) return loaded.Error();
    return std::dynamic_pointer_cast<T>(loaded.Value());
}

template <class T>
Result<T*> TryLoad(std::string_view name) {
    auto loaded = LoadDataAssetShared(name, typeid(T));
    if (!loaded) return loaded.Error();
    return dynamic_cast<T*>(loaded.Value().get());
}

// Null, with the error logged, when the asset does not load.
template <class T>
T* Load(std::string_view name) {
    auto loaded = TryLoad<T>(name);
    if (!loaded) {
        log::Error("{}", loaded.Error().Text());
        return nullptr;
    }
    return loaded.Value();
}

template <class T>
std::vector<T*> LoadAll(std::string_view folder) {
    std::vector<T*> out;
    for (const auto& asset : LoadAllShared(folder, typeid(T))) out.push_back(dynamic_cast<T*>(asset.get()));
    return out;
}

// A blank instance of T itself, named `name`.
template <class T>
std::shared_ptr<T> CreateBlank(std::string name = {}) {
    auto asset = std::make_shared<T>();
    asset->SetName(std::move(name));
    return asset;
}

}  // namespace eng::assets
