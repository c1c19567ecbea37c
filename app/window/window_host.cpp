/*
 * Opens an SDL window with an OpenGL context, turns its input into injected fingers, and runs a
 * world frame by frame, drawing it and, if asked, saving timings and a screenshot. RunWindow
 * drives the host: it pumps events, advances the world, renders and presents, in that order, until
 * a close request or the frame limit. The drawable size ties these steps together: resize events
 * change it, and pointer conversion, render targets and the world's screen follow it. Render,
 * Present and ReadPixels rely on DrawsDirect to agree on where the frame lives: the back buffer or
 * the offscreen target. Open must succeed before drawing, and Close undoes a partial Open as well
 * as a full one.
 */
#include "app/window/window_host.h"

#include "engine/core/cpu_clock.h"
#include "engine/core/world.h"
#include "engine/input/screen.h"
#include "engine/input/touch.h"
#include "engine/log/log.h"
#include "engine/render/draw_list.h"

#include <SDL2/SDL.h>
#include <epoxy/gl.h>
#include <fmt/format.h>
#include <stb_image_write.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <iostream>

namespace app::window {

namespace {

// A variable that is set but empty counts as no display, the same as an unset one.
bool HasDisplay() {
    const char* x = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x && *x) || (wayland && *wayland);
}

bool DriverChosen() {
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    return driver && *driver;
}

}  // namespace

// Probes by starting SDL video briefly and looking at the driver it picked. Without a named
// driver, landing on "offscreen" or "dummy" counts as no window, because SDL starts happily there
// but nothing would be seen. A driver named through SDL_VIDEODRIVER is accepted as soon as it
// starts, even one of those two.
bool WindowAvailable(std::string* why) {
    if (!DriverChosen() && !HasDisplay()) {
        if (why) *why = "no display (DISPLAY and WAYLAND_DISPLAY are unset)";
        return false;
    }
    // If the caller already has video running, the probe must neither start it nor shut it down
    // again.
    const bool wasUp = SDL_WasInit(SDL_INIT_VIDEO) != 0;
    if (!wasUp && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        if (why) *why = fmt::format("SDL cannot start video: {}", SDL_GetError());
        return false;
    }
    // Copied into a string before the subsystem is shut down, since SDL reports no current driver
    // afterwards.
    const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    if (!wasUp) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    if (!DriverChosen() && (driver == "offscreen" || driver == "dummy")) {
        if (why) *why = fmt::format("SDL's only video driver here is '{}'", driver);
        return false;
    }
    return true;
}

// Expects tightly packed RGBA, so the row stride is width * 4 bytes, with the top row first as
// ReadPixels delivers it. An empty frame is refused before the file is touched.
bool WritePng(const std::string& path, const Pixels& pixels, std::string* error) {
    if (pixels.width <= 0 || pixels.height <= 0) {
        if (error) *error = "no frame to write";
        return false;
    }
    if (!stbi_write_png(path.c_str(), pixels.width, pixels.height, 4, pixels.rgba.data(), pixels.width * 4)) {
        if (error) *error = fmt::format("cannot write the PNG file {}", path);
        return false;
    }
    return true;
}

bool WindowHost::Open(const WindowOptions& options, std::string* error) {
    // Opening again starts from nothing: the earlier window, context and held buttons and touches
    // go first.
    Close();
    options_ = options;
    // The message is built before the lambda runs, so SDL_GetError is read before Close makes
    // further SDL calls that could replace it.
    auto fail = [&](std::string message) {
        if (error) *error = std::move(message);
        Close();
        return false;
    };
    if (options.width <= 0 || options.height <= 0)
        return fail(fmt::format("window size {}x{} is not positive", options.width, options.height));

    // Hidden runs (screenshots, tests) need no display: fall back to the offscreen driver.
    if (options.hidden && !DriverChosen() && !HasDisplay()) SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        // Kept as a copy because the second attempt below can overwrite SDL's error, and the final
        // message quotes both.
        const std::string first = SDL_GetError();
        // The offscreen retry is for hidden runs where nobody named a driver, for example when
        // DISPLAY is set but its server does not answer. A shown window must not silently become
        // invisible, and a named driver is respected.
        if (!options.hidden || DriverChosen()) return fail(fmt::format("SDL cannot start video: {}", first));
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
            return fail(fmt::format("SDL cannot start video: {}; offscreen: {}", first, SDL_GetError()));
    }
    // Set only once video has started, so a failure above does not make Close give back a
    // subsystem this host never took.
    ownsSdl_ = true;

    // These attributes must be set before the window is created, because SDL uses them to choose
    // the window's pixel format as well as the context.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);

    int width = options.width;
    int height = options.height;
    SDL_Rect usable;
    if (!options.hidden && options.fitToDisplay && SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w > 0 &&
        usable.h > 0) {
        // The tighter of the two ratios is applied to both sides to keep the aspect, and 1.0 stops
        // small windows from growing. With 720x1280 asked and 1920x1040 usable, the height gives
        // 0.92 * 1040 / 1280 = 0.7475, so the window becomes 538x956.
        const float scale = std::min({1.0f, 0.92f * float(usable.h) / float(height), 0.92f * float(usable.w) / float(width)});
        width = std::max(1, int(float(width) * scale));
        height = std::max(1, int(float(height) * scale));
    }
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    flags |= options.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;
    window_ = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                               flags);
    if (!window_) return fail(fmt::format("SDL cannot open a window: {}", SDL_GetError()));
    context_ = SDL_GL_CreateContext(window_);
    if (!context_) return fail(fmt::format("no OpenGL 3.3 core context: {}", SDL_GetError()));
    // GL calls, including the version query below, need a current context.
    SDL_GL_MakeCurrent(window_, context_);
    // epoxy encodes the version as major * 10 + minor, so 33 stands for 3.3.
    if (epoxy_gl_version() < 33) return fail(fmt::format("OpenGL {} is older than 3.3", epoxy_gl_version()));
    // Hidden windows are never swapped by Present, so there is no display refresh to wait for.
    SDL_GL_SetSwapInterval(options.vsync && !options.hidden ? 1 : 0);

    // With high DPI allowed, the drawable can have more pixels than the window has units, so GL
    // sizes come from here and not from the width and height asked for.
    SDL_GL_GetDrawableSize(window_, &width_, &height_);
    std::string message;
    if (!target_.Resize(width_, height_, &message)) return fail(message);
    if (options.samples > 1) {
        GLint most = 1;
        glGetIntegerv(GL_MAX_SAMPLES, &most);
        // The clamped count goes into options_, which Render and DrawsDirect consult. Asking for 8
        // where the driver allows 4 gives 4, and a result of 1 turns multisampling off.
        options_.samples = std::min(options.samples, int(most));
        if (options_.samples > 1 && !multisample_.Resize(width_, height_, &message, options_.samples))
            return fail(message);
    }
    if (!scene_.Init(&message)) return fail("scene shaders: " + message);
    std::string warning;
    if (!imgui_.Init(&message, &warning)) return fail("UI shaders: " + message);
    if (!warning.empty()) eng::log::Warning("{}", warning);
    // The drawer keeps a reference to imgui_, so it is made after imgui_ is ready and dropped
    // before imgui_ shuts down.
    ui_ = std::make_unique<UiDrawer>(imgui_);
    return true;
}

// Tears down in reverse order of dependence: GL objects while their context is current, then the
// context, the window and SDL. Each stage checks whether it was reached, so this works after a
// failed Open, and a second call finds nothing left to release.
void WindowHost::Close() {
    if (context_) {
        SDL_GL_MakeCurrent(window_, context_);
        // Destroying the drawer releases its texture cache, which holds GL textures and so needs
        // the context still alive.
        ui_.reset();
        imgui_.Shutdown();
        scene_.Shutdown();
        target_.Release();
        multisample_.Release();
        SDL_GL_DeleteContext(context_);
        context_ = nullptr;
    }
    if (window_) SDL_DestroyWindow(window_);
    window_ = nullptr;
    if (ownsSdl_) {
        // Video is counted per user; another open host keeps it.
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        // Asking with 0 returns the mask of running subsystems, so SDL as a whole is shut down
        // only when nobody is using any part of it.
        if (SDL_WasInit(0) == 0) SDL_Quit();
    }
    ownsSdl_ = false;
    mouseButtons_ = 0;
    touches_.clear();
}

std::string WindowHost::Driver() const {
    const char* driver = SDL_GetCurrentVideoDriver();
    return driver ? driver : "";
}

void WindowHost::SyncScreen(eng::World& world) {
    eng::Screen& screen = world.GetModule<eng::Screen>();
    if (screen.Width() != width_ || screen.Height() != height_) screen.SetSize(width_, height_);
}

// Scales window units to drawable pixels and flips y. With a 360x640 window on a 720x1280
// drawable, (90, 160) becomes (180, 1280 - 320) = (180, 960). A zero window size falls back to a
// scale of 1 instead of dividing by zero.
glm::vec2 WindowHost::ToScreen(float windowX, float windowY) const {
    int ww = 0;
    int wh = 0;
    SDL_GetWindowSize(window_, &ww, &wh);
    const float sx = ww > 0 ? float(width_) / float(ww) : 1.0f;
    const float sy = wh > 0 ? float(height_) / float(wh) : 1.0f;
    // Screen points count from the bottom left.
    return {windowX * sx, float(height_) - windowY * sy};
}

// Maps SDL's 64-bit finger ids to small ones, giving a new touch the lowest id not held. With 0
// and 2 down, the next touch gets 1. Without `create`, an unknown finger gives -1.
int WindowHost::FingerIdFor(int64_t touchFinger, bool create) {
    if (auto it = touches_.find(touchFinger); it != touches_.end()) return it->second;
    if (!create) return -1;
    int id = 0;
    while (std::any_of(touches_.begin(), touches_.end(), [&](const auto& entry) { return entry.second == id; })) ++id;
    touches_[touchFinger] = id;
    return id;
}

bool WindowHost::HandleEvent(eng::World& world, const SDL_Event& event) {
    auto& touch = world.GetModule<eng::input::Touch>();
    switch (event.type) {
        case SDL_QUIT: return false;
        case SDL_KEYDOWN:
            if (event.key.keysym.sym == SDLK_ESCAPE) return false;
            break;
        case SDL_WINDOWEVENT:
            if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || event.window.event == SDL_WINDOWEVENT_RESIZED) {
                SDL_GL_GetDrawableSize(window_, &width_, &height_);
                SyncScreen(world);
            }
            break;
        case SDL_MOUSEBUTTONDOWN: {
            // SDL also reports touches as mouse events under SDL_TOUCH_MOUSEID; taking those too
            // would inject each touch twice, as the finger events below handle them. Buttons from
            // 32 up have no bit in the mask.
            if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button >= 32) break;
            const glm::vec2 p = ToScreen(float(event.button.x), float(event.button.y));
            // SDL's left button is 1, so it sets bit value 2 and acts as finger 101.
            mouseButtons_ |= 1u << event.button.button;
            touch.InjectDown(kMouseFingerBase + event.button.button, p.x, p.y);
            break;
        }
        case SDL_MOUSEMOTION: {
            if (event.motion.which == SDL_TOUCH_MOUSEID) break;
            const glm::vec2 p = ToScreen(float(event.motion.x), float(event.motion.y));
            // Each held button is its own finger, so one motion moves them all; with no button
            // held, nothing is injected.
            for (int b = 0; b < 32; ++b)
                if (mouseButtons_ & (1u << b)) touch.InjectMove(kMouseFingerBase + b, p.x, p.y);
            break;
        }
        case SDL_MOUSEBUTTONUP: {
            if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button >= 32) break;
            const uint32_t bit = 1u << event.button.button;
            // A release whose press was not recorded here is dropped, so the world gets no up
            // without a down.
            if (!(mouseButtons_ & bit)) break;
            mouseButtons_ &= ~bit;
            const glm::vec2 p = ToScreen(float(event.button.x), float(event.button.y));
            touch.InjectUp(kMouseFingerBase + event.button.button, p.x, p.y);
            break;
        }
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            // Touch coordinates are 0..1 of the window.
            const glm::vec2 p(event.tfinger.x * float(width_), float(height_) - event.tfinger.y * float(height_));
            // Only a finger-down may claim an id; a motion or release from a finger not being
            // tracked yields -1 and is ignored.
            const int id = FingerIdFor(event.tfinger.fingerId, event.type == SDL_FINGERDOWN);
            if (id < 0) break;
            if (event.type == SDL_FINGERDOWN) touch.InjectDown(id, p.x, p.y);
            if (event.type == SDL_FINGERMOTION) touch.InjectMove(id, p.x, p.y);
            if (event.type == SDL_FINGERUP) {
                touch.InjectUp(id, p.x, p.y);
                // Frees the small id for the next touch, after the up event has gone out under it.
                touches_.erase(event.tfinger.fingerId);
            }
            break;
        }
        default: break;
    }
    return true;
}

// Keeps draining after a close request, so later events in the queue are still handled, and the
// false result is not lost to them.
bool WindowHost::PumpEvents(eng::World& world) {
    SDL_Event event;
    bool open = true;
    while (SDL_PollEvent(&event))
        if (!HandleEvent(world, event)) open = false;
    return open;
}

namespace {
double MsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}
}  // namespace

// Collects the draw list once, then draws the scene and the UI over it into the same framebuffer.
// Should a target fail to resize, the error is logged and the frame is skipped before anything is
// drawn. Without `timing`, neither the CPU clock reads nor the glFinish wait take place.
void WindowHost::Render(eng::World& world, float dt, FrameTiming* timing) {
    const auto started = std::chrono::steady_clock::now();
    SDL_GL_MakeCurrent(window_, context_);
    std::string error;
    // The targets are checked against the current size on each frame, because a resize event only
    // updates width_ and height_.
    if (!DrawsDirect() && !target_.Resize(width_, height_, &error)) {
        eng::log::Error("Window: {}", error);
        return;
    }
    const bool multisampled = options_.samples > 1;
    if (multisampled && !multisample_.Resize(width_, height_, &error, options_.samples)) {
        eng::log::Error("Window: {}", error);
        return;
    }
    if (DrawsDirect())
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    else
        (multisampled ? multisample_ : target_).Bind();
    auto step = std::chrono::steady_clock::now();
    double stepCpu = timing ? eng::ThreadCpuMs() : 0.0;
    eng::render::CollectDrawList(world, drawList_);
    const eng::render::DrawList& scene = drawList_;
    if (timing) {
        timing->collect = MsSince(step);
        timing->collectCpu = eng::ThreadCpuMs() - stepCpu;
    }
    step = std::chrono::steady_clock::now();
    scene_.Draw(world, scene, width_, height_);
    if (timing) {
        timing->scene = scene_.Stats().prepareMs;
        timing->sceneCpu = scene_.Stats().prepareCpuMs;
        // The drawer measures its own preparation, and the rest of the call is counted as GL. If
        // Draw takes 5 ms and preparation 2 ms, this is 3 ms.
        timing->sceneGl = MsSince(step) - timing->scene;
    }
    imgui_.BeginFrame(width_, height_, dt);
    step = std::chrono::steady_clock::now();
    if (timing) stepCpu = eng::ThreadCpuMs();
    ui_->Draw(world, scene, imgui_.DrawList(), width_, height_);
    if (timing) {
        timing->ui = MsSince(step);
        timing->uiCpu = eng::ThreadCpuMs() - stepCpu;
    }
    step = std::chrono::steady_clock::now();
    imgui_.EndFrame(width_, height_);
    // Multisampled pixels are resolved into target_ after the UI is drawn, since Present and
    // ReadPixels read target_ alone.
    if (multisampled) multisample_.ResolveInto(target_);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (timing) {
        timing->uiGl = MsSince(step);
        step = std::chrono::steady_clock::now();
        // GL may defer work past the calls that asked for it; waiting here charges it to this
        // frame. It stalls the CPU, hence only when timings are wanted.
        glFinish();
        timing->finish = MsSince(step);
        timing->render = MsSince(started);
    }
}

// In the direct case the frame is already in the back buffer and needs only the swap; otherwise it
// is copied there first, pixel for pixel at equal size.
void WindowHost::Present() {
    if (options_.hidden) return;
    if (!DrawsDirect()) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, target_.Framebuffer());
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        glBlitFramebuffer(0, 0, width_, height_, 0, 0, width_, height_, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }
    SDL_GL_SwapWindow(window_);
}

Pixels WindowHost::ReadPixels() const {
    Pixels out;
    const bool direct = DrawsDirect();
    // The offscreen target keeps the size it was last drawn at, which can lag behind width_ after
    // a resize event, so its own size is the one to read.
    out.width = direct ? width_ : target_.Width();
    out.height = direct ? height_ : target_.Height();
    std::vector<uint8_t> raw(std::size_t(out.width) * std::size_t(out.height) * 4);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, direct ? 0 : target_.Framebuffer());
    if (direct) glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, out.width, out.height, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    // GL reads bottom row first.
    out.rgba.resize(raw.size());
    // Rows are copied in reverse to put the top one first: at height 3, output row 0 comes from
    // raw row 2.
    const std::size_t row = std::size_t(out.width) * 4;
    for (int y = 0; y < out.height; ++y)
        std::copy_n(raw.data() + std::size_t(out.height - 1 - y) * row, row, out.rgba.data() + std::size_t(y) * row);
    for (std::size_t i = 3; i < out.rgba.size(); i += 4) out.rgba[i] = 255;  // the frame is opaque
    return out;
}

int RunWindow(eng::World& world, const WindowOptions& options) {
    std::string error;
    // A shown window needs a display; without one SDL might take over a console.
    if (!options.hidden && !WindowAvailable(&error)) {
        std::cerr << "holearmy: no window: " << error << "\n";
        return kNoWindow;
    }
    WindowHost host;
    if (!host.Open(options, &error)) {
        std::cerr << "holearmy: cannot open the window: " << error << "\n";
        return kNoWindow;
    }
    // The world must know the screen size before its first frame, and a resize event may not
    // arrive to tell it.
    host.SyncScreen(world);
    std::FILE* profile = nullptr;
    if (!options.profile.empty()) {
        profile = std::fopen(options.profile.c_str(), "w");
        if (!profile) {
            std::cerr << "holearmy: cannot write the profile " << options.profile << "\n";
            return 1;
        }
        std::fputs("frame,world_ms,collect_ms,scene_ms,ui_ms,render_ms,present_ms,own_ms,total_ms,scene_gl_ms,ui_gl_ms,finish_ms,objects,batches,vertices,triangles,ui_triangles,world_cpu_ms,collect_cpu_ms,scene_cpu_ms,ui_cpu_ms,own_cpu_ms\n", profile);
    }
    const uint64_t frequency = SDL_GetPerformanceFrequency();
    // Taken just before the loop, so the time spent opening the window does not count into the
    // first step.
    uint64_t last = SDL_GetPerformanceCounter();
    uint64_t renderTicks = 0;
    int frames = 0;
    // Events come first, so input reaches the world in the frame that follows; a close request
    // ends the loop without running another one.
    while (host.PumpEvents(world)) {
        const uint64_t now = SDL_GetPerformanceCounter();
        const float real = float(double(now - last) / double(frequency));
        last = now;
        // A fixed step replaces the real clock and skips the cap. On the real clock, a 0.25 s
        // hitch with maxDt 0.1 advances the world by 0.1 s, and a maxDt of 0 or less removes the
        // cap.
        float dt = options.fixedDt > 0.0f ? options.fixedDt : std::max(real, 0.0f);
        if (options.fixedDt <= 0.0f && options.maxDt > 0.0f) dt = std::min(dt, options.maxDt);
        FrameTiming timing;
        auto step = std::chrono::steady_clock::now();
        const double worldCpu = profile ? eng::ThreadCpuMs() : 0.0;
        world.Frame(dt);
        timing.world = MsSince(step);
        if (profile) timing.worldCpu = eng::ThreadCpuMs() - worldCpu;
        timing.frame = world.GetTime().FrameCount();
        const uint64_t renderStart = SDL_GetPerformanceCounter();
        host.Render(world, dt, profile ? &timing : nullptr);
        step = std::chrono::steady_clock::now();
        host.Present();
        timing.present = MsSince(step);
        // Covers Present as well as Render, so with vsync on, the reported average includes
        // waiting for the display.
        renderTicks += SDL_GetPerformanceCounter() - renderStart;
        // Written after Present so that its time is known. The values must stay in the order of
        // the header line above.
        if (profile)
            std::fprintf(profile,
                         "%lld,%.3f,%.3f,%.3f,%.3f,%.3f,%.3f,%.3f,%.3f,%.3f,%.3f,%.3f,%d,%d,%lld,%lld,%d,%.3f,%.3f,%.3f,%.3f,%.3f\n",
                         timing.frame, timing.world, timing.collect, timing.scene, timing.ui, timing.render,
                         timing.present, timing.Own(), timing.world + timing.render + timing.present, timing.sceneGl,
                         timing.uiGl, timing.finish, host.Stats().objects,
                         host.Stats().batches, host.Stats().vertices, host.Stats().triangles, host.UiTriangles(),
                         timing.worldCpu, timing.collectCpu, timing.sceneCpu, timing.uiCpu, timing.OwnCpu());
        ++frames;
        if (options.frames > 0 && frames >= options.frames) break;
    }
    if (profile) std::fclose(profile);
    const double renderMs = frames > 0 ? 1000.0 * double(renderTicks) / double(frequency) / frames : 0.0;
    std::cout << fmt::format("Window ({}, {}x{}): ran {} frames ({:.2f} s of game time), {:.2f} ms drawing per frame\n",
                             host.Driver(), host.Width(), host.Height(), frames, world.GetTime().Time(), renderMs);
    if (!options.screenshot.empty()) {
        // If the window was closed before any frame ran, the world's current state is drawn once
        // so there is something to save.
        if (frames == 0) host.Render(world, 0.0f);
        // Asking for a screenshot rules out direct drawing, so the pixels come from target_ and
        // are still there after Present has swapped the window.
        if (!WritePng(options.screenshot, host.ReadPixels(), &error)) {
            std::cerr << "holearmy: " << error << "\n";
            return 1;
        }
        std::cout << "Wrote screenshot " << options.screenshot << "\n";
    }
    return 0;
}

}  // namespace app::window
