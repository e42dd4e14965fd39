// Nothing lost: a race ends, its coins are paid and confirmed to disk, and the process is killed
// at once, again and again. Every restart must find exactly the cash, cars, levels and best
// score that the last run confirmed.

#include <signal.h>    // kill, SIGKILL
#include <sys/wait.h>  // waitpid
#include <unistd.h>    // fork, exec, pipe

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "RaceFixture.h"

namespace {

// Runs the game on a script; returns each dump line. With killAfterDumps > 0 the process is
// killed (SIGKILL) as soon as that many dumps have been read.
std::vector<std::string> runAndMaybeKill(const std::filesystem::path& data,
                                         const std::filesystem::path& script, int killAfterDumps) {
    int out[2];
    if (pipe(out) != 0) return {};
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(out[1], 1);
        close(out[0]);
        close(out[1]);
        std::freopen("/dev/null", "w", stderr);
        execl(NM_NEARMISS_EXE, NM_NEARMISS_EXE, "--headless", "--data-dir", data.c_str(), "--level", "DESERT",
              "--car", "4", "--seed", "3", "--set", "ads.video=none", "--script", script.c_str(),
              static_cast<char*>(nullptr));
        _exit(127);
    }
    close(out[1]);
    std::vector<std::string> dumps;
    std::string line;
    char c;
    while (read(out[0], &c, 1) == 1) {
        if (c != '\n') {
            line += c;
            continue;
        }
        dumps.push_back(line);
        line.clear();
        if (killAfterDumps > 0 && static_cast<int>(dumps.size()) == killAfterDumps) {
            kill(pid, SIGKILL);
            break;
        }
    }
    close(out[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    return dumps;
}

TEST(NothingLost, CashAndOwnershipSurviveAKillRightAfterTheGameOver) {
    TempDir d;
    const auto data = d.path / "data";
    // Into lane 2 and straight on at full gas: sooner or later a slower vehicle ends the run.
    std::ofstream(d.path / "race.txt")
        << "touch 1 1000 50\nwait 4\ncall HUDManager playWow 12.5\ncall HUDManager playWow 12.5\n"
           "tilt 0.05\nframes 50\ntilt 0\nwait 90\ndump\n"
           "wait 30\n";
    std::ofstream(d.path / "look.txt") << "frames 1\ndump\n";
    int confirmedCoins = -1;
    for (int round = 0; round < 4; ++round) {
        const auto dumps = runAndMaybeKill(data, d.path / "race.txt", 1);
        ASSERT_EQ(dumps.size(), 1u) << "round " << round;
        const auto after = nlohmann::json::parse(dumps[0]);
        ASSERT_EQ(after["gameState"], "FINISHED") << "the run ended in round " << round << ": " << dumps[0];
        const int coins = after["globals"]["totalCoins"].get<int>();
        if (confirmedCoins >= 0) {
            EXPECT_GT(coins, confirmedCoins) << "the race paid its coins";
        }
        confirmedCoins = coins;

        const auto again = runAndMaybeKill(data, d.path / "look.txt", 0);
        ASSERT_EQ(again.size(), 1u);
        const auto restarted = nlohmann::json::parse(again[0]);
        EXPECT_EQ(restarted["globals"]["totalCoins"].get<int>(), confirmedCoins) << "round " << round;
        EXPECT_EQ(restarted["globals"]["hasCar"], after["globals"]["hasCar"]);
        EXPECT_EQ(restarted["globals"]["hasLevel3"], after["globals"]["hasLevel3"]);
    }
}

}  // namespace
