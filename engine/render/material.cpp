/*
 * Stores a material's colours and floats by name and finds them by linear search through short
 * lists, with "_Color" kept apart in its own field. Both setters and Describe raise the version,
 * which is how a reader holding an earlier number notices a possible change.
 */
#include "engine/render/material.h"

#include "engine/assets/fields.h"

namespace eng::render {

void ColorProperty::Describe(FieldVisitor& v) {
    v.Field("name", name);
    v.Field("value", value);
}

void FloatProperty::Describe(FieldVisitor& v) {
    v.Field("name", name);
    v.Field("value", value);
}

Color Material::GetColor(std::string_view name) const {
    if (name == kColorProperty) return color;
    for (const auto& c : colors)
        if (c.name == name) return c.value;
    // An unknown colour reads as white, so HasColor is the way to tell a missing name from a white
    // one.
    return Color::White();
}

void Material::SetColor(std::string_view name, Color value) {
    // Counts even when the value stays the same: a new version means written, not different.
    ++version_;
    if (name == kColorProperty) {
        color = value;
        return;
    }
    for (auto& c : colors)
        if (c.name == name) {
            c.value = value;
            return;
        }
    colors.push_back({std::string(name), value});
}

bool Material::HasColor(std::string_view name) const {
    if (name == kColorProperty) return true;
    for (const auto& c : colors)
        if (c.name == name) return true;
    return false;
}

float Material::GetFloat(std::string_view name) const {
    for (const auto& f : floats)
        if (f.name == name) return f.value;
    return 0.0f;
}

void Material::SetFloat(std::string_view name, float value) {
    ++version_;
    for (auto& f : floats)
        if (f.name == name) {
            f.value = value;
            return;
        }
    floats.push_back({std::string(name), value});
}

bool Material::HasFloat(std::string_view name) const {
    for (const auto& f : floats)
        if (f.name == name) return true;
    return false;
}

// The fields are assigned directly, not through the setters, so the copy's version starts again at
// 0 and cannot be compared with the source's.
std::unique_ptr<Material> Material::Copy() const {
    auto copy = std::make_unique<Material>();
    copy->SetName(Name());
    copy->color = color;
    copy->colors = colors;
    copy->floats = floats;
    return copy;
}

void Material::Describe(FieldVisitor& v) {
    ++version_;  // the visitor may write the fields
    DataAsset::Describe(v);
    v.Field("color", color);
    v.Field("colors", colors);
    v.Field("floats", floats);
}

}  // namespace eng::render
