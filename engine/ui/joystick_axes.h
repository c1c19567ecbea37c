#pragma once

#include <glm/geometric.hpp>
#include <glm/vec2.hpp>

#include <cmath>

namespace eng::ui {

// (finger - centre) / radius, shortened to length 1 when longer. A radius
// that is not a positive number gives no axes at all.
inline glm::vec2 JoystickAxes(glm::vec2 finger, glm::vec2 centre, float radius) {
    if (!(radius > 0.0f) || !std::isfinite(radius)) return glm::vec2(0.0f);
    const glm::vec2 axes = (finger - centre) / radius;
    const float length = glm::length(axes);
    if (!std::isfinite(length)) return glm::vec2(0.0f);
    return length > 1.0f ? axes / length : axes;
}

}  // namespace eng::ui
