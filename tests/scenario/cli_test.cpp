// The headless runner as a user runs it: the script contract, exit codes and determinism.

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <sys/wait.h>  // WEXITSTATUS: the runner's exit code

#include <nlohmann/json.hpp>

#include "RaceFixture.h"

namespace {

struct RunResult {
    int code;
    std::string out;
};

// env: assignments put before the command, e.g. "NEARMISS_ASSETS=/tmp/x".
RunResult runNearmiss(const std::string& args, const std::string& script = "", const std::string& env = "") {
    TempDir d;
    std::string cmd = env + " " + std::string(NM_NEARMISS_EXE) + " --headless --data-dir " +
                      (d.path / "data").string() + " " + args;
    if (!script.empty()) {
        std::ofstream(d.path / "s.txt") << script;
        cmd += " --script " + (d.path / "s.txt").string();
    }
    cmd += " 2>&1";
    RunResult r{0, {}};
    FILE* p = popen(cmd.c_str(), "r");
    std::array<char, 4096> buf{};
    while (std::fgets(buf.data(), buf.size(), p)) r.out += buf.data();
    const int status = pclose(p);
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

const char* kRaceScript = R"(# a short race with steering and pedals
touch 1 1000 50
wait 3
tilt 0.1
frames 30
tilt 0 0 -1
key p down
key p up
wait 1
key o down
wait 1
release 1
dump
)";

TEST(Cli, SameSeedAndScriptGiveTheSameBytes) {
    const RunResult a = runNearmiss("--seed 7 --level DESERT --car 2", kRaceScript);
    const RunResult b = runNearmiss("--seed 7 --level DESERT --car 2", kRaceScript);
    ASSERT_EQ(a.code, 0) << a.out;
    EXPECT_EQ(a.out, b.out);
    EXPECT_NE(a.out.find("\"scene\":\"lvl_son4\""), std::string::npos) << a.out;
    EXPECT_NE(a.out.find("\"gameState\":\"RUNNING\""), std::string::npos);
}

TEST(Cli, BadInputStopsWithTheLineAndExitCodeTwo) {
    struct Case {
        const char* args;
        const char* script;
        const char* says;
    };
    for (const Case c : {
             Case{"", "wait 1\n\nfly away\n", "line 3"},
             Case{"", "# comment\nframes -4\n", "line 2"},
             Case{"", "key hyperspace down\n", "unknown key"},
             Case{"", "touch 1 10\n", "line 1"},
             Case{"--level JAPAN --car 0", "wait 0.5\ncall Nobody handler\n", "line 2"},
             Case{"--level JAPAN --car 0", "call HUDManager noSuchHandler\n", "no handler"},
             Case{"--level JAPAN --car 0", "call HUDManager gasPressed maybe\n", "not true or false"},
             Case{"--level MOON --car 0", "", "unknown level"},
             Case{"--level JAPAN --car 9", "", "unknown car"},
             // A wait or a frame count beyond a day of game time would silently run nothing.
             Case{"", "wait 1\nwait 1e300\n", "line 2: wait is longer than a day"},
             Case{"", "wait 1e18\n", "line 1: wait is longer than a day"},
             Case{"", "frames 60\nframes 10000000000\n", "line 2: frames is more than a day"},
         }) {
        const RunResult r = runNearmiss(c.args, c.script);
        EXPECT_EQ(r.code, 2) << c.script << r.out;
        EXPECT_NE(r.out.find(c.says), std::string::npos) << "expected '" << c.says << "' in: " << r.out;
        EXPECT_EQ(r.out.find("{\"frame\""), std::string::npos) << "nothing half-done";
    }
}

// Command lines the game cannot honour: each is refused before the boot with exit code 2 and a
// message that names the option, where they once ran (or aborted) as if nothing were wrong.
TEST(Cli, BadCommandLinesAreRefusedNamingTheOption) {
    TempDir d;
    const std::string data = (d.path / "data").string();
    std::ofstream(d.path / "s.txt") << "frames 1\n";
    const std::string script = " --script " + (d.path / "s.txt").string();
    std::filesystem::create_directories(d.path / "folder");
    {
        std::ofstream big(d.path / "big.txt");
        const std::string lines(1 << 20, '\n');
        for (int i = 0; i < 17; ++i) big << lines;  // 17 MiB of blank lines: valid, but over the cap
    }
    struct Case {
        std::string args;
        const char* says;
    };
    const Case cases[] = {
        {"--data-dir " + std::string(5000, 'd') + script, "--data-dir: the path has 5000 characters"},
        {"--data-dir " + (d.path / "s.txt").string() + script, "--data-dir: "},
        {"--data-dir ''" + script, "--data-dir: "},
        {"--seed -1" + script, "--seed: '-1'"},
        {"--seed 18446744073709551616" + script, "--seed: '18446744073709551616'"},
        {"--size 1280x720x3" + script, "--size: '1280x720x3'"},
        {"--size ''" + script, "--size: ''"},
        {"--level ''" + script, "--level: unknown level ''"},
        {"--minutes nan --autopilot", "--minutes: 'nan'"},
        {"--minutes inf --autopilot", "--minutes: 'inf'"},
        {"--script /dev/zero", "--script: /dev/zero is not a regular file"},
        {"--script " + (d.path / "folder").string(), "is not a regular file"},
        {"--script " + (d.path / "big.txt").string(), "over the cap"},
        {"--script - < /dev/zero", "standard input holds more than"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.substr(0, 100));
        std::string cmd = std::string(NM_NEARMISS_EXE) + " --headless " + c.args;
        if (c.args.find("--data-dir") == std::string::npos) cmd += " --data-dir " + data;
        cmd += " 2>&1";
        std::string out;
        FILE* p = popen(cmd.c_str(), "r");
        std::array<char, 4096> buf{};
        while (std::fgets(buf.data(), buf.size(), p)) out += buf.data();
        const int status = pclose(p);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2) << out;
        EXPECT_NE(out.find(c.says), std::string::npos)
            << "expected '" << c.says << "' in: " << out.substr(0, 400);
        EXPECT_EQ(out.find("{\"frame\""), std::string::npos) << "nothing ran";
    }
}

TEST(Cli, HandlersCanBeCalledFromAScript) {
    const RunResult r =
        runNearmiss("--level JAPAN --car 1",
                    "call HUDManager gasPressed true\nwait 4\ndump\ncall HUDManager brakePressed 1\n"
                    "wait 0.1\ndump\n");
    ASSERT_EQ(r.code, 0) << r.out;
    EXPECT_NE(r.out.find("\"timesBrakePressed\":1"), std::string::npos) << r.out;
}

// The motion model's numbers as a script shows them: full gas, then the brake, then a coast.
TEST(Cli, ScriptedRacesShowTheMotionModel) {
    struct Case {
        int car;
        double top;
        int gear;
    };
    for (const Case c : {Case{0, 170.5, 6}, Case{6, 289.5, 7}}) {
        const RunResult r =
            runNearmiss("--no-traffic --level JAPAN --car " + std::to_string(c.car),
                        "touch 1 1000 50\nwait 80\ndump\nrelease 1\ntouch 2 100 50\nwait 0.5\ndump\n"
                        "wait 5\ndump\n");
        ASSERT_EQ(r.code, 0) << r.out;
        std::istringstream lines(r.out);
        std::string top, braking, floor;
        std::getline(lines, top);
        std::getline(lines, braking);
        std::getline(lines, floor);
        const auto a = nlohmann::json::parse(top), b = nlohmann::json::parse(braking),
                   f = nlohmann::json::parse(floor);
        EXPECT_NEAR(a["car"]["speed"].get<double>(), c.top - 1.5 / 60, 1e-3) << r.out;
        EXPECT_EQ(a["car"]["gear"].get<int>(), c.gear);
        // Half a second of braking: 107.5 a second, 1.5 of drag while no rev animation runs, and 12
        // of skid above 120 (20 above 200). The pedals are sampled in the fixed step, so the brake
        // may bite a frame or two late.
        const double lost = a["car"]["speed"].get<double>() - b["car"]["speed"].get<double>();
        EXPECT_GE(lost, 107.5 * 28 / 60);
        EXPECT_LE(lost, (109.0 + 20.0) * 30 / 60 + 1e-3);
        EXPECT_DOUBLE_EQ(f["car"]["speed"].get<double>(), 25.0) << "braking stops at the cruising floor";
    }
}

// Content that is missing or broken stops the game at start with its own exit code.
TEST(Cli, ABrokenBuildFailsLoudlyAtStart) {
    TempDir assets;
    std::filesystem::copy(NM_SOURCE_ASSET_DIR, assets.path, std::filesystem::copy_options::recursive);
    std::ofstream(assets.path / "cars" / "car3.json") << "{ this is not json";
    const RunResult r =
        runNearmiss("--level JAPAN --car 0", "dump\n", "NEARMISS_ASSETS=" + assets.path.string());
    EXPECT_EQ(r.code, 3) << r.out;
    EXPECT_NE(r.out.find("car3.json"), std::string::npos) << r.out;
}

TEST(Cli, AutopilotPrintsItsSummary) {
    const RunResult r = runNearmiss("--autopilot --minutes 0.5");
    ASSERT_EQ(r.code, 0) << r.out;
    EXPECT_NE(r.out.find("\"autopilot\":true"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\"frames\":1800"), std::string::npos) << r.out;
}

}  // namespace
