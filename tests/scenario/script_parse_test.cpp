// The script parser on its own: what it accepts, and lines that only look blank.

#include <sys/resource.h>  // wait4's rusage: the child's peak memory
#include <sys/wait.h>
#include <unistd.h>  // fork

#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "app/Script.h"

namespace {

TEST(ScriptParse, AcceptsEveryCommandAndSkipsBlankLines) {
    std::istringstream in(
        "# header\n\n  \t\nwait 1.5\nframes 3\ntouch 2 10.5 20\nrelease 2\ntilt 0.1\ntilt 0 0.5 -1\n"
        "key f9 down\nclick Button_GAS\npress Button_BRAKE up\ncall HUDManager carPressed 3\nad "
        "finish\ndump\r\n"
        "\v\f\n");
    std::vector<app::ScriptCommand> cmds;
    std::string error;
    ASSERT_TRUE(app::parseScript(in, cmds, error)) << error;
    ASSERT_EQ(cmds.size(), 12u);
    EXPECT_EQ(cmds[0].line, 4);
    EXPECT_DOUBLE_EQ(cmds[0].seconds, 1.5);
    EXPECT_EQ(cmds[2].id, 2);
    EXPECT_FLOAT_EQ(cmds[2].x, 10.5f);
    EXPECT_FLOAT_EQ(cmds[4].z, -1.0f) << "tilt X alone keeps the default Y and Z";
    EXPECT_FLOAT_EQ(cmds[5].y, 0.5f);
    EXPECT_EQ(cmds[9].arg(), "3");
    EXPECT_TRUE(cmds[9].hasArg);
    EXPECT_EQ(cmds[11].type, app::ScriptCommand::Type::Dump);
}

TEST(ScriptParse, WaitsAndFrameCountsStopAtADayOfGameTime) {
    struct Case {
        const char* line;
        bool ok;
    };
    for (const Case c : {Case{"wait 86400", true}, Case{"wait 86400.5", false}, Case{"wait 1e300", false},
                         Case{"frames 5184000", true}, Case{"frames 5184001", false},
                         Case{"frames 9223372036854775807", false}}) {
        std::istringstream in(std::string("dump\n") + c.line + "\n");
        std::vector<app::ScriptCommand> cmds;
        std::string error;
        EXPECT_EQ(app::parseScript(in, cmds, error), c.ok) << c.line << ": " << error;
        if (!c.ok) {
            EXPECT_EQ(error.rfind("line 2: ", 0), 0u) << error;
        }
    }
}

// A script at the size cap, of the shortest command, parses in memory of the order of its own
// size (once 2.45 GB for 100 MB of script). Parsed in a child, so that its peak is its own.
TEST(ScriptParse, ALongScriptTakesMemoryInProportionToItsSize) {
    std::string text;
    text.reserve(app::MAX_SCRIPT_BYTES);
    while (text.size() + 5 <= app::MAX_SCRIPT_BYTES) text += "dump\n";
    long parentKb = 0;
    {
        std::ifstream status("/proc/self/status");
        for (std::string line; std::getline(status, line);)
            if (line.rfind("VmRSS:", 0) == 0) parentKb = std::stol(line.substr(6));
    }
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        std::vector<app::ScriptCommand> cmds;
        std::string error;
        const bool ok = app::parseScript(std::string_view(text), cmds, error);
        _exit(ok && cmds.size() == text.size() / 5 ? 0 : 1);
    }
    int status = 0;
    rusage usage{};
    ASSERT_EQ(wait4(child, &status, 0, &usage), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    // 3.3 million commands; 16 bytes of memory per byte of script leaves room for the vector.
    EXPECT_LT(usage.ru_maxrss - parentKb, long(16 * app::MAX_SCRIPT_BYTES / 1024))
        << "peak " << usage.ru_maxrss << " KiB";
}

}  // namespace
