// window_snapshot: draws the game offscreen without the runner.
//   --scene NAME   load a scene through the assets (engine classes only) and run it
//   --game         boot the game itself (its classes, services and first scene),
//                  with its save file in a temporary folder
//   --boxes N      a field of N boxes under the main camera, to time the drawing
//   --frames N     frames to run (default 60), --size WxH (default 720x1280)
//   --out PATH     write the last frame as PNG
//   --samples N    multisampling (default 1)
//   --show         run through RunWindow in a visible window (real clock) instead
// Time per frame is reported for the drawing alone (the GL work finished).

#include "app/window/window_host.h"
#include "engine/anim/animator.h"
#include "engine/assets/scene_loader.h"
#include "engine/core/app_context.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/physics/physics_classes.h"
#include "engine/render/camera.h"
#include "engine/render/render_classes.h"
#include "engine/render/renderer.h"
#include "engine/tween/tween_player.h"
#include "engine/ui/image.h"
#include "engine/ui/label.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_module.h"

#ifdef HA_WINDOW_WITH_GAME
#include "engine/save/save_file.h"
#include "game/app/game_classes.h"
#include "game/config/save_store.h"
#include "toolbox/config/service_locator.h"
#endif

#include <SDL2/SDL.h>
#include <epoxy/gl.h>
#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

namespace {

// Fills the current scene with a camera, a ground plane, count boxes in a square grid and two UI
// elements. It loads no scene file: main calls it right after creating the empty "Boxes" scene,
// and turns a count below 1 into 2000 first.
void BuildBoxes(eng::World& world, int count) {
    eng::SceneObject* camera = world.CreateObject("Main Camera");
    camera->SetTag("MainCamera");
    camera->AddComponent<eng::render::Camera>();
    camera->GetTransform().SetPosition({0.0f, 28.0f, -30.0f});
    camera->GetTransform().LookAt(glm::vec3(0.0f, 0.0f, 6.0f));

    eng::SceneObject* ground = world.CreateObject("Ground");
    ground->GetTransform().SetLocalScale({6.0f, 1.0f, 6.0f});
    ground->AddComponent<eng::render::MeshFilter>()->SetSharedMesh(eng::render::BuiltinMesh("Plane"));
    ground->AddComponent<eng::render::Renderer>()->SetColor({0.45f, 0.7f, 0.4f, 1.0f});

    const eng::Color palette[] = {{0.95f, 0.3f, 0.25f, 1}, {0.25f, 0.55f, 0.95f, 1}, {0.98f, 0.8f, 0.2f, 1},
                                  {0.6f, 0.35f, 0.85f, 1}};
    // The smallest square that holds them all: 2000 boxes have a root of about 44.7, so 45
    // columns, and the 45th row gets the remaining 20. A count of 0 gives a side of 0, but then
    // the loop that divides by it never runs.
    const int side = int(std::ceil(std::sqrt(double(count))));
    for (int i = 0; i < count; ++i) {
        eng::SceneObject* box = world.CreateObject(fmt::format("Box{}", i));
        const float x = float(i % side) - float(side) * 0.5f;
        const float z = float(i / side) - float(side) * 0.5f;
        // Boxes sit 0.9 apart and are 0.6 wide, about 0.85 across the diagonal, so neighbours stay
        // clear of each other however they are turned. With 45 columns x runs from -20.25 to
        // 19.35.
        box->GetTransform().SetPosition({x * 0.9f, 0.35f, z * 0.9f});
        box->GetTransform().SetLocalScale(glm::vec3(0.6f));
        // 37 shares no factor with 90, so the angles pass through all 90 values from 0 to 89
        // before repeating; box 3 gets 111 % 90 = 21.
        box->GetTransform().RotateYaw(float(i * 37 % 90));
        box->AddComponent<eng::render::MeshFilter>()->SetSharedMesh(eng::render::BuiltinMesh("Cube"));
        // The colour travels with each instance, so the four colours don't split the draw:
        // SceneDrawer batches opaque items by mesh alone, and the cubes share one.
        box->AddComponent<eng::render::Renderer>()->SetColor(palette[i % 4]);
    }

    // A little UI on top, as in play.
    eng::SceneObject* bar = world.CreateObject("Bar");
    auto* rect = bar->AddComponent<eng::ui::RectTransform>();
    rect->layout.anchorMin = {0.1f, 0.92f};
    rect->layout.anchorMax = {0.9f, 0.96f};
    rect->layout.sizeDelta = {0.0f, 0.0f};
    auto* image = bar->AddComponent<eng::ui::Image>();
    image->color = {1.0f, 0.75f, 0.1f, 1.0f};
    image->fillMethod = eng::ui::FillMethod::Horizontal;
    image->SetFillAmount(0.6f);
    eng::SceneObject* title = world.CreateObject("Title");
    auto* titleRect = title->AddComponent<eng::ui::RectTransform>();
    titleRect->layout.anchorMin = {0.0f, 0.85f};
    titleRect->layout.anchorMax = {1.0f, 0.91f};
    titleRect->layout.sizeDelta = {0.0f, 0.0f};
    auto* label = title->AddComponent<eng::ui::Label>();
    label->text = fmt::format("<b>{}</b> boxes <sprite=0>", count);
    label->fontSize = 56.0f;
}

}  // namespace

int main(int argc, char** argv) {
    std::string scene;
    std::string out;
    bool game = false;
    bool show = false;
    int samples = 1;
    int boxes = 0;
    int frames = 60;
    int width = 720;
    int height = 1280;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Takes the following argument as the value and moves i past it, whatever it looks like.
        // At the end of the line it returns an empty string, which atoi reads as 0: a bare
        // --frames then runs one frame and a bare --boxes uses the default field.
        auto next = [&]() -> std::string { return i + 1 < argc ? argv[++i] : std::string(); };
        if (arg == "--scene") scene = next();
        else if (arg == "--game") game = true;
        else if (arg == "--show") show = true;
        else if (arg == "--samples") samples = std::atoi(next().c_str());
        else if (arg == "--boxes") boxes = std::atoi(next().c_str());
        else if (arg == "--frames") frames = std::atoi(next().c_str());
        else if (arg == "--out") out = next();
        else if (arg == "--size") {
            const std::string size = next();
            // Both numbers must be read and be positive; "720" alone matches one field and is
            // refused. Mistakes on the command line exit with 2, failures later in the run with 1.
            if (std::sscanf(size.c_str(), "%dx%d", &width, &height) != 2 || width <= 0 || height <= 0) {
                std::cerr << "window_snapshot: --size wants WxH, got \"" << size << "\"\n";
                return 2;
            }
        } else {
            std::cerr << "window_snapshot: unknown argument \"" << arg << "\"\n";
            return 2;
        }
    }
    // At least one frame, because the statistics at the end index into the list of times and
    // divide by its size.
    if (frames < 1) frames = 1;

    eng::AppContext& context = eng::AppContext::Get();
    eng::ui::RegisterUiClasses(context);
    eng::render::RegisterRenderClasses(context);
    eng::physics::RegisterPhysicsClasses(context);
    eng::anim::RegisterAnimClasses(context);
    eng::tween::RegisterTweenClasses(context);
#ifdef HA_WINDOW_WITH_GAME
    if (game) {
        // The path is set before the SaveFile singleton is fetched below, so the store handed to
        // the game comes after the switch to the temporary folder.
        eng::save::SetSavePath(fmt::format("/tmp/window_snapshot_{}/save.db", SDL_GetTicks64()));
        game::RegisterGameClasses(context);
        game::UseSaveStore(&context.Singleton<eng::save::SaveFile>().Store());
    }
#else
    if (game) {
        std::cerr << "window_snapshot: built without the game\n";
        return 2;
    }
#endif
    auto world = std::make_unique<eng::World>();

    app::window::WindowOptions options;
    options.width = width;
    options.height = height;
    options.hidden = true;
    options.samples = samples;
    // Declared after the world, so on every return the host is destroyed first, while the world
    // still exists.
    app::window::WindowHost host;
    std::string error;
    if (!host.Open(options, &error)) {
        std::cerr << "window_snapshot: " << error << "\n";
        return 1;
    }
    host.SyncScreen(*world);

    // Either option takes this branch, and --boxes is then ignored. With both, the game boots into
    // its first scene and the named one is loaded after that.
    if (!scene.empty() || game) {
        const bool listed = eng::assets::SetUpScenes(*world);
#ifdef HA_WINDOW_WITH_GAME
        if (listed && game) toolbox::ServiceLocator::AttachStartupHooks(*world);
#endif
        if (!listed || !world->Boot()) {
            std::cerr << "window_snapshot: the scenes did not load (see the log)\n";
            return 1;
        }
        if (!scene.empty() && world->Scenes().ActiveSceneName() != scene) {
            auto op = world->Scenes().LoadSceneAsync(scene);
            // The load is given up to 10 world frames to finish. These are neither rendered nor
            // counted in --frames. A null op ends the loop at once and is reported as a failure
            // below.
            for (int i = 0; i < 10 && op && !op->IsDone(); ++i) world->Frame(1.0f / 60.0f);
            if (!op || !op->IsDone() || op->Failed()) {
                std::cerr << "window_snapshot: scene " << scene << " did not load (see the log)\n";
                return 1;
            }
        }
    } else {
        world->Scenes().CreateScene("Boxes");
        BuildBoxes(*world, boxes > 0 ? boxes : 2000);
    }

    if (show) {
        // The hidden window has done its part: RunWindow gets the same world, scene already
        // loaded, with options of its own. Returning here skips the timing report, and the output
        // path goes along as the screenshot.
        host.Close();
        app::window::WindowOptions visible;
        visible.width = width;
        visible.height = height;
        visible.frames = frames;
        visible.screenshot = out;
        visible.samples = samples;
        return app::window::RunWindow(*world, visible);
    }

    std::vector<double> times;
    const double frequency = double(SDL_GetPerformanceFrequency());
    for (int i = 0; i < frames; ++i) {
        // The world steps before the clock starts, so game logic stays out of the measurement. The
        // fixed step advances the same game time per frame however slow the drawing is.
        world->Frame(1.0f / 60.0f);
        const uint64_t start = SDL_GetPerformanceCounter();
        host.Render(*world, 1.0f / 60.0f);
        // GL calls may return before their work is done; without this wait the counter could stop
        // while the frame is still being drawn.
        glFinish();
        times.push_back(1000.0 * double(SDL_GetPerformanceCounter() - start) / frequency);
    }
    // The first frames upload meshes and build the font; time the steady state.
    std::vector<double> steady(times.begin() + std::min<std::size_t>(times.size() - 1, 5), times.end());
    // Sorted so that the median and p95 can be read by index. Of 60 frames the first 5 are
    // dropped, leaving 55: the median is entry 27 and p95 entry 52. With 3 frames only the last
    // one remains.
    std::sort(steady.begin(), steady.end());
    double sum = 0.0;
    for (double t : steady) sum += t;
    // The times cover all the steady frames, but objects and draws are the last frame's, since
    // SceneDrawer resets its counts on each Draw.
    std::cout << fmt::format(
        "{} ({}x{}, {}): {} objects in {} draws; drawing per frame: mean {:.2f} ms, median {:.2f} ms, "
        "p95 {:.2f} ms over {} frames\n",
        game ? world->Scenes().ActiveSceneName() : scene.empty() ? "boxes" : scene, host.Width(), host.Height(), host.Driver(), host.Stats().objects,
        host.Stats().batches, sum / double(steady.size()), steady[steady.size() / 2],
        steady[std::min(steady.size() - 1, steady.size() * 95 / 100)], steady.size());
    if (!out.empty()) {
        // Read back after the loop, so the picture is the last frame rendered. The timings are
        // already printed if writing fails.
        if (!app::window::WritePng(out, host.ReadPixels(), &error)) {
            std::cerr << "window_snapshot: " << error << "\n";
            return 1;
        }
        std::cout << "Wrote " << out << "\n";
    }
    return 0;
}
