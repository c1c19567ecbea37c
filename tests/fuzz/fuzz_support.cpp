#include "tests/fuzz/fuzz_support.h"

#include <stdlib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "engine/core/app_context.h"
#include "engine/log/log.h"
#include "game/app/game_classes.h"

namespace fuzz {
namespace {

namespace fs = std::filesystem;

// The shipped assets: HA_ASSETS, else the source tree's.
fs::path ShippedAssets() {
    const char* env = std::getenv("HA_ASSETS");
    return env && *env ? fs::path(env) : fs::path(HA_SOURCE_ASSETS);
}

// Folders an input file is written into hold links to every shipped entry;
// every other entry of the assets folder is a link itself.
std::string MakeOverlay() {
    std::string pattern = (fs::temp_directory_path() / "holearmy-fuzz-XXXXXX").string();
    if (!mkdtemp(pattern.data())) {
        std::perror("fuzz: mkdtemp");
        std::abort();
    }
    const fs::path root = pattern;
    const fs::path shipped = fs::absolute(ShippedAssets());
    for (const auto& entry : fs::directory_iterator(shipped)) {
        const std::string name = entry.path().filename().string();
        if (name == "templates" || name == "resources") {
            fs::create_directories(root / name);
            for (const auto& inner : fs::directory_iterator(entry.path()))
                fs::create_symlink(inner.path(), root / name / inner.path().filename());
        } else {
            fs::create_symlink(entry.path(), root / name);
        }
    }
    std::atexit([] {
        std::error_code ec;
        fs::remove_all(OverlayRoot(), ec);
    });
    return root.string();
}

}  // namespace

const std::string& OverlayRoot() {
    // Never destroyed: the exit handler that removes the folder reads it.
    static const std::string* const root = new std::string(MakeOverlay());
    return *root;
}

void Init() {
    static const bool done = [] {
        eng::log::SetConsoleEnabled(false);
        eng::AppContext& app = eng::AppContext::Get();
        app.SetAssetsRoot(OverlayRoot());
        game::RegisterGameClasses(app);
        return true;
    }();
    (void)done;
}

void WriteInput(const std::string& relative, std::string_view bytes) {
    std::ofstream out(fs::path(OverlayRoot()) / relative, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace fuzz
