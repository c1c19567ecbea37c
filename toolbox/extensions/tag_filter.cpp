/*
 * Matches tags against an authored list by linear search, with a switch that lets everything
 * through.
 */
#include "toolbox/extensions/tag_filter.h"

#include <algorithm>

#include "engine/assets/fields.h"

namespace toolbox {

bool TagFilter::Contains(std::string_view tag) const {
    return std::find(targetTags.begin(), targetTags.end(), tag) != targetTags.end() || !EnableFilter;
}

void TagFilter::Remove(std::string_view tag) {
    auto it = std::find(targetTags.begin(), targetTags.end(), tag);
    // Erases one entry only: a tag added twice is still listed after one Remove.
    if (it != targetTags.end()) targetTags.erase(it);
}

void TagFilter::Describe(eng::FieldVisitor& v) {
    v.Field("EnableFilter", EnableFilter);
    v.Field("targetTags", targetTags);
}

}  // namespace toolbox
