#pragma once
// A blob shadow kept on the floor under its object every physics step,
// fading out with the object's height and optionally tilting with the floor.

#include <cstdint>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/math.h"

namespace eng {
class SceneObject;
}
namespace eng::render {
class Renderer;
}

namespace game {

class ShadowCaster : public eng::Component {
  public:
    // How far down the floor is looked for.
    static constexpr float RayLength = 100.0f;

    void Describe(eng::FieldVisitor& v) override;

  private:
    void OnStarted() override;
    void OnPhysicsStep(float dt) override;
    eng::render::Renderer& ShadowRenderer();

    eng::Handle<eng::SceneObject> shadow;
    std::uint32_t mask = 0;
    float fadeoutDistance = 0.0f;
    float floorMargin = 0.0f;
    bool alignWithNormal = false;
    eng::Handle<eng::render::Renderer> shadowRenderer;
};

// The shadow's alpha at `height` above the floor: opaque on it, clear from
// `fadeoutDistance` up; the height counts in hundredths, halves to even.
float ShadowAlpha(float height, float fadeoutDistance);

// The shortest rotation that turns `from` onto `to` (both non-zero).
glm::quat FromToRotation(glm::vec3 from, glm::vec3 to);

}  // namespace game
