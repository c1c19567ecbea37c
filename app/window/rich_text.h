#pragma once
// Rich text as the window draws it: a label's string cut into runs of one
// style each. Tags that are not known stay text, as the label's own
// plain-text view treats them.

#include "engine/core/math.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace app::window {

struct TextRun {
    std::string text;        // empty for a sprite or a line break
    int sprite = -1;         // the N of <sprite=N>, else -1
    bool lineBreak = false;  // '\n' or <br>
    bool bold = false;
    bool italic = false;
    std::optional<eng::Color> color;  // from <color=...>; none: the label's colour
    float sizeScale = 1.0f;           // from <size=...>, relative to the label's size
    float absoluteSize = 0.0f;        // <size=N> in pixels (0: use sizeScale)
};

// Colours: "#RGB", "#RRGGBB", "#RRGGBBAA" or a name (white, black, red,
// green, blue, yellow, orange, purple, grey/gray). Anything else: none.
std::optional<eng::Color> ParseTagColor(std::string_view value);

std::vector<TextRun> ParseRichText(std::string_view text);

}  // namespace app::window
