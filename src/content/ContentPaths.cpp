/*
 * Finds the assets folder by trying NEARMISS_ASSETS, then the install prefix above the running
 * binary, then a path fixed at compile time.
 */
#include "content/ContentPaths.h"

#include <cstdlib>
#include <system_error>

#include <unistd.h>  // readlink: where our binary lives

namespace content {

std::filesystem::path assetDir() {
    if (const char* env = std::getenv("NEARMISS_ASSETS"); env && *env) return env;
    char buf[4096];
    const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n > 0) {
        // readlink adds no terminator, hence the byte held back above.
        buf[n] = 0;
        // From /usr/bin/game this gives /usr/share/nearmiss/assets.
        const std::filesystem::path installed =
            std::filesystem::path(buf).parent_path().parent_path() / "share" / "nearmiss" / "assets";
        std::error_code ec;
        if (std::filesystem::exists(installed / "settings.json", ec)) return installed;
    }
    return NM_SOURCE_ASSET_DIR;
}

}  // namespace content
