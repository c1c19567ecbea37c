#pragma once
// The run's loaded assets, kept as a singleton of the application context.

#include "engine/assets/data_asset.h"
#include "engine/assets/template.h"

#include <nlohmann/json.hpp>

#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace eng {

namespace assets {
class LoadContext;
}

struct AssetCache {
    std::map<std::string, std::shared_ptr<DataAsset>, std::less<>> dataAssets;  // by resources path
    std::map<std::string, std::shared_ptr<Template>, std::less<>> templates;    // by templates path

    // One load of a data asset takes in every asset it names, and those they
    // name, through this queue instead of by recursion: each is made and
    // cached when first named, and its fields load in turn. A failed load
    // takes them all out again, so nothing half-loaded stays shared.
    struct Pending {
        std::shared_ptr<DataAsset> asset;
        nlohmann::json data;
        std::string file;          // as shown in messages
        int referrer = -1;         // the queue entry that named it, -1 for the first
        std::string referrerField; // the field of the referrer that named it
    };
    bool loading = false;
    std::deque<Pending> queue;
    int fieldsOf = -1;  // the entry whose fields load, or which is checked, now
    const assets::LoadContext* fieldsContext = nullptr;
    std::vector<std::string> addedThisLoad;

    AssetCache() = default;
    AssetCache(const AssetCache&) = delete;
    AssetCache& operator=(const AssetCache&) = delete;
    // Assets that name each other through shared pointers let go of each
    // other first, or the cycle would outlive the cache.
    ~AssetCache();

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
