#pragma once
// The 2D layer over the 3D scene, drawn into an ImGui draw list: particles
// and floating-text popups (under the UI), then the UI elements in draw
// order with their views' transitions.

#include "app/window/rich_text.h"

#include <epoxy/gl.h>
#include <glm/mat2x2.hpp>
#include <glm/vec2.hpp>

#include <map>
#include <set>
#include <string>
#include <vector>

struct ImDrawList;

namespace eng {
class World;
}
namespace eng::render {
struct DrawList;
}
namespace eng::ui {
class Label;
class Sprite;
class UiElement;
}

namespace app::window {

class ImGuiLayer;

// Sprite images as GL textures, loaded on first use from the assets'
// images/ folder (then the assets root). A missing or unreadable file is
// reported once, naming the sprite and the file; such sprites draw as
// plain colour.
class TextureCache {
public:
    struct Texture {
        GLuint id = 0;
        int width = 0;
        int height = 0;
    };
    TextureCache() = default;
    TextureCache(const TextureCache&) = delete;
    TextureCache& operator=(const TextureCache&) = delete;
    ~TextureCache() { Release(); }

    const Texture* Get(const eng::ui::Sprite& sprite);
    void Release();

private:
    std::map<std::string, Texture> textures_;
    std::set<std::string> failed_;
};

// A 2D affine map m·p + t of ImGui points (y down) with an alpha: what the
// views an element sits in (their transitions) and the scale and rotation of
// its object and ancestors make of it.
struct ViewEffect {
    glm::mat2 m{1.0f};
    glm::vec2 offset{0.0f};
    float alpha = 1.0f;
    bool hidden = false;
    glm::vec2 Apply(glm::vec2 p) const { return m * p + offset; }
    bool IsIdentity() const { return m == glm::mat2(1.0f) && offset == glm::vec2(0.0f); }
    // How much lengths grow, for line widths and culling.
    float Scale() const;
    // This map after `inner`: p -> this(inner(p)).
    ViewEffect After(const ViewEffect& inner) const;
};

class UiDrawer {
public:
    explicit UiDrawer(ImGuiLayer& imgui) : imgui_(imgui) {}

    // The draw list's particles and popups, then the world's UI.
    void Draw(eng::World& world, const eng::render::DrawList& scene, ImDrawList& list, int width, int height);

private:
    void DrawParticles(eng::World& world, const eng::render::DrawList& scene, ImDrawList& list);
    void DrawPopups(eng::World& world, const eng::render::DrawList& scene, ImDrawList& list);
    void DrawUi(eng::World& world, ImDrawList& list);
    void DrawElement(eng::ui::UiElement& element, const ViewEffect& effect, ImDrawList& list);
    void DrawText(ImDrawList& list, const std::vector<TextRun>& runs, glm::vec2 min, glm::vec2 max, float fontSize,
                  unsigned baseColor, float alpha, const eng::ui::Label* label, bool outline = false);
    const std::vector<TextRun>& Parse(const std::string& text);

    ImGuiLayer& imgui_;
    TextureCache textures_;
    int width_ = 0;
    int height_ = 0;
    std::map<std::string, std::vector<TextRun>> parsed_;  // label text → runs, reused between frames
};

}  // namespace app::window
