#include "toolbox/config/service_locator.h"

namespace toolbox {
namespace {

std::string ShortName(const std::type_info& type) { return eng::text::ShortTypeName(eng::text::FullTypeName(type)); }

}  // namespace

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
                                 (fullNameInError ? eng::text::FullTypeName(key) : ShortName(key)));
    }
    services.emplace(key, Entry{std::move(owner), viewed});
}

const ServiceLocator::Entry& ServiceLocator::Find(const std::type_info& key) {
    auto& services = Registry();
    auto it = services.find(key);
    if (it == services.end()) throw KeyNotFoundError("Service type not found: " + ShortName(key));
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
