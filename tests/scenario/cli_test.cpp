// The headless runner as a user runs it: the script contract, exit codes and determinism.

#include <array>
#include <cstdio>
#include <fstream>
#include <string>

#include <sys/wait.h>  // WEXITSTATUS: the runner's exit code

#include "RaceFixture.h"

namespace {

struct RunResult {
    int code;
    std::string out;
};

RunResult runNearmiss(const std::string& args, const std::string& script = "") {
    TempDir d;
    std::string cmd =
        std::string(NM_NEARMISS_EXE) + " --headless --data-dir " + (d.path / "data").string() + " " + args;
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
             Case{"--level JAPAN --car 0", "call RaceController noSuchHandler\n", "no handler"},
             Case{"--level JAPAN --car 0", "call RaceController gasPressed maybe\n", "not true or false"},
             Case{"--level MOON --car 0", "", "unknown level"},
             Case{"--level JAPAN --car 9", "", "unknown car"},
         }) {
        const RunResult r = runNearmiss(c.args, c.script);
        EXPECT_EQ(r.code, 2) << c.script << r.out;
        EXPECT_NE(r.out.find(c.says), std::string::npos) << "expected '" << c.says << "' in: " << r.out;
        EXPECT_EQ(r.out.find("{\"frame\""), std::string::npos) << "nothing half-done";
    }
}

TEST(Cli, HandlersCanBeCalledFromAScript) {
    const RunResult r =
        runNearmiss("--level JAPAN --car 1",
                    "call RaceController gasPressed true\nwait 2\ndump\ncall RaceController brakePressed 1\n"
                    "wait 0.1\ndump\n");
    ASSERT_EQ(r.code, 0) << r.out;
    EXPECT_NE(r.out.find("\"timesBrakePressed\":1"), std::string::npos) << r.out;
}

TEST(Cli, AutopilotPrintsItsSummary) {
    const RunResult r = runNearmiss("--autopilot --minutes 0.5");
    ASSERT_EQ(r.code, 0) << r.out;
    EXPECT_NE(r.out.find("\"autopilot\":true"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\"frames\":1800"), std::string::npos) << r.out;
}

}  // namespace
