/*
 * Declares the easing curves together with the table that links each one to its text name.
 */
#pragma once
// Easing curves: map progress 0..1 to an eased fraction, exact at both ends
// (0 gives 0, 1 gives 1).

#include "engine/text/enum_name.h"

#include <array>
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

// Holds only while OutBounce is the last enumerator and the values run from 0 without gaps.
inline constexpr int kEaseCount = static_cast<int>(Ease::OutBounce) + 1;

// Extend this together with the enum. A missing row still compiles: it is zero-filled into Linear
// with an empty name, and the new curve has no text.
constexpr std::array<text::EnumEntry<Ease>, kEaseCount> EnumEntries(Ease) {
    return {{{Ease::Linear, "Linear"},
             {Ease::InQuad, "InQuad"},
             {Ease::OutQuad, "OutQuad"},
             {Ease::InOutQuad, "InOutQuad"},
             {Ease::InCubic, "InCubic"},
             {Ease::OutCubic, "OutCubic"},
             {Ease::InOutCubic, "InOutCubic"},
             {Ease::InSine, "InSine"},
             {Ease::OutSine, "OutSine"},
             {Ease::InOutSine, "InOutSine"},
             {Ease::InBack, "InBack"},
             {Ease::OutBack, "OutBack"},
             {Ease::InOutBack, "InOutBack"},
             {Ease::OutBounce, "OutBounce"}}};
}

// The result is not clamped: Back curves go below 0 or above 1 on the way.
float Evaluate(Ease ease, float t);  // t is clamped to 0..1

std::string_view EaseName(Ease ease);
std::optional<Ease> EaseFromName(std::string_view name);

}  // namespace eng::tween
