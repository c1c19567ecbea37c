/*
 * Stores an editable triangle mesh together with a bounded log of vertex edits, each stamped with
 * the change count it produced. Writers advance the count and log a range; a reader passes the
 * last count it saw and gets one range spanning everything written since, or the whole mesh once
 * the log no longer reaches back that far.
 */
#include "engine/physics/mesh_source.h"

#include <algorithm>

namespace eng::physics {

namespace {
// Enough to cover a frame's edits between two physics flushes.
constexpr size_t kKeptEdits = 4096;
}

EditableMesh::EditableMesh(std::vector<glm::vec3> positions, std::vector<uint32_t> indices)
    : positions_(std::move(positions)), indices_(std::move(indices)) {}

void EditableMesh::SetPosition(uint32_t index, const glm::vec3& position) {
    if (index >= positions_.size()) return;
    positions_[index] = position;
    ++changeCount_;
    // Consecutive writes to neighbouring vertices merge into one range.
    if (!edits_.empty()) {
        Edit& last = edits_.back();
        uint32_t end = last.range.first + last.range.count;
        if (index >= last.range.first && index <= end) {
            // Writing just past the end extends the range: first 4, count 2 and index 6 give
            // max(6, 7) - 4 = 3.
            last.range.count = std::max(end, index + 1) - last.range.first;
            last.changeCount = changeCount_;
            return;
        }
    }
    if (edits_.size() == kKeptEdits) {
        // A reader already at the dropped edit's count has seen it, so the remaining edits still
        // answer it; only lower counts fall back to the whole mesh.
        oldestKnown_ = edits_.front().changeCount;
        edits_.erase(edits_.begin());
    }
    edits_.push_back({changeCount_, {index, 1}});
}

void EditableMesh::Set(std::vector<glm::vec3> positions, std::vector<uint32_t> indices) {
    positions_ = std::move(positions);
    indices_ = std::move(indices);
    ++changeCount_;
    edits_.clear();
    oldestKnown_ = changeCount_;
    edits_.push_back({changeCount_, {0, static_cast<uint32_t>(positions_.size())}});
}

VertexRange EditableMesh::ChangedSince(uint64_t changeCount) const {
    if (changeCount >= changeCount_) return {};
    if (changeCount < oldestKnown_) return {0, static_cast<uint32_t>(positions_.size())};
    uint32_t first = UINT32_MAX, end = 0;
    for (auto it = edits_.rbegin(); it != edits_.rend(); ++it) {
        // A merged edit may have started before the asked count; covering more is fine.
        if (it->changeCount <= changeCount) break;
        first = std::min(first, it->range.first);
        end = std::max(end, it->range.first + it->range.count);
    }
    if (first == UINT32_MAX) return {};
    return {first, end - first};
}

}  // namespace eng::physics
