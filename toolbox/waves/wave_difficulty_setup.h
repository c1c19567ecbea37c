#pragma once
// What one wave spawns: groups of templates, each with how many objects it
// contributes, spread over the wave's duration.

#include <memory>
#include <optional>
#include <vector>

#include "engine/assets/data_asset.h"

namespace eng {
class FieldVisitor;
class Template;
}  // namespace eng

namespace toolbox {

struct WavePrefabSetup {
    // Each spawn of the group picks one at random.
    std::vector<std::shared_ptr<const eng::Template>> Prefabs;
    int Amount = 0;

    void Describe(eng::FieldVisitor& v);
};

class WaveDifficultySetup : public eng::DataAsset {
  public:
    // Reordered in place by every start of a wave of this setup.
    std::vector<WavePrefabSetup>& WavePrefabs() { return wavePrefabs; }
    const std::vector<WavePrefabSetup>& WavePrefabs() const { return wavePrefabs; }
    float Duration() const { return duration; }

    void Describe(eng::FieldVisitor& v) override;
    // Every group needs a template to spawn from.
    std::optional<Problem> Validate() const override;

  private:
    std::vector<WavePrefabSetup> wavePrefabs;
    float duration = 0.0f;
};

}  // namespace toolbox
