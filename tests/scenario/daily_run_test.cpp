// The daily run as players meet it: from the main menu's DAILY RUN, two players on the same day
// get the same traffic (the same vehicles at the same places at the same times), whatever they
// played before; another day gives another race; the day's best and the last seven days' are kept.

#include <array>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include <sys/wait.h>  // WEXITSTATUS

#include <nlohmann/json.hpp>

#include "RaceFixture.h"

namespace {

struct DailyOutput {
    int code = -1;
    std::vector<nlohmann::json> dumps;
};

// A daily run from the menu on `date`, after `menuSeconds` in the menu: the gas held from the
// start, a dump every 5 s of the race.
DailyOutput dailyRun(const TempDir& dir, const std::string& name, const std::string& date, double menuSeconds,
                     const std::string& extra = "") {
    const std::filesystem::path script = dir.path / (name + ".script");
    std::ofstream(script) << extra << "wait " << menuSeconds
                          << "\nclick Button_Daily_Run\nframes 5\ntouch 1 1000 50\n"
                             "frames 300\ndump\nframes 300\ndump\nframes 300\ndump\n";
    const std::string cmd = std::string(NM_NEARMISS_EXE) + " --headless --data-dir " +
                            (dir.path / name).string() + " --set daily.date=" + date + " --script " +
                            script.string() + " 2>/dev/null";
    DailyOutput r;
    FILE* p = popen(cmd.c_str(), "r");
    std::array<char, 1 << 16> buf{};
    std::string out;
    while (std::fgets(buf.data(), buf.size(), p)) out += buf.data();
    const int status = pclose(p);
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::size_t at = 0;
    while (at < out.size()) {
        const std::size_t nl = out.find('\n', at);
        const std::string line = out.substr(at, nl - at);
        if (!line.empty() && line[0] == '{') r.dumps.push_back(nlohmann::json::parse(line));
        if (nl == std::string::npos) break;
        at = nl + 1;
    }
    return r;
}

}  // namespace

TEST(DailyRunRace, TheSameDayHasTheSameTrafficAndAnotherDayOther) {
    TempDir dir;
    // Player one goes straight in; player two looks round the menu first and opens the options.
    const DailyOutput one = dailyRun(dir, "one", "2026-12-25", 6);
    const DailyOutput two = dailyRun(dir, "two", "2026-12-25", 9, "wait 2\nclick Button_Options\nwait 1\n");
    const DailyOutput other = dailyRun(dir, "other", "2026-12-26", 6);
    for (const DailyOutput* r : {&one, &two, &other}) {
        ASSERT_EQ(r->code, 0);
        ASSERT_EQ(r->dumps.size(), 3u);
    }
    ASSERT_EQ(one.dumps[0]["daily"]["date"], "2026-12-25");
    EXPECT_EQ(one.dumps[0]["scene"], two.dumps[0]["scene"]);
    EXPECT_EQ(one.dumps[0]["globals"]["selectedCar"], two.dumps[0]["globals"]["selectedCar"]);
    int vehicles = 0;
    for (std::size_t i = 0; i < 3; ++i) {
        const auto& a = one.dumps[i]["traffic"]["active"];
        vehicles += static_cast<int>(a.size());
        EXPECT_EQ(a, two.dumps[i]["traffic"]["active"]) << "at " << (i + 1) * 5 << " s of the race";
        EXPECT_EQ(one.dumps[i]["car"]["z"], two.dumps[i]["car"]["z"]);
        EXPECT_NE(a, other.dumps[i]["traffic"]["active"]) << "the next day is another race";
    }
    EXPECT_GT(vehicles, 5) << "there was traffic to compare";
}

TEST(DailyRunRace, TheDaysBestAndTheLastSevenAreKept) {
    TempDir dir;
    // Three runs on one folder: two on the 23rd, one on the 27th; each ends in a crash, refused
    // a continue, and goes back to the menu.
    auto run = [&](const std::string& date) {
        const std::filesystem::path script = dir.path / "s.script";
        std::ofstream(script) << "wait 6\nclick Button_Daily_Run\nframes 5\ntouch 1 1000 50\nwait 60\n"
                                 "click Button_Continue_No\nwait 2\ndump\nclick Button_MainMenu_GameOver\n"
                                 "wait 3\ndump\n";
        const std::string cmd = std::string(NM_NEARMISS_EXE) + " --headless --data-dir " +
                                (dir.path / "data").string() + " --set daily.date=" + date + " --script " +
                                script.string() + " 2>/dev/null";
        FILE* p = popen(cmd.c_str(), "r");
        std::array<char, 1 << 16> buf{};
        std::vector<nlohmann::json> dumps;
        while (std::fgets(buf.data(), buf.size(), p)) dumps.push_back(nlohmann::json::parse(buf.data()));
        pclose(p);
        return dumps;
    };
    const auto a = run("2026-12-23");
    ASSERT_EQ(a.size(), 2u);
    ASSERT_EQ(a[0]["gameState"], "FINISHED");
    const int first = a[0]["results"]["score"].get<int>();
    ASSERT_GT(first, 0) << "the 23rd's race scores (a near miss before its crash)";
    EXPECT_EQ(a[0]["daily"]["best"].get<int>(), first);
    EXPECT_FALSE(a[1].contains("daily")) << "back in the menu, the day's run is over";
    EXPECT_EQ(a[1]["globals"]["selectedCar"], 0) << "the lent car went back";

    const auto b = run("2026-12-23");
    ASSERT_EQ(b.size(), 2u);
    EXPECT_EQ(b[0]["results"]["score"], a[0]["results"]["score"]) << "the same day, the same race";
    EXPECT_EQ(b[0]["daily"]["best"].get<int>(), first);

    const auto c = run("2026-12-27");
    ASSERT_EQ(c.size(), 2u);
    const auto& week = c[0]["daily"]["lastDays"];
    ASSERT_EQ(week.size(), 7u);
    // The 21st to the 27th: the 23rd's best, nothing on the 24th to the 26th, today's last.
    EXPECT_EQ(week[2].get<int>(), first);
    EXPECT_EQ(week[3].get<int>(), 0);
    EXPECT_EQ(week[5].get<int>(), 0);
    ASSERT_GT(c[0]["results"]["score"].get<int>(), 0);
    EXPECT_EQ(week[6].get<int>(), c[0]["results"]["score"].get<int>());
    EXPECT_EQ(c[0]["daily"]["best"], c[0]["results"]["score"]);
}
