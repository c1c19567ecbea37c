#pragma once
// Easing curves: map progress 0..1 to an eased fraction, exact at both ends
// (0 gives 0, 1 gives 1).

#include <optional>
#include <string_view>

namespace eng::tween {

enum class Ease {
    Linear,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InSine,
    OutSine,
    InOutSine,
    InBack,
    OutBack,
    InOutBack,
    OutBounce,
};

inline constexpr int kEaseCount = static_cast<int>(Ease::OutBounce) + 1;

float Evaluate(Ease ease, float t);  // t is clamped to 0..1

std::string_view EaseName(Ease ease);
std::optional<Ease> EaseFromName(std::string_view name);

}  // namespace eng::tween
