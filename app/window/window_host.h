#pragma once
// The window host: an SDL2 window with a GL 3.3 core context that drives a
// world's frame loop on the real clock and draws it after every frame.
// Mouse buttons and touches become fingers; resizes become screen sizes.
// Frames are drawn into an offscreen target, so a screenshot reads the same
// pixels with or without a visible window (Xvfb, SDL's offscreen driver).

#include "app/window/imgui_layer.h"
#include "app/window/gl_util.h"
#include "app/window/scene_drawer.h"
#include "app/window/ui_drawer.h"
#include "engine/render/draw_list.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

struct SDL_Window;
typedef void* SDL_GLContext;
union SDL_Event;

namespace eng {
class World;
}

namespace app::window {

struct WindowOptions {
    // Drawable size asked for; a visible window is scaled down (keeping the
    // aspect) when the display is smaller.
    int width = 720;
    int height = 1280;
    bool fitToDisplay = true;
    int frames = 0;            // stop after this many frames; 0: until closed
    float fixedDt = 0.0f;      // > 0: each frame advances this much instead of the real clock
    float maxDt = 0.1f;        // real-clock frames longer than this count as this
    std::string screenshot;    // write the last frame here as PNG
    bool hidden = false;       // no visible window (screenshots, tests)
    bool vsync = true;
    int samples = 1;           // multisampling of the drawn frame (4 smooths edges; costs draw time)
    std::string title = "holearmy";
    // Per-frame timings as CSV (see FrameTiming), one line a frame; a glFinish
    // closes each frame so the driver's work lands in the frame that made it.
    std::string profile;
};

// Where one frame's time went, in milliseconds. The world's frame, gathering
// what to draw, the scene's batching and the UI's draw lists are our own
// work; the rest of `render` is the GL driver's (llvmpipe draws on the CPU).
struct FrameTiming {
    long long frame = 0;
    double world = 0.0;    // World::Frame
    double collect = 0.0;  // render::CollectDrawList
    double scene = 0.0;    // SceneDrawer's own preparation
    double ui = 0.0;       // UiDrawer building the 2D lists
    double render = 0.0;   // all of Render, GL included, to glFinish
    // Parts of the driver's share: the scene's GL calls, the UI's (with
    // ImGui's own vertex building), and the wait in glFinish for the
    // rasteriser threads.
    double sceneGl = 0.0;
    double uiGl = 0.0;
    double finish = 0.0;
    double present = 0.0;  // the blit and swap
    double Own() const { return world + collect + scene + ui; }
    // The own parts again in this thread's CPU time: on a loaded machine
    // the wall clock also counts the time the thread waited for a core.
    double worldCpu = 0.0;
    double collectCpu = 0.0;
    double sceneCpu = 0.0;
    double uiCpu = 0.0;
    double OwnCpu() const { return worldCpu + collectCpu + sceneCpu + uiCpu; }
};

// Whether a window can be shown: SDL finds a video driver that puts windows
// on a display (or SDL_VIDEODRIVER names one). `why` says what is missing.
bool WindowAvailable(std::string* why = nullptr);

// What RunWindow returns when no window (or GL 3.3 context) could be had;
// nothing of the world ran, so the caller may go on headless.
inline constexpr int kNoWindow = 3;

// Opens the window (a shown one only where WindowAvailable), runs the
// (already booted) world's frames until the
// window is closed or `frames` ran, then writes the screenshot if asked.
// A summary line goes to stdout, failures to stderr. 0 on success,
// 1 when the screenshot could not be written, kNoWindow.
int RunWindow(eng::World& world, const WindowOptions& options);

// RGBA pixels, top row first.
struct Pixels {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;
    // y counted from the top.
    const uint8_t* At(int x, int y) const { return &rgba[(std::size_t(y) * std::size_t(width) + std::size_t(x)) * 4]; }
};

bool WritePng(const std::string& path, const Pixels& pixels, std::string* error);

class WindowHost {
public:
    WindowHost() = default;
    WindowHost(const WindowHost&) = delete;
    WindowHost& operator=(const WindowHost&) = delete;
    ~WindowHost() { Close(); }

    // Under `hidden`, without a display, SDL's offscreen driver is used.
    bool Open(const WindowOptions& options, std::string* error);
    void Close();
    bool IsOpen() const { return window_ != nullptr; }

    // The drawable size in pixels (the screen size the world sees).
    int Width() const { return width_; }
    int Height() const { return height_; }
    // The video driver SDL picked ("x11", "offscreen", ...).
    std::string Driver() const;

    // Puts the drawable size on the world's screen.
    void SyncScreen(eng::World& world);
    // Drains SDL's queue: input becomes injected fingers, resizes screen
    // sizes. False when the window was asked to close.
    bool PumpEvents(eng::World& world);
    // One SDL event (PumpEvents' body); false for a close request.
    bool HandleEvent(eng::World& world, const SDL_Event& event);

    // Draws the world's current state; Present shows it on the window.
    // With `timing`, fills its collect, scene, ui and render parts (and
    // waits for the GL work to finish).
    void Render(eng::World& world, float dt, FrameTiming* timing = nullptr);
    void Present();
    // The frame last drawn (a shown single-sample window without a
    // screenshot: before it was presented).
    Pixels ReadPixels() const;

    const SceneStats& Stats() const { return scene_.Stats(); }
    int UiTriangles() const { return imgui_.Triangles(); }

    // Mouse button b is finger kMouseFingerBase + b; touches take the
    // lowest free ids from 0.
    static constexpr int kMouseFingerBase = 100;

private:
    // A shown window with one sample and no screenshot draws straight into
    // its own back buffer: the copy from an offscreen target cost the
    // software renderer about a millisecond a frame, and nothing reads it.
    bool DrawsDirect() const { return !options_.hidden && options_.samples <= 1 && options_.screenshot.empty(); }
    glm::vec2 ToScreen(float windowX, float windowY) const;
    int FingerIdFor(int64_t touchFinger, bool create);

    WindowOptions options_;
    SDL_Window* window_ = nullptr;
    SDL_GLContext context_ = nullptr;
    bool ownsSdl_ = false;
    int width_ = 0;
    int height_ = 0;
    RenderTarget target_;       // what is shown and read back
    RenderTarget multisample_;  // drawn into first when samples > 1
    SceneDrawer scene_;
    eng::render::DrawList drawList_;  // reused from frame to frame
    ImGuiLayer imgui_;
    std::unique_ptr<UiDrawer> ui_;
    uint32_t mouseButtons_ = 0;
    std::map<int64_t, int> touches_;
};

}  // namespace app::window
