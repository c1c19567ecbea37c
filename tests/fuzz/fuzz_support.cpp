#include "tests/fuzz/fuzz_support.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "engine/core/app_context.h"
#include "engine/log/log.h"
#include "game/app/game_classes.h"
#include "tests/support/temp_dir.h"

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
void LinkShippedAssets(const fs::path& root) {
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
}

}  // namespace

const std::string& OverlayRoot() {
    // Removed at exit, with the links and the inputs in it.
    static const eng::test::TempDir folder("holearmy-fuzz");
    static const std::string root = [] {
        LinkShippedAssets(folder.Path());
        return folder.Path().string();
    }();
    return root;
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
