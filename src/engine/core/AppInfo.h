#pragma once
// What the game tells its player about itself: the version and where it keeps its files. The app
// fills it at boot; screens (the about panel) read it. Empty paths mean "not known here".

#include <filesystem>
#include <string>

namespace engine {

struct AppInfo {
    std::string version;
    std::filesystem::path dataFolder;        // saved data (prefs.sqlite3) and the caches
    std::filesystem::path settingsFile;      // the player's settings overrides
    std::filesystem::path logFile;           // the running log
    std::filesystem::path screenshotFolder;  // where F9 writes its pictures

    static AppInfo& get() {
        static AppInfo info;
        return info;
    }
};

}  // namespace engine
