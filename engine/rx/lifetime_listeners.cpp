#include "engine/rx/lifetime_listeners.h"

#include <algorithm>
#include <unordered_map>
#include <vector>

namespace eng::rx {

namespace {

struct Hub {
    std::vector<std::shared_ptr<LifetimeListener>> listeners;
    std::size_t pruneAt = 16;
};

// Keyed by the lifetime's address: the entry leaves the map when the lifetime
// ends or is cleared, which a lifetime always does before it is destroyed.
// Never freed, so lifetimes ending during static destruction still find it.
std::unordered_map<const Lifetime*, std::shared_ptr<Hub>>& Hubs() {
    static auto* hubs = new std::unordered_map<const Lifetime*, std::shared_ptr<Hub>>();
    return *hubs;
}

}  // namespace

void ListenToLifetime(Lifetime& lifetime, std::shared_ptr<LifetimeListener> listener) {
    if (!listener || listener->Expired()) return;
    if (lifetime.IsDisposed()) {
        listener->OnLifetimeEnded();
        return;
    }
    auto& hubs = Hubs();
    auto found = hubs.find(&lifetime);
    std::shared_ptr<Hub> hub;
    if (found != hubs.end()) {
        hub = found->second;
    } else {
        hub = ::eng::detail::MakePooledShared<Hub>();
        hubs.emplace(&lifetime, hub);
        const Lifetime* key = &lifetime;
        std::weak_ptr<Hub> weak = hub;
        lifetime.Add(MakeDisposable([key, weak] {
            auto h = weak.lock();
            auto& all = Hubs();
            auto it = all.find(key);
            if (it != all.end() && it->second == h) all.erase(it);
            if (!h) return;
            auto list = std::move(h->listeners);
            h->listeners.clear();
            for (auto& l : list)
                if (!l->Expired()) l->OnLifetimeEnded();
        }));
    }
    if (hub->listeners.size() >= hub->pruneAt) {
        std::erase_if(hub->listeners, [](const std::shared_ptr<LifetimeListener>& l) { return l->Expired(); });
        hub->pruneAt = std::max<std::size_t>(16, hub->listeners.size() * 2);
    }
    hub->listeners.push_back(std::move(listener));
}

}  // namespace eng::rx
