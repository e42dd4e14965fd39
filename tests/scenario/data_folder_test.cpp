// The data folder as someone else may have left it: links to elsewhere under the names of the
// game's files, FIFOs that would block a reader or writer forever, a settings file nested too
// deep. The game boots, writes nothing outside the folder, and says what it refused.

#include <sys/stat.h>  // mkfifo
#include <sys/wait.h>  // WEXITSTATUS
#include <unistd.h>    // symlink

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "RaceFixture.h"

namespace {

namespace fs = std::filesystem;

struct BootRun {
    int code;
    std::string out;
};

// Boots into the menu with data in dir and runs a few frames. `timeout` turns a boot that blocks
// on a FIFO into a failure instead of a hung test run.
BootRun bootWith(const fs::path& dir, const std::string& extra = "") {
    std::ofstream(dir.parent_path() / "s.txt") << "wait 5\ndump\n";
    const std::string cmd = "timeout 120 " + std::string(NM_NEARMISS_EXE) + " --headless --data-dir " +
                            dir.string() + " --script " + (dir.parent_path() / "s.txt").string() + " " +
                            extra + " 2>&1";
    BootRun r{0, {}};
    FILE* p = popen(cmd.c_str(), "r");
    std::array<char, 4096> buf{};
    while (std::fgets(buf.data(), buf.size(), p)) r.out += buf.data();
    const int status = pclose(p);
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

TEST(DataFolder, LinksPlantedUnderTheGamesFileNamesAreNeverFollowed) {
    TempDir t;
    const fs::path data = t.path / "data";
    const fs::path outside = t.path / "outside";
    fs::create_directories(data);
    fs::create_directories(outside);
    const char* names[] = {"nearmiss.log",         "analytics.jsonl",    "prefs.sqlite3",
                           "gameservices.sqlite3", "remote_config.json", "screenshot1.png"};
    for (const char* name : names)
        ASSERT_EQ(::symlink((outside / name).c_str(), (data / name).c_str()), 0) << name;

    // The sample promotion list makes the game log analytics events too.
    const BootRun r =
        bootWith(data, "--set promo.source=" NM_SOURCE_ASSET_DIR "/promo/sample-remote-config.json");
    EXPECT_EQ(r.code, 0) << r.out;
    EXPECT_NE(r.out.find("\"scene\":\"menu\""), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("analytics.jsonl: is a symbolic link; refused"), std::string::npos) << r.out;
    for (const auto& entry : fs::directory_iterator(outside))
        ADD_FAILURE() << "written outside: " << entry.path();
    EXPECT_NE(r.out.find("nearmiss.log: is a symbolic link; refused"), std::string::npos) << r.out;
    // The stores were made afresh inside the folder, the links kept aside.
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(data / "prefs.sqlite3")));
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(data / "gameservices.sqlite3")));
}

TEST(DataFolder, FifosInThePlaceOfTheLogAndSettingsAreRefusedAtOnce) {
    TempDir t;
    const fs::path data = t.path / "data";
    fs::create_directories(data);
    ASSERT_EQ(::mkfifo((data / "nearmiss.log").c_str(), 0600), 0);
    ASSERT_EQ(::mkfifo((data / "settings.json").c_str(), 0600), 0);

    const BootRun r = bootWith(data);
    EXPECT_EQ(r.code, 0) << r.out;
    EXPECT_NE(r.out.find("\"scene\":\"menu\""), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("nearmiss.log: is not a regular file; refused"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("settings.json: is not a regular file; refused"), std::string::npos) << r.out;
}

TEST(DataFolder, ASettingsFileNestedTooDeepIsIgnoredAndTheGameBoots) {
    TempDir t;
    const fs::path data = t.path / "data";
    fs::create_directories(data);
    std::ofstream(data / "settings.json")
        << "{\"sound.volume\": " << std::string(100000, '[') << "0" << std::string(100000, ']') << "}";
    const BootRun r = bootWith(data);
    EXPECT_EQ(r.code, 0) << r.out;
    EXPECT_NE(r.out.find("\"scene\":\"menu\""), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("nests deeper than 64 levels"), std::string::npos) << r.out;
}

}  // namespace
