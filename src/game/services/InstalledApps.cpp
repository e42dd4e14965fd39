/*
 * Finds a desktop entry by trying the data folders in order and stopping at the first hit; the id
 * is checked before it becomes part of a path.
 */
#include "game/services/InstalledApps.h"

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace game {

namespace {

std::vector<std::filesystem::path> dataFolders() {
    std::vector<std::filesystem::path> out;
    // The XDG rules ignore relative entries.
    const auto add = [&](const std::string& dir) {
        if (!dir.empty() && dir.front() == '/') out.emplace_back(dir);
    };
    // A relative XDG_DATA_HOME leaves no user folder at all, since HOME is read only when the
    // variable is unset or empty.
    if (const char* home = std::getenv("XDG_DATA_HOME"); home && *home)
        add(home);
    else if (const char* user = std::getenv("HOME"); user && *user)
        add(std::string(user) + "/.local/share");
    std::string dirs = "/usr/local/share:/usr/share";
    if (const char* env = std::getenv("XDG_DATA_DIRS"); env && *env) dirs = env;
    std::size_t start = 0;
    // With "/a:/b" the pieces start at 0 and 3; the last end is clamped to 5, so start becomes 6
    // and the loop ends.
    while (start <= dirs.size()) {
        const std::size_t end = std::min(dirs.find(':', start), dirs.size());
        add(dirs.substr(start, end - start));
        start = end + 1;
    }
    return out;
}

}  // namespace

bool isValidPackageId(std::string_view id) {
    if (id.empty() || id.size() > 255 || id.front() == '.') return false;
    if (id.find("..") != std::string_view::npos) return false;
    // unsigned char, because isalnum is undefined for negative values.
    for (unsigned char c : id)
        if (!std::isalnum(c) && c != '.' && c != '_' && c != '-') return false;
    return true;
}

bool isDesktopAppInstalled(std::string_view packageId) {
    if (!isValidPackageId(packageId)) return false;
    const std::string entry = std::string(packageId) + ".desktop";
    for (const auto& dir : dataFolders())
        if (std::filesystem::exists(dir / "applications" / entry)) return true;
    return false;
}

}  // namespace game
