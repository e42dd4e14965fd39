// The game as a player starts it after something went wrong on disk: it plays on with defaults,
// keeps what it can, and says so in its log.

#include <array>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include <sys/wait.h>  // WEXITSTATUS

#include <nlohmann/json.hpp>

#include "RaceFixture.h"

namespace {

struct Outcome {
    int code;
    std::string out;
};

// Runs a shell command line; its exit code and what it printed (both streams).
Outcome runCommand(const std::string& cmd) {
    Outcome o{0, {}};
    FILE* p = popen(cmd.c_str(), "r");
    std::array<char, 4096> buf{};
    while (std::fgets(buf.data(), buf.size(), p)) o.out += buf.data();
    const int status = pclose(p);
    o.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return o;
}

Outcome play(const std::filesystem::path& dataDir, const std::string& extra = "") {
    return runCommand(std::string(NM_NEARMISS_EXE) + " --headless --autopilot --minutes 0.05 --data-dir '" +
                      dataDir.string() + "' " + extra + " 2>&1");
}

TEST(Faults, ADamagedPreferenceFileIsKeptAsideAndTheGameStarts) {
    TempDir d;
    std::ofstream(d.path / "prefs.sqlite3") << "this was a database once" << std::string(5000, '\x7f');
    const Outcome o = play(d.path);
    EXPECT_EQ(o.code, 0) << o.out;
    EXPECT_NE(o.out.find("\"autopilot\":true"), std::string::npos) << o.out;
    bool keptAside = false;
    for (const auto& e : std::filesystem::directory_iterator(d.path))
        if (e.path().filename().string().rfind("prefs.sqlite3.damaged", 0) == 0) keptAside = true;
    EXPECT_TRUE(keptAside) << "the damaged file is moved aside, not deleted";
    EXPECT_TRUE(std::filesystem::exists(d.path / "prefs.sqlite3")) << "and a fresh store replaces it";
}

TEST(Faults, TheLogFileKeepsTheRunsStory) {
    TempDir d;
    const Outcome o = play(d.path);
    ASSERT_EQ(o.code, 0) << o.out;
    std::ifstream log(d.path / "nearmiss.log");
    const std::string text((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("prefs:"), std::string::npos) << "info lines reach the file even headless: " << text;
}

TEST(Faults, AnUnusableDataFolderStillPlaysInMemory) {
    TempDir d;
    std::ofstream(d.path / "not-a-folder") << "x";
    const Outcome o = play(d.path / "not-a-folder" / "data");
    EXPECT_EQ(o.code, 0) << o.out;
    EXPECT_NE(o.out.find("\"autopilot\":true"), std::string::npos) << o.out;
    EXPECT_NE(o.out.find("prefs"), std::string::npos) << "the log says why nothing is saved: " << o.out;
}

// No sound device (OpenAL finds no backend that opens): the windowed game says so once, plays on
// silently with its sound logic running, and keeps the player's choices.
TEST(Faults, WithoutASoundDeviceTheWindowedGamePlaysSilently) {
    TempDir d;
    std::ofstream(d.path / "menu.txt")
        << "wait 5\nclick Button_Agree_Start\ncall MManager switchLanguageTo de\n"
           "frames 5\ndump\n";
    // The off-screen video driver needs no display; Mesa draws in software. The GL driver's own
    // allocations at exit are not ours to judge in the sanitizer build.
    const std::string cmd =
        "SDL_VIDEODRIVER=offscreen LIBGL_ALWAYS_SOFTWARE=1 ALSOFT_DRIVERS=nm-no-such-backend "
        "ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 " +
        std::string(NM_NEARMISS_EXE) + " --windowed --size 640x360 --data-dir '" + d.path.string() +
        "' --script '" + (d.path / "menu.txt").string() + "' 2>&1";
    const Outcome o = runCommand(cmd);
    ASSERT_EQ(o.code, 0) << o.out;
    EXPECT_NE(o.out.find("[warning] audio: no sound device could be opened; the game plays silently"),
              std::string::npos)
        << o.out;
    const auto dumpAt = o.out.find("{\"");
    ASSERT_NE(dumpAt, std::string::npos) << o.out;
    const auto dump = nlohmann::json::parse(o.out.substr(dumpAt, o.out.find('\n', dumpAt) - dumpAt));
    EXPECT_EQ(dump["scene"], "menu");
    EXPECT_FALSE(dump["sound"]["playing"].empty()) << "the menu music plays, silently";

    std::ofstream(d.path / "look.txt") << "frames 1\ndump\n";
    const Outcome again = play(d.path, "--script '" + (d.path / "look.txt").string() + "'");
    EXPECT_NE(again.out.find("\"language\":\"de\""), std::string::npos)
        << "the choice was saved: " << again.out;
}

}  // namespace
