/*
 * Splits label text into visible characters and rich text tags. ReadTag decides whether a '<'
 * opens a known tag, Walk feeds the pieces to two callbacks, and the public functions each keep
 * one kind: the plain characters or the sprite numbers. Whatever is not accepted as a tag stays
 * visible.
 */
#include "engine/ui/label.h"

#include "engine/core/scene_object.h"  // before fields.h, whose handle code needs it
#include "engine/assets/fields.h"
#include "engine/ui/sprite.h"

#include <array>
#include <charconv>

namespace eng::ui {

namespace {

constexpr std::array<std::string_view, 14> kTagNames = {
    "b", "i", "u", "s", "color", "size", "alpha", "mark", "sup", "sub", "font", "align", "br", "sprite"};

struct Tag {
    std::size_t length = 0;  // 0: not a tag
    int sprite = -1;         // the N of <sprite=N>
};

// The tag starting at text[pos] == '<'.
Tag ReadTag(std::string_view text, std::size_t pos) {
    const std::size_t close = text.find('>', pos + 1);
    if (close == std::string_view::npos) return {};
    std::string_view body = text.substr(pos + 1, close - pos - 1);
    const bool closing = !body.empty() && body.front() == '/';
    if (closing) body.remove_prefix(1);
    // The name ends at '=' or a space, so "color=red" gives "color"; with neither, the whole body
    // is the name. In "a < b > c" the name is empty, so the '<' is plain text.
    const std::size_t nameEnd = body.find_first_of("= ");
    const std::string_view name = body.substr(0, nameEnd);
    bool known = false;
    for (std::string_view n : kTagNames) known = known || n == name;
    if (!known) return {};
    Tag tag;
    tag.length = close - pos + 1;
    if (name == "sprite") {
        if (closing || nameEnd == std::string_view::npos || body[nameEnd] != '=') return {};
        const std::string_view number = body.substr(nameEnd + 1);
        int value = -1;
        auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), value);
        // The number must fill the rest of the body: "sprite=12" gives 12, while "sprite=1x",
        // "sprite=-1" or a value too big for int leaves the tag as text.
        if (ec != std::errc() || end != number.data() + number.size() || value < 0) return {};
        tag.sprite = value;
    }
    return tag;
}

// A refused '<' is passed on as one character and scanning resumes right after it, so "<<b>x"
// strips to "<x".
template <typename OnText, typename OnTag>
void Walk(std::string_view text, OnText onText, OnTag onTag) {
    std::size_t pos = 0;
    while (pos < text.size()) {
        if (text[pos] == '<') {
            const Tag tag = ReadTag(text, pos);
            if (tag.length > 0) {
                onTag(tag);
                pos += tag.length;
                continue;
            }
        }
        onText(text[pos]);
        ++pos;
    }
}

}  // namespace

std::string StripRichText(std::string_view text) {
    std::string out;
    Walk(text, [&](char c) { out.push_back(c); }, [](const Tag&) {});
    return out;
}

std::vector<int> SpriteTagIndices(std::string_view text) {
    std::vector<int> out;
    Walk(text, [](char) {}, [&](const Tag& t) {
        // Other tags carry -1 and are passed over; repeated sprites are kept, in reading order.
        if (t.sprite >= 0) out.push_back(t.sprite);
    });
    return out;
}

std::string Label::PlainText() const { return StripRichText(text); }
std::vector<int> Label::SpriteIndices() const { return SpriteTagIndices(text); }
Sprite* Label::SpriteAt(int index) const { return spriteSet ? spriteSet->At(index) : nullptr; }

void Label::Describe(FieldVisitor& v) {
    UiElement::Describe(v);
    v.Field("text", text);
    v.Field("spriteSet", spriteSet);
    v.Field("color", color);
    v.Field("fontSize", fontSize);
}

}  // namespace eng::ui
