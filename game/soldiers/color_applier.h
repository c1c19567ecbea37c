#pragma once
// Colours a soldier and its items for its side, on each renderer's own
// material copy.

#include <vector>

#include "engine/core/component.h"
#include "engine/core/handle.h"

namespace eng::render {
class Renderer;
}

namespace game {

class ColorApplier : public eng::Component {
  public:
    eng::Handle<eng::render::Renderer> soldierRenderer;
    std::vector<eng::Handle<eng::render::Renderer>> itemRenderers;

    void ApplyColors(bool isEnemy);
    void Describe(eng::FieldVisitor& v) override;
};

}  // namespace game
