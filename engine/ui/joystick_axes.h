#pragma once

#include <glm/geometric.hpp>
#include <glm/vec2.hpp>

#include <algorithm>
#include <cmath>

namespace eng::ui {

// (finger - centre) / radius, shortened to length 1 when longer. A radius
// that is not a positive number gives no axes at all. Within `deadZone` (a
// share of the radius) the axes are 0; past it the length is rescaled so
// that it rises from 0 at the dead zone's edge to 1 at the radius.
inline glm::vec2 JoystickAxes(glm::vec2 finger, glm::vec2 centre, float radius, float deadZone = 0.0f) {
    if (!(radius > 0.0f) || !std::isfinite(radius)) return glm::vec2(0.0f);
    const glm::vec2 axes = (finger - centre) / radius;
    const float length = glm::length(axes);
    if (!std::isfinite(length)) return glm::vec2(0.0f);
    const float dead = std::isfinite(deadZone) ? std::clamp(deadZone, 0.0f, 0.95f) : 0.0f;
    if (dead > 0.0f) {
        if (length <= dead) return glm::vec2(0.0f);
        const float scaled = std::min(1.0f, (length - dead) / (1.0f - dead));
        return axes * (scaled / length);
    }
    return length > 1.0f ? axes / length : axes;
}

}  // namespace eng::ui
