#pragma once
// Dear ImGui as a 2D drawing surface: no ImGui windows, only the background
// draw list, drawn with our own small GL pass (so the window needs no
// platform backend and runs the same under an offscreen driver).

#include <epoxy/gl.h>

#include <string>

struct ImDrawList;
struct ImFont;
struct ImGuiContext;

namespace app::window {

class ImGuiLayer {
public:
    ImGuiLayer() = default;
    ImGuiLayer(const ImGuiLayer&) = delete;
    ImGuiLayer& operator=(const ImGuiLayer&) = delete;
    ~ImGuiLayer() { Shutdown(); }

    // Needs a current GL context. Loads the text fonts (see FontFiles); with
    // none found it keeps ImGui's built-in font and says so in `warning`.
    bool Init(std::string* error, std::string* warning);
    void Shutdown();

    void BeginFrame(int width, int height, float dt);
    ImDrawList& DrawList();
    // Renders what was drawn since BeginFrame into the bound framebuffer.
    void EndFrame(int framebufferWidth, int framebufferHeight);

    // A white disc (alpha is its coverage, mipmapped so that it stays
    // smooth when drawn a few pixels across): a round dot in two triangles.
    void* Disc() const;
    // The disc leaves a clear texel round its edge: a square of half-width
    // r * kDiscMargin draws a disc of radius r.
    static constexpr float kDiscMargin = 32.0f / 31.0f;

    // Triangles the last EndFrame drew.
    int Triangles() const { return triangles_; }

    ImFont* Regular() const { return regular_; }
    ImFont* Bold() const { return bold_; }
    // The pixel size the fonts were rasterised at.
    float BaseSize() const { return baseSize_; }

private:
    ImGuiContext* context_ = nullptr;
    ImFont* regular_ = nullptr;
    ImFont* bold_ = nullptr;
    float baseSize_ = 48.0f;
    int triangles_ = 0;
    GLuint program_ = 0;
    GLuint vao_ = 0;
    GLuint vbo_ = 0;
    GLuint ibo_ = 0;
    GLuint fontTexture_ = 0;
    GLuint discTexture_ = 0;
    GLint projectionLoc_ = -1;
    GLint textureLoc_ = -1;
};

// The font files tried, in order: assets/fonts/ under the assets root, then
// the system's DejaVu fonts.
std::string FindFontFile(bool bold);

}  // namespace app::window
