#include "app/window/rich_text.h"

#include <gtest/gtest.h>

#include <string>

namespace app::window {
namespace {

// One character per run kind: text as-is, 'S' sprite, '|' line break, and
// the run's style as a suffix (b bold, i italic, c coloured, size scale).
std::string Describe(const std::vector<TextRun>& runs) {
    std::string out;
    for (const TextRun& r : runs) {
        if (!out.empty()) out += ' ';
        if (r.lineBreak) {
            out += '|';
            continue;
        }
        if (r.sprite >= 0) {
            out += 'S';
            out += std::to_string(r.sprite);
        } else {
            out += '[';
            out += r.text;
            out += ']';
        }
        if (r.bold) out += 'b';
        if (r.italic) out += 'i';
        if (r.color) out += 'c';
        if (r.absoluteSize > 0.0f) {
            out += '@';
            out += std::to_string(int(r.absoluteSize));
        }
        if (r.sizeScale != 1.0f) {
            out += 'x';
            out += std::to_string(int(r.sizeScale * 100.0f));
        }
    }
    return out;
}

TEST(WindowRichText, RunsOfText) {
    struct Case {
        const char* text;
        const char* runs;
    };
    const Case cases[] = {
        {"", ""},
        {"plain", "[plain]"},
        {"<b>Win</b> now", "[Win]b [ now]"},
        {"<b><i>x</i>y</b>z", "[x]bi [y]b [z]"},
        {"<color=#ff0000>red</color>", "[red]c"},
        {"<color=\"yellow\">y</color>", "[y]c"},
        {"<size=50%>s</size>", "[s]x50"},
        {"<size=80>big</size>", "[big]@80"},
        {"Gold <sprite=2> x3", "[Gold ] S2 [ x3]"},
        {"a\nb<br>c", "[a] | [b] | [c]"},
        // Not tags: unknown names, bad sprite numbers, an unclosed '<'.
        {"<wave>hi</wave>", "[<wave>hi</wave>]"},
        {"<sprite=x>", "[<sprite=x>]"},
        {"<sprite=-1>", "[<sprite=-1>]"},
        {"1 < 2", "[1 < 2]"},
        {"<B>caps</B>", "[<B>caps</B>]"},
        // A known tag with a value the window cannot use still is a tag.
        {"<color=nope>t</color>", "[t]"},
        // A stray closing tag changes nothing.
        {"</b>t", "[t]"},
    };
    for (const Case& c : cases) EXPECT_EQ(Describe(ParseRichText(c.text)), c.runs) << c.text;
}

TEST(WindowRichText, TagColours) {
    struct Case {
        const char* value;
        bool valid;
        eng::Color color;
    };
    const Case cases[] = {
        {"#fff", true, {1, 1, 1, 1}},
        {"#FF8000", true, {1, 128 / 255.0f, 0, 1}},
        {"#00000080", true, {0, 0, 0, 128 / 255.0f}},
        {"Red", true, {1, 0, 0, 1}},
        {"#12345", false, {}},
        {"#gg0000", false, {}},
        {"", false, {}},
        {"chartreuse", false, {}},
    };
    for (const Case& c : cases) {
        const auto color = ParseTagColor(c.value);
        ASSERT_EQ(color.has_value(), c.valid) << c.value;
        if (!color) continue;
        EXPECT_FLOAT_EQ(color->r, c.color.r) << c.value;
        EXPECT_FLOAT_EQ(color->g, c.color.g) << c.value;
        EXPECT_FLOAT_EQ(color->b, c.color.b) << c.value;
        EXPECT_FLOAT_EQ(color->a, c.color.a) << c.value;
    }
}

}  // namespace
}  // namespace app::window
