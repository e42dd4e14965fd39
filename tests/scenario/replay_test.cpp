// Replays as a player has them: a race driven from a script is recorded, and `--replay FILE
// --headless` runs it again to the same results and the same state, leaves the preference store
// as it was, and refuses a file that is not the one recorded.

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <sys/wait.h>  // WEXITSTATUS: the runner's exit code

#include <nlohmann/json.hpp>

#include "RaceFixture.h"
#include "engine/ui/Widgets.h"
#include "game/race/ReplayFile.h"
#include "support/QuickRace.h"

namespace {

struct RunResult {
    int code = -1;
    std::string out;  // standard output
};

RunResult run(const std::string& args) {
    RunResult r;
    const std::string cmd = std::string(NM_NEARMISS_EXE) + " --headless " + args + " 2>/dev/null";
    FILE* p = popen(cmd.c_str(), "r");
    std::array<char, 1 << 16> buf{};
    while (std::fgets(buf.data(), buf.size(), p)) r.out += buf.data();
    const int status = pclose(p);
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

std::string lastLine(const std::string& s) {
    const std::size_t end = s.find_last_not_of('\n');
    if (end == std::string::npos) return {};
    const std::size_t start = s.rfind('\n', end);
    return s.substr(start == std::string::npos ? 0 : start + 1,
                    end - (start == std::string::npos ? 0 : start + 1) + 1);
}

std::vector<std::uint8_t> readBytes(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeBytes(const std::filesystem::path& p, const std::vector<std::uint8_t>& b) {
    std::ofstream(p, std::ios::binary)
        .write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

// A race in the desert with the fastest car: a pause and its resume, a flash, a weave through
// traffic with a near miss, a crash, the continue offer taken (the video watched), a second weave
// and a second crash that ends the run on its game-over screen.
std::string raceScript() {
    std::string s =
        "wait 4\ntouch 1 1000 50\ntilt 0.06\nwait 1\ncall HUDManager pausePressed\nwait 1\n"
        "click Button_Resume\nwait 0.5\ncall HUDManager selektorPressed true\nframes 20\n"
        "call HUDManager selektorPressed false\n";
    const double tilts[] = {0.06, -0.06, 0.0, -0.04, 0.07, 0.0};
    for (int i = 0; i < 12; ++i) s += "tilt " + std::to_string(tilts[i % 6]) + "\nwait 1.3\n";
    s += "wait 3\nclick Button_Continue_Watch\nwait 1\nad finish\nwait 1\n";
    for (int i = 0; i < 12; ++i) s += "tilt " + std::to_string(tilts[(i + 3) % 6]) + "\nwait 1.3\n";
    return s + "wait 10\ndump\n";
}

class ReplayRun : public ::testing::Test {
  protected:
    TempDir dir;
    std::filesystem::path recorded = dir.path / "recorded";
    std::filesystem::path script = dir.path / "race.script";
    std::string lastDump;

    void SetUp() override {
        std::ofstream(script) << raceScript();
        const RunResult r =
            run("--level DESERT --car 6 --data-dir " + recorded.string() + " --script " + script.string());
        ASSERT_EQ(r.code, 0) << r.out;
        lastDump = lastLine(r.out);
    }
    std::filesystem::path lastReplay() const { return recorded / "replays" / "last.nmreplay"; }
    RunResult replay(const std::filesystem::path& file, const std::string& dataDir) {
        return run("--replay " + file.string() + " --data-dir " + (dir.path / dataDir).string());
    }
};

}  // namespace

TEST_F(ReplayRun, ReplaysToTheSameResultsAndStateAndWritesNothing) {
    const auto dump = nlohmann::ordered_json::parse(lastDump);
    ASSERT_EQ(dump["gameState"], "FINISHED");
    ASSERT_GE(dump["stats"]["timesCrashed"].get<int>(), 2) << "two crashes, one continued";
    ASSERT_GE(dump["results"]["nearMisses"].get<int>(), 1);
    ASSERT_TRUE(std::filesystem::exists(lastReplay()));
    EXPECT_TRUE(std::filesystem::exists(recorded / "replays" / "best-DESERT-car6.nmreplay"));

    const RunResult r = replay(lastReplay(), "watcher");
    ASSERT_EQ(r.code, 0) << r.out;
    const auto out = nlohmann::ordered_json::parse(r.out);
    EXPECT_TRUE(out["verified"].get<bool>());
    EXPECT_EQ(out["score"], dump["results"]["score"]);
    EXPECT_EQ(out["distanceKm"], dump["results"]["distanceKm"]);
    EXPECT_EQ(out["nearMisses"], dump["results"]["nearMisses"]);
    // The whole state, byte for byte: frames, clocks, car, traffic, HUD, coins in memory.
    EXPECT_EQ(out["state"].dump(), dump.dump());

    // Nothing the replay paid or recorded reached the watcher's store.
    const RunResult saved = run("save show --data-dir " + (dir.path / "watcher").string());
    const RunResult fresh = run("save show --data-dir " + (dir.path / "fresh").string());
    EXPECT_EQ(saved.out, fresh.out);
}

TEST_F(ReplayRun, OneBitChangedOrAnotherVersionIsRefused) {
    const std::vector<std::uint8_t> good = readBytes(lastReplay());
    ASSERT_GT(good.size(), 100u);
    std::vector<std::uint8_t> flipped = good;
    flipped[good.size() / 2] ^= 0x08;
    writeBytes(dir.path / "flipped.nmreplay", flipped);
    RunResult r = replay(dir.path / "flipped.nmreplay", "a");
    EXPECT_EQ(r.code, 2);
    EXPECT_EQ(r.out, "") << "a refused replay plays nothing";

    // Another game's version, with its checksum made right.
    game::ReplayData d;
    std::string reason;
    ASSERT_TRUE(game::decodeReplay(good.data(), good.size(), d, reason)) << reason;
    d.gameVersion = "0.0.1";
    writeBytes(dir.path / "old.nmreplay", game::encodeReplay(d));
    EXPECT_EQ(replay(dir.path / "old.nmreplay", "b").code, 2);
}

TEST_F(ReplayRun, AReplayThatMissesItsRecordedResultsFails) {
    // The same race with a score it never reached (the file otherwise sound).
    const std::vector<std::uint8_t> good = readBytes(lastReplay());
    game::ReplayData d;
    std::string reason;
    ASSERT_TRUE(game::decodeReplay(good.data(), good.size(), d, reason)) << reason;
    EXPECT_EQ(game::encodeReplay(d), good) << "reading and writing again changes nothing";
    d.results.score += 10;
    writeBytes(dir.path / "boasting.nmreplay", game::encodeReplay(d));
    const RunResult r = replay(dir.path / "boasting.nmreplay", "c");
    EXPECT_EQ(r.code, 1);
    const auto out = nlohmann::ordered_json::parse(r.out);
    EXPECT_FALSE(out["verified"].get<bool>());
    EXPECT_EQ(out["recorded"]["score"].get<int>(), out["score"].get<int>() + 10);
}

TEST_F(ReplayRun, ALeaderboardScoreWhoseReplayDoesNotVerifyIsMarked) {
    const auto dump = nlohmann::ordered_json::parse(lastDump);
    const std::string score = std::to_string(dump["results"]["score"].get<int>());
    std::filesystem::path kept;
    for (const auto& f : std::filesystem::directory_iterator(recorded / "replays"))
        if (f.path().filename().string().rfind("score-", 0) == 0) kept = f.path();
    ASSERT_FALSE(kept.empty()) << "the posted score keeps its race's replay";

    const std::filesystem::path look = dir.path / "look.script";
    std::ofstream(look) << "wait 8\nclick Button_Scores\nwait 1\ndump\n";
    auto shownScore = [&] {
        const RunResult r = run("--data-dir " + recorded.string() + " --script " + look.string());
        EXPECT_EQ(r.code, 0);
        const auto j = nlohmann::ordered_json::parse(lastLine(r.out));
        return j["serviceScreen"]["rows"].at(0)["score"].get<std::string>();
    };
    EXPECT_EQ(shownScore(), score);

    std::vector<std::uint8_t> bytes = readBytes(kept);
    bytes[bytes.size() / 3] ^= 0x01;
    writeBytes(kept, bytes);
    EXPECT_EQ(shownScore(), score + " ?") << "a replay changed after the race";
    std::filesystem::remove(kept);
    EXPECT_EQ(shownScore(), score + " ?") << "a replay that is gone";
}

// Watching a replay says so over the view, with its speed; a race being driven shows no such word.
TEST_F(ReplayRun, AReplayBeingWatchedSaysSoOverTheView) {
    const auto labelShown = [](app::Game& g) -> const engine::UILabel* {
        engine::GameObject* o = g.engine().find("Label_Replay");
        if (!o || !o->activeInHierarchy()) return nullptr;
        return o->getComponent<engine::UILabel>();
    };
    {
        app::Game live(nmtest::quickRaceOptions((dir.path / "live").string(), "DESERT", 6));
        live.boot();
        live.runFrames(120);
        EXPECT_EQ(labelShown(live), nullptr) << "a race being driven is no replay";
    }
    app::Options o = nmtest::quickRaceOptions((dir.path / "watcher").string(), "DESERT", 6);
    o.level.reset();
    o.car.reset();
    o.replay = lastReplay().string();
    app::Game watched(o);
    watched.boot();
    watched.runFrames(120);
    const engine::UILabel* label = labelShown(watched);
    ASSERT_NE(label, nullptr) << "no word over the view while a replay plays";
    EXPECT_EQ(label->text, "REPLAY");
}
