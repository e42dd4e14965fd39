#pragma once
// Whether a game is installed on this desktop: a desktop entry "<package id>.desktop" in the
// "applications" folder of one of the XDG data folders ($XDG_DATA_HOME or ~/.local/share, then
// $XDG_DATA_DIRS or /usr/local/share:/usr/share).

#include <string_view>

namespace game {

// A package id as a desktop entry name may hold it: letters, digits, '.', '_', '-', at most 255
// characters, no leading dot, no "..". Anything else is never looked up as a file.
bool isValidPackageId(std::string_view id);

// False for an invalid id. May throw std::filesystem::filesystem_error on an unreadable folder.
bool isDesktopAppInstalled(std::string_view packageId);

}  // namespace game
