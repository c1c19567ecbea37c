#pragma once
// What the fuzz targets share: the game's classes registered once, the log
// kept quiet, and an assets folder of their own that shows the shipped assets
// (through links) beside the file each input is written to.

#include <string>
#include <string_view>

namespace fuzz {

// Registers every class and points the assets root at the overlay folder;
// safe to call for every input.
void Init();

// Writes `bytes` to `relative` under the overlay (e.g. "templates/Fuzz.json").
void WriteInput(const std::string& relative, std::string_view bytes);

// The overlay folder, removed at exit.
const std::string& OverlayRoot();

}  // namespace fuzz
