#pragma once
// What the window draws this frame, gathered from a world: meshes with their
// colours (objects on the flash layer as a white flash), playing particle
// effects and live popups. Deterministic order: object creation order.

#include "engine/core/math.h"
#include "engine/render/mesh.h"

#include <glm/mat4x4.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace eng {
class World;
}

namespace eng::render {

struct DrawItem {
    uint64_t objectId = 0;
    std::shared_ptr<const Mesh> mesh;
    glm::mat4 model{1.0f};
    Color color = Color::White();
    bool flash = false;   // on kFlashLayer: drawn white, unlit
    bool shadow = false;  // on kShadowLayer: drawn dark, see-through by the colour's alpha
    // Whether the material has a "_Progress" float, and its value (0 to 1):
    // drawn as a ring in the object's x-z plane filled that far, in place of
    // the mesh.
    bool hasProgress = false;
    float progress = 0.0f;
};

struct ParticleItem {
    uint64_t objectId = 0;
    glm::vec3 position{0.0f};
    Color color = Color::White();
    int count = 0;
    float size = 0.0f;
    float speed = 0.0f;
    float age = 0.0f;  // seconds since the play
    float duration = 0.0f;
    bool loop = false;
};

struct PopupItem {
    std::string text;
    glm::vec3 position{0.0f};
    Color color = Color::White();  // alpha already faded
    float scale = 1.0f;
};

struct DrawList {
    std::vector<DrawItem> meshes;
    std::vector<ParticleItem> particles;
    std::vector<PopupItem> popups;
};

// Visible renderers whose object has a MeshFilter with a mesh or whose
// material has a "_Progress" float, playing
// particle effects, and live popups.
DrawList CollectDrawList(World& world);

}  // namespace eng::render
