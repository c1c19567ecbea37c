#pragma once

#include <string_view>

namespace toolbox::Constants {

// The category under which the toolbox's data-asset kinds are offered for
// creation in the editor; nothing reads it at run time.
inline constexpr std::string_view CreateMenuCategory = "Toolbox";

}  // namespace toolbox::Constants
