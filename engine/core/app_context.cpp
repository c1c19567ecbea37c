#include "engine/core/app_context.h"

#include <cstdlib>

namespace eng {

namespace {
std::unique_ptr<AppContext>& Instance() {
    static std::unique_ptr<AppContext> instance;
    return instance;
}
}  // namespace

AppContext& AppContext::Get() {
    auto& instance = Instance();
    if (!instance) instance = std::make_unique<AppContext>();
    return *instance;
}

void AppContext::ResetForTests() {
    auto& instance = Instance();
    instance.reset();
    instance = std::make_unique<AppContext>();
}

AppContext::AppContext() {
    const char* root = std::getenv("HA_ASSETS");
    assetsRoot_ = root && *root ? root : "./assets";
}

AppContext::~AppContext() {
    // Later singletons may use earlier ones.
    while (!singletons_.empty()) singletons_.pop_back();
}

}  // namespace eng
