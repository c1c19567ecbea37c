#include "engine/assets/asset_database.h"

#include "engine/assets/asset_cache.h"
#include "engine/assets/asset_files.h"
#include "engine/assets/field_io.h"
#include "engine/core/app_context.h"

#include <fmt/format.h>

#include <filesystem>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace eng {

AssetCache& AssetCache::Get() { return AppContext::Get().Singleton<AssetCache>(); }

// Only the assets nothing outside the cache can reach let go of each other:
// one still held elsewhere (a process-wide repository, a test's pointer)
// keeps its references, and so does everything it reaches. An asset is held
// elsewhere when it has more owners than the cache's map and the cached
// assets' shared fields account for.
AssetCache::~AssetCache() {
    std::unordered_map<const DataAsset*, long> owners;  // known owners inside the cache
    for (auto& [name, asset] : dataAssets) owners[asset.get()] += 1;
    for (const Pending& p : queue)
        if (p.asset) owners[p.asset.get()] += 1;
    auto references = [](DataAsset& asset, const auto& fn) {
        FieldVisitor v;
        asset.Describe(v);
        assets::ForEachAssetReference(v, [&](void* m, const DataAssetFieldType& type) {
            if (DataAsset* target = type.Get(m)) fn(target, type.Shares());
        });
    };
    for (auto& [name, asset] : dataAssets)
        references(*asset, [&](DataAsset* target, bool shares) {
            if (shares) owners[target] += 1;
        });
    std::unordered_set<const DataAsset*> reached;
    std::vector<DataAsset*> walk;
    for (auto& [name, asset] : dataAssets)
        if (asset.use_count() > owners[asset.get()] && reached.insert(asset.get()).second) walk.push_back(asset.get());
    while (!walk.empty()) {
        DataAsset* asset = walk.back();
        walk.pop_back();
        references(*asset, [&](DataAsset* target, bool) {
            if (reached.insert(target).second) walk.push_back(target);
        });
    }
    for (auto& [name, asset] : dataAssets) {
        if (reached.count(asset.get())) continue;
        FieldVisitor v;
        asset->Describe(v);
        assets::ClearAssetReferences(v);
    }
}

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

// The outermost load: unless it succeeds, whatever ends it (an error or an
// exception), every asset it cached is taken out again and lets go of the
// others.
class LoadScope {
public:
    explicit LoadScope(AssetCache& cache) : cache_(cache) {
        cache_.loading = true;
        cache_.queue.clear();
        cache_.addedThisLoad.clear();
    }
    ~LoadScope() {
        if (!succeeded_) {
            for (const AssetCache::Pending& p : cache_.queue) {
                FieldVisitor v;
                p.asset->Describe(v);
                ClearAssetReferences(v);
            }
            for (const std::string& name : cache_.addedThisLoad) cache_.dataAssets.erase(name);
        }
        cache_.queue.clear();
        cache_.addedThisLoad.clear();
        cache_.fieldsOf = -1;
        cache_.fieldsContext = nullptr;
        cache_.loading = false;
    }
    void Succeed() { succeeded_ = true; }

private:
    AssetCache& cache_;
    bool succeeded_ = false;
};

// Reads the file and makes the instance, cached before its fields load so
// that assets naming it back find this one; its fields wait in the queue.
Result<std::shared_ptr<DataAsset>> Enqueue(AssetCache& cache, std::string_view name, const std::type_info& want) {
    const std::filesystem::path path = AssetPath(fmt::format("resources/{}.json", name));
    const std::string shown = DisplayPath(path);
    auto file = ReadJsonFile(path);
    if (!file) return file.Error();
    nlohmann::json& data = file.Value();
    if (!data.is_object()) return AssetError{shown, "", fmt::format("expected an object, got {}", DescribeJson(data))};
    auto cls = data.find("class");
    if (cls == data.end() || !cls->is_string()) return AssetError{shown, "class", "missing: a data asset names its class"};
    const std::string className = cls->get<std::string>();
    auto made = Make(className, want, shown, "class");
    if (!made) return made.Error();
    std::shared_ptr<DataAsset> asset = made.Value();
    AssetCacheAccess::Identify(*asset, std::filesystem::path(std::string(name)).filename().string(), std::string(name),
                               className);
    cache.dataAssets.emplace(std::string(name), asset);
    cache.addedThisLoad.emplace_back(name);
    cache.queue.push_back({asset, std::move(data), shown, cache.fieldsOf,
                           cache.fieldsContext ? cache.fieldsContext->Path() : std::string()});
    return asset;
}

// The error of queue entry `index`, told through the assets that named it,
// outermost first; a long chain shows its ends.
AssetError ThroughReferrers(const AssetCache& cache, int index, AssetError error) {
    constexpr std::size_t kShownNear = 6, kShownFar = 3;
    std::vector<int> chain;  // nearest referrer first
    for (int at = index; cache.queue[static_cast<std::size_t>(at)].referrer >= 0;
         at = cache.queue[static_cast<std::size_t>(at)].referrer)
        chain.push_back(at);
    for (std::size_t n = 0; n < chain.size(); ++n) {
        if (n == kShownNear && chain.size() > kShownNear + kShownFar) {
            const std::size_t skipped = chain.size() - kShownNear - kShownFar;
            error = AssetError{"", "", fmt::format("(through {} more data assets) {}", skipped, error.Text())};
            n = chain.size() - kShownFar;
        }
        const AssetCache::Pending& named = cache.queue[static_cast<std::size_t>(chain[n])];
        const AssetCache::Pending& referrer = cache.queue[static_cast<std::size_t>(named.referrer)];
        std::string inner = error.file.empty() ? error.message : error.Text();
        error = AssetError{referrer.file, named.referrerField, std::move(inner)};
    }
    return error;
}

}  // namespace

Result<std::shared_ptr<DataAsset>> LoadDataAssetShared(std::string_view name, const std::type_info& want) {
    AssetCache& cache = AssetCache::Get();
    const ClassRegistry& classes = AppContext::Get().Classes();
    if (auto it = cache.dataAssets.find(name); it != cache.dataAssets.end()) {
        const std::shared_ptr<DataAsset>& asset = it->second;
        if (!classes.IsA(asset->ClassName(), std::type_index(want))) {
            return AssetError{DisplayPath(AssetPath(fmt::format("resources/{}.json", name))), "class",
                              fmt::format("class \"{}\" is not a {}", asset->ClassName(),
                                          fields_detail::RegisteredOrTypeName(want))};
        }
        return asset;
    }
    if (!IsSafeAssetName(name)) {
        return AssetError{DisplayPath(AssetPath("resources")), "",
                          fmt::format("\"{}\" is not a valid asset name", name)};
    }
    // Named by an asset of the load under way: made now, its fields load in turn.
    if (cache.loading) return Enqueue(cache, name, want);

    LoadScope scope(cache);
    try {
        auto first = Enqueue(cache, name, want);
        if (!first) return first.Error();
        std::size_t validated = 0;
        for (std::size_t next = 0; next < cache.queue.size();) {
            for (; next < cache.queue.size(); ++next) {
                AssetCache::Pending& p = cache.queue[next];  // a deque: stays put while more are queued
                LoadContext ctx(p.file);
                cache.fieldsOf = static_cast<int>(next);
                cache.fieldsContext = &ctx;
                const bool loaded = LoadObjectFields(*p.asset, p.data, ctx, {"class"});
                cache.fieldsContext = nullptr;
                if (!loaded) return ThroughReferrers(cache, static_cast<int>(next), ctx.Error());
            }
            cache.fieldsOf = -1;
            // Once everything named has its fields, the innermost first, as nested loads finish.
            const std::size_t count = cache.queue.size();
            for (std::size_t i = count; i-- > validated;) {
                const AssetCache::Pending& p = cache.queue[i];
                cache.fieldsOf = static_cast<int>(i);  // for the message, should the check throw
                if (auto problem = p.asset->Validate())
                    return ThroughReferrers(cache, static_cast<int>(i), AssetError{p.file, problem->field, problem->message});
            }
            cache.fieldsOf = -1;
            validated = count;
        }
        scope.Succeed();
        return first;
    } catch (const std::exception& e) {
        const int at = cache.fieldsOf >= 0 ? cache.fieldsOf : 0;
        const std::string field = cache.fieldsContext ? cache.fieldsContext->Path() : std::string();
        const std::string file = cache.queue.empty() ? DisplayPath(AssetPath(fmt::format("resources/{}.json", name)))
                                                     : cache.queue[static_cast<std::size_t>(at)].file;
        AssetError error{file, field, fmt::format("cannot be loaded: {}", e.what())};
        return cache.queue.empty() ? error : ThroughReferrers(cache, at, std::move(error));
    }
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
