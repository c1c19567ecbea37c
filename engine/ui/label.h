#pragma once
// Text with rich-text tags (<b>, <i>, <color=...>, <size=...>, <sprite=N>,
// ...). Headless the label keeps its string; the window draws the tags.

#include "engine/core/math.h"
#include "engine/ui/element.h"

#include <string>
#include <string_view>
#include <vector>

namespace eng::ui {

class SpriteSet;
class Sprite;

class Label : public UiElement {
public:
    // Authored.
    std::string text;
    SpriteSet* spriteSet = nullptr;
    Color color = Color::White();
    float fontSize = 36.0f;

    const std::string& Text() const { return text; }
    void SetText(std::string value) { text = std::move(value); }
    // The text without its tags; inline sprites are left out.
    std::string PlainText() const;
    // The N of every <sprite=N> tag, in order.
    std::vector<int> SpriteIndices() const;
    // Entry N of the sprite set; null without a set or out of range.
    Sprite* SpriteAt(int index) const;

    bool IsTouchTarget() const override { return false; }
    void Describe(FieldVisitor& v) override;
};

// Rich text on plain strings. Only known tags are tags: anything else in
// angle brackets (or an unclosed '<') is text.
std::string StripRichText(std::string_view text);
std::vector<int> SpriteTagIndices(std::string_view text);

}  // namespace eng::ui
