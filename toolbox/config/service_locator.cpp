#include "toolbox/config/service_locator.h"

namespace toolbox {

std::unordered_map<std::type_index, ServiceLocator::Entry>& ServiceLocator::Registry() {
    static std::unordered_map<std::type_index, Entry> services;
    return services;
}

void ServiceLocator::Add(const std::type_info& key, std::shared_ptr<void> owner, void* viewed,
                         bool fullNameInError) {
    auto& services = Registry();
    if (services.count(key) != 0) {
        // The typed form names the key briefly, the run-time form in full.
        throw std::runtime_error("Service already registered: " +
                                 (fullNameInError ? FullTypeName(key) : ShortTypeName(key)));
    }
    services.emplace(key, Entry{std::move(owner), viewed});
}

const ServiceLocator::Entry& ServiceLocator::Find(const std::type_info& key) {
    auto& services = Registry();
    auto it = services.find(key);
    if (it == services.end()) throw KeyNotFoundError("Service type not found: " + ShortTypeName(key));
    return it->second;
}

}  // namespace toolbox

namespace toolbox {

std::shared_ptr<AppConfig>& ServiceLocator::Config() {
    static std::shared_ptr<AppConfig> config;
    return config;
}

void ServiceLocator::ResetForTests() {
    Registry().clear();
    Config().reset();
}

}  // namespace toolbox
