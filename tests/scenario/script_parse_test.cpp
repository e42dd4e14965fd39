// The script parser on its own: what it accepts, and lines that only look blank.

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
    EXPECT_EQ(cmds[9].arg, "3");
    EXPECT_TRUE(cmds[9].hasArg);
    EXPECT_EQ(cmds[11].type, app::ScriptCommand::Type::Dump);
}

}  // namespace
