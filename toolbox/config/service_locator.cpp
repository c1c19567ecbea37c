/*
 * Keeps services in a map from type to owner and typed pointer, held with the configuration in one
 * State singleton of the application context. The templates in the header convert the types, and
 * the functions here store, look up and report errors.
 */
#include "toolbox/config/service_locator.h"

#include "engine/core/app_context.h"
#include "engine/text/type_name.h"

namespace toolbox {
namespace {

std::string ShortName(const std::type_info& type) { return eng::text::ShortTypeName(eng::text::FullTypeName(type)); }

}  // namespace

struct ServiceLocator::State {
    std::unordered_map<std::type_index, Entry> services;
    std::shared_ptr<AppConfig> config;
};

ServiceLocator::State& ServiceLocator::GetState() { return eng::AppContext::Get().Singleton<State>(); }

std::unordered_map<std::type_index, ServiceLocator::Entry>& ServiceLocator::Registry() { return GetState().services; }

void ServiceLocator::Add(const std::type_info& key, std::shared_ptr<void> owner, void* viewed,
                         bool fullNameInError) {
    auto& services = Registry();
    // Checked first because emplace would silently keep the old entry and drop the new service.
    if (services.count(key) != 0) {
        // The typed form names the key briefly, the run-time form in full.
        throw std::runtime_error("Service already registered: " +
                                 (fullNameInError ? eng::text::FullTypeName(key) : ShortName(key)));
    }
    // The owner keeps the object alive, while viewed holds its address as the key's type, which a
    // void pointer cannot recover.
    services.emplace(key, Entry{std::move(owner), viewed});
}

const ServiceLocator::Entry& ServiceLocator::Find(const std::type_info& key) {
    auto& services = Registry();
    auto it = services.find(key);
    if (it == services.end()) throw KeyNotFoundError("Service type not found: " + ShortName(key));
    // The reference survives later registrations: growing an unordered_map does not move its
    // elements.
    return it->second;
}

void ServiceLocator::ThrowRegisteredEmpty(const std::type_info& key, std::string_view name) {
    const std::string shown = name.empty() ? ShortName(key) : std::string(name);
    throw std::runtime_error("The " + shown + " service is registered empty");
}

std::shared_ptr<AppConfig>& ServiceLocator::Config() { return GetState().config; }

}  // namespace toolbox
