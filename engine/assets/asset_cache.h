#pragma once
// The run's loaded assets, kept as a singleton of the application context.

#include "engine/assets/data_asset.h"
#include "engine/assets/template.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace eng {

struct AssetCache {
    std::map<std::string, std::shared_ptr<DataAsset>, std::less<>> dataAssets;  // by resources path
    std::map<std::string, std::shared_ptr<Template>, std::less<>> templates;    // by templates path
    // While a data asset loads, the names it added; a failed load takes them
    // all out again so nothing half-loaded stays shared.
    int loadDepth = 0;
    std::vector<std::string> addedThisLoad;

    static AssetCache& Get();
};

struct AssetCacheAccess {
    static void Identify(DataAsset& asset, std::string name, std::string path, std::string className) {
        asset.name_ = std::move(name);
        asset.path_ = std::move(path);
        asset.className_ = std::move(className);
    }
};

}  // namespace eng
