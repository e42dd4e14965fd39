#pragma once
// Where the game's data files are: the installed folder, or the source tree's assets/ in a build.

#include <filesystem>

namespace content {

// The assets folder: $NEARMISS_ASSETS when set, else the one next to the binary's install prefix,
// else the source tree's (for builds run from the build folder).
std::filesystem::path assetDir();

}  // namespace content
