#pragma once
// Materials: shared data assets (one instance per asset for the run) holding
// named colour and float properties ("_Color", "_Progress", ...). A renderer
// that writes to its material first takes its own copy, so the shared asset
// stays as authored.

#include "engine/assets/data_asset.h"
#include "engine/core/math.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace eng::render {

inline constexpr std::string_view kColorProperty = "_Color";
// A material with this float is drawn as a ring filled that far (0 to 1).
inline constexpr std::string_view kProgressProperty = "_Progress";

struct ColorProperty {
    std::string name;
    Color value = Color::White();
    void Describe(FieldVisitor& v);
};

struct FloatProperty {
    std::string name;
    float value = 0.0f;
    void Describe(FieldVisitor& v);
};

class Material : public DataAsset {
  public:
    // "_Color" is the `color` field; other names live in the lists.
    Color GetColor(std::string_view name = kColorProperty) const;
    void SetColor(std::string_view name, Color value);
    void SetColor(Color value) { SetColor(kColorProperty, value); }
    bool HasColor(std::string_view name) const;

    // An unknown float reads as 0.
    float GetFloat(std::string_view name) const;
    void SetFloat(std::string_view name, float value);
    bool HasFloat(std::string_view name) const;

    // Moves on at every write, so a reader can tell it has what it last read.
    uint64_t Version() const { return version_; }

    // A new, unshared material with the same name and properties.
    std::unique_ptr<Material> Copy() const;

    const std::vector<ColorProperty>& Colors() const { return colors; }
    const std::vector<FloatProperty>& Floats() const { return floats; }

    void Describe(FieldVisitor& v) override;

  private:
    uint64_t version_ = 0;
    Color color = Color::White();
    std::vector<ColorProperty> colors;
    std::vector<FloatProperty> floats;
};

}  // namespace eng::render
