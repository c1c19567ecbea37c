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

    // (Re)creates the target when the size changed; false with a message
    // when the driver refuses the framebuffer.
    bool Resize(int width, int height, std::string* error);
    void Bind() const;
    int Width() const { return width_; }
    int Height() const { return height_; }
    GLuint Framebuffer() const { return fbo_; }
    void Release();

private:
    GLuint fbo_ = 0;
    GLuint color_ = 0;
    GLuint depth_ = 0;
    int width_ = 0;
    int height_ = 0;
};

}  // namespace app::window
