// The analytics log is a file of ours: events are appended as JSON lines in the data folder, and a
// link planted under its name is refused, never written through.

#include <unistd.h>  // symlink

#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "game/services/Analytics.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;

TEST(AnalyticsFile, EventsAppendAsLinesAndALinkUnderTheNameIsRefused) {
    nmtest::TempDir dir("analytics");
    const fs::path file = dir / std::string(game::LocalAnalytics::FILE_NAME);
    {
        game::LocalAnalytics analytics(dir.path());
        analytics.logEvent("display_cross", {{"adId", "a1"}});
        analytics.logEvent("cross_clicked", {{"adId", "a1"}});
    }
    std::ifstream in(file);
    int lines = 0;
    for (std::string line; std::getline(in, line); ++lines)
        EXPECT_EQ(nlohmann::json::parse(line).at("params").at("adId"), "a1");
    EXPECT_EQ(lines, 2);

    nmtest::TempDir planted("analytics-link");
    const fs::path outside = planted / "outside.jsonl";
    ASSERT_EQ(::symlink(outside.c_str(), (planted / std::string(game::LocalAnalytics::FILE_NAME)).c_str()),
              0);
    nmtest::LogCapture log;
    game::LocalAnalytics analytics(planted.path());
    analytics.logEvent("display_cross", {{"adId", "a1"}});
    EXPECT_FALSE(fs::exists(outside));
    EXPECT_TRUE(log.contains("symbolic link")) << "the log says why events are dropped";
}

}  // namespace
