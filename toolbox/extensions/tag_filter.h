#pragma once
// An authored tag filter: disabled it lets every tag through, enabled only
// the listed ones (exact, case-sensitive).

#include <string>
#include <string_view>
#include <vector>

namespace eng {
class FieldVisitor;
}

namespace toolbox {

class TagFilter {
  public:
    bool EnableFilter = false;

    const std::vector<std::string>& TargetTags() const { return targetTags; }
    bool Contains(std::string_view tag) const;
    // A tag already listed is listed again.
    void Add(std::string tag) { targetTags.push_back(std::move(tag)); }
    // The first occurrence, if any.
    void Remove(std::string_view tag);

    void Describe(eng::FieldVisitor& v);

  private:
    std::vector<std::string> targetTags;
};

}  // namespace toolbox
