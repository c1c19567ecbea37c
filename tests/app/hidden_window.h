#pragma once
// A hidden window for the tests that draw offscreen and read the pixels back.

#include <dlfcn.h>
#include <link.h>

#include <string>

#include "app/window/window_host.h"
#include "engine/core/world.h"

namespace app::window::test {

// SDL unloads the GL driver when video shuts down; the driver's own leaks
// would then show up without a module name, past the suppressions that name
// its libraries. Keeping every loaded library loaded keeps the names.
inline void PinLoadedLibraries() {
    dl_iterate_phdr(
        [](dl_phdr_info* info, std::size_t, void*) {
            if (info->dlpi_name && info->dlpi_name[0]) dlopen(info->dlpi_name, RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
            return 0;
        },
        nullptr);
}

// Opens `host` hidden at `width` x `height` and gives `world` its screen;
// false, with the reason in `error`, where no GL 3.3 context can be had.
inline bool OpenHidden(WindowHost& host, eng::World& world, int width, int height, std::string* error) {
    WindowOptions options;
    options.width = width;
    options.height = height;
    options.hidden = true;
    if (!host.Open(options, error)) return false;
    PinLoadedLibraries();
    host.SyncScreen(world);
    return true;
}

}  // namespace app::window::test
