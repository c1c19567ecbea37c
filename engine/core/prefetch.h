#pragma once
// Asking for memory ahead of use: walks over records scattered in memory
// (components, Bullet's objects, transforms) fetch the next few while the
// current one is worked on.

#include <cstddef>

namespace eng {

// The lines at p, p + 64, ... below p + bytes (a record that starts inside a
// line and ends in the next one needs one byte more than its size asked);
// `ForWrite` when it is about to be written.
template <bool ForWrite = false>
inline void PrefetchLines(const void* p, std::size_t bytes) {
    const auto* at = static_cast<const char*>(p);
    for (std::size_t offset = 0; offset < bytes; offset += 64) __builtin_prefetch(at + offset, ForWrite ? 1 : 0);
}

}  // namespace eng
