#pragma once
// Small OpenGL helpers for the window: shader programs and an offscreen
// colour + depth target that frames are drawn into (so a screenshot reads
// the same pixels whether or not a window is shown).

#include <epoxy/gl.h>

#include <string>

namespace app::window {

// Compiles and links; 0 and a message on failure.
GLuint MakeProgram(const char* vertexSource, const char* fragmentSource, std::string* error);

class RenderTarget {
public:
    RenderTarget() = default;
    RenderTarget(const RenderTarget&) = delete;
    RenderTarget& operator=(const RenderTarget&) = delete;
    ~RenderTarget() { Release(); }

    // (Re)creates the target when the size or sample count changed; false
    // with a message when the driver refuses the framebuffer. More than one
    // sample makes a multisampled target (resolve it with ResolveInto).
    bool Resize(int width, int height, std::string* error, int samples = 1);
    // Copies (and resolves) the colour into another target of the same size.
    void ResolveInto(const RenderTarget& other) const;
    void Bind() const;
    int Width() const { return width_; }
    int Height() const { return height_; }
    GLuint Framebuffer() const { return fbo_; }
    void Release();

private:
    GLuint fbo_ = 0;
    GLuint color_ = 0;
    GLuint colorBuffer_ = 0;
    GLuint depth_ = 0;
    int width_ = 0;
    int height_ = 0;
    int samples_ = 1;
};

}  // namespace app::window
