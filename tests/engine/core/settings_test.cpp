// Settings: files merge in order, the command line wins, and bad values fall back with a warning.

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "engine/core/Settings.h"
#include "support/LogCapture.h"

namespace {

// Merges two JSON layers and one direct set into the process-wide Settings object, then reads the
// keys back as typed values. A later layer replaces an earlier value of the same key and leaves
// the other keys alone. Because the object is shared, the test clears it first and last, so no key
// leaks between tests.
TEST(Settings, LayersMergeAndTypedReadsFallBack) {
    auto& s = engine::Settings::instance();
    s.clear();
    ASSERT_TRUE(s.mergeText(R"({"ads.video": "ok", "net.timeout": 5, "flag": true, "// flag": "a comment"})",
                            "defaults"));
    ASSERT_TRUE(s.mergeText(R"({"ads.video": "fail", "ratio": 0.25, "list": [1, 2]})", "user"));
    s.set("net.timeout", "7");
    EXPECT_EQ(s.getString("ads.video"), "fail");
    EXPECT_EQ(s.getInt("net.timeout", 0), 7);
    EXPECT_TRUE(s.getBool("flag", false));
    EXPECT_DOUBLE_EQ(s.getDouble("ratio", 0), 0.25);
    EXPECT_EQ(s.getString("list"), "[1,2]") << "non-text values read as their JSON text";
    EXPECT_FALSE(s.has("// flag"));
    EXPECT_EQ(s.getString("missing", "dflt"), "dflt");

    // The capture must exist before the bad read, since the warning is logged during getInt.
    nmtest::LogCapture log;
    s.set("net.timeout", "soon");
    EXPECT_EQ(s.getInt("net.timeout", 5), 5);
    EXPECT_TRUE(log.contains("not an integer"));
    EXPECT_FALSE(s.mergeText("[1, 2, 3]", "broken"));
    EXPECT_FALSE(s.mergeText("{not json", "broken"));
    EXPECT_EQ(s.getString("ads.video"), "fail") << "a bad file changes nothing";
    EXPECT_FALSE(s.mergeFile("/nonexistent/settings.json"));
    s.clear();
}

}  // namespace
