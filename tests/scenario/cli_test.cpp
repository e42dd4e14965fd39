// The headless runner as a user runs it: the script contract, exit codes and determinism; and the
// save command lines.

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include <signal.h>    // kill: the game that holds the folder
#include <sys/wait.h>  // WEXITSTATUS: the runner's exit code
#include <unistd.h>    // fork, exec

#include <nlohmann/json.hpp>

#include "RaceFixture.h"
#include "engine/audio/Wav.h"
#include "engine/core/Time.h"
#include "engine/platform/FolderLock.h"
#include "engine/prefs/PrefStore.h"
#include "game/save/SaveGameManager.h"
#include "game/save/SecureSaveGameManager.h"
#include "game/save/qnStorage.h"
#include "game/sound/SoundManager.h"
#include "support/AudioMeasure.h"

namespace {

struct RunResult {
    int code;
    std::string out;
};

// The game headless on the data folder `data`; env: assignments put before the command, e.g.
// "NEARMISS_ASSETS=/tmp/x".
RunResult runNearmissOn(const std::filesystem::path& data, const std::string& args,
                        const std::string& script = "", const std::string& env = "") {
    TempDir d;
    std::string cmd =
        env + " " + std::string(NM_NEARMISS_EXE) + " --headless --data-dir '" + data.string() + "' " + args;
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

// The same on a fresh data folder.
RunResult runNearmiss(const std::string& args, const std::string& script = "", const std::string& env = "") {
    TempDir d;
    return runNearmissOn(d.path / "data", args, script, env);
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

// What the player would hear, written by --audio-out: the same seed and script give the same file,
// byte for byte, though the music is made on a thread of its own while the race runs far faster
// than real time (the engine's streamed-clip tests make a clip slowly on purpose).
TEST(Cli, TheSameRaceWritesTheSameSoundByteForByte) {
    TempDir d;
    const char* script = "wait 30\ndump\n";
    auto run = [&](const char* name) {
        const auto wav = d.path / name;
        const RunResult r = runNearmiss(
            "--seed 11 --level SUBURB --car 3 --autopilot --audio-out '" + wav.string() + "'", script);
        EXPECT_EQ(r.code, 0) << r.out;
        std::ifstream in(wav, std::ios::binary);
        return std::vector<char>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    };
    const auto a = run("a.wav");
    const auto b = run("b.wav");
    ASSERT_GT(a.size(), 48000u * 2 * 2 * 29);  // 30 s of 16-bit stereo at 48 kHz
    EXPECT_TRUE(a == b) << "two runs of the same race sound different";
    engine::WavData wav;
    ASSERT_TRUE(engine::readWav(d.path / "a.wav", wav));
    // Every second of the race is heard.
    const auto heard = nmtest::channelOf(wav.samples, wav.channels);
    for (double t = 1; t + 1 <= 30; t += 1)
        EXPECT_GT(nmtest::rmsOf(nmtest::slice(heard, t, t + 1, wav.sampleRate)), 0.005f) << "at " << t;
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

// The dump prints numbers exactly: the pause's time scale is not rounded away.
TEST(Cli, TheDumpShowsThePausesTimeScale) {
    const RunResult r =
        runNearmiss("--level JAPAN --car 0", "wait 6\ncall HUDManager pausePressed\nwait 1\ndump\n");
    ASSERT_EQ(r.code, 0) << r.out;
    EXPECT_NE(r.out.find("\"timeScale\":1e-08"), std::string::npos) << r.out;
}

// Read back in their own type, the dump's numbers are the game's values, to the last bit.
class DumpNumbers : public RaceFixture {};

TEST_F(DumpNumbers, ReadBackTheyAreTheGamesValues) {
    startRace(0, "JAPAN", true, true);
    holdGas();
    engine::Input::setAcceleration({0.037f, 0.0f, -1.0f});
    seconds(9.3);
    game::SoundManager::soundVolume = 0.3f;
    const auto j = nlohmann::json::parse(game->dumpJson());
    const game::CarMover* c = car();
    EXPECT_EQ(j["car"]["speed"].get<float>(), c->getSpeed());
    EXPECT_EQ(j["car"]["rpm"].get<float>(), c->curRpm);
    EXPECT_EQ(j["car"]["horizontal"].get<float>(), c->getHorizontal());
    EXPECT_EQ(j["car"]["x"].get<float>(), c->getPosX());
    EXPECT_EQ(j["car"]["z"].get<float>(), c->getPosZ());
    EXPECT_EQ(j["time"].get<double>(), engine::Time::time());
    EXPECT_EQ(j["realTime"].get<double>(), engine::Time::realtimeSinceStartup());
    EXPECT_EQ(j["timeScale"].get<float>(), engine::Time::timeScale());
    // Floats keep their own short text rather than their double's long one.
    EXPECT_EQ(j["sound"]["soundVolume"].dump(), "0.3") << j["sound"];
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

namespace {

// Saved texts that are not UTF-8 (a hand-edited language, steering and acceleration mode): the
// menu treats the language as one it does not know, and every dump still prints, with U+FFFD for
// each bad byte.
TEST(Cli, SavedTextsThatAreNotUtf8StillDump) {
    TempDir d;
    const std::string bad = "Kling\xff\xfeon\xc3";
    {
        engine::PrefStore& store = engine::PrefStore::instance();
        ASSERT_TRUE(store.open(d.path));
        game::qnStorage::Reset();
        game::SaveGameManager::saveLanguage(bad);
        game::SaveGameManager::saveSteeringMode(bad);
        game::SaveGameManager::saveAccelerationMode(bad);
        store.close();
        game::qnStorage::Reset();
    }
    const std::string replaced = "Kling\xef\xbf\xbd\xef\xbf\xbdon\xef\xbf\xbd";
    for (const char* args : {"", "--level JAPAN --car 0"}) {
        SCOPED_TRACE(args);
        const RunResult r = runNearmissOn(d.path, args, "wait 5\ndump\n");
        ASSERT_EQ(r.code, 0) << r.out;
        const auto at = r.out.find("{\"frame\"");
        ASSERT_NE(at, std::string::npos) << r.out;
        const auto dump = nlohmann::json::parse(r.out.substr(at, r.out.find('\n', at) - at));
        EXPECT_EQ(dump["saved"]["language"], replaced);
        EXPECT_EQ(dump["saved"]["steering"], replaced);
        EXPECT_EQ(dump["saved"]["acceleration"], replaced);
        if (*args == '\0') {
            EXPECT_EQ(dump["scene"], "menu");
            EXPECT_EQ(dump["language"], replaced) << "made current, as any language the table does not know";
        }
    }
}

}  // namespace

namespace {

struct SaveRun {
    int code;
    std::string out;  // standard output: the JSON or the confirmation
    std::string err;  // standard error: refusals and the log
};

// `nearmiss save ARGS --data-dir DATA`.
SaveRun runSave(const std::filesystem::path& data, const std::string& args) {
    TempDir d;
    const std::filesystem::path errFile = d.path / "err.txt";
    const std::string cmd = std::string(NM_NEARMISS_EXE) + " save " + args + " --data-dir '" + data.string() +
                            "' 2>'" + errFile.string() + "'";
    SaveRun r{0, {}, {}};
    FILE* p = popen(cmd.c_str(), "r");
    std::array<char, 4096> buf{};
    while (std::fgets(buf.data(), buf.size(), p)) r.out += buf.data();
    const int status = pclose(p);
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::ifstream in(errFile);
    r.err.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return r;
}

nlohmann::json showSaved(const std::filesystem::path& data) {
    const SaveRun r = runSave(data, "show");
    EXPECT_EQ(r.code, 0) << r.out << r.err;
    return nlohmann::json::parse(r.out, nullptr, false);
}

// Values written through the facades in this process, as a few races and the garage would leave them.
void writeProgress(const std::filesystem::path& data) {
    using game::SaveGameManager;
    using game::SecureSaveGameManager;
    engine::PrefStore& store = engine::PrefStore::instance();
    ASSERT_TRUE(store.open(data));
    game::qnStorage::Reset();
    SecureSaveGameManager::saveTotalCoins(1234, true);
    SaveGameManager::saveTotalMoney(5678, true);
    SecureSaveGameManager::saveHasCar(3, true, true);
    SecureSaveGameManager::saveHasLevel3(true, true);
    SaveGameManager::saveBestSprintScoreNormal(77.5f);
    SaveGameManager::saveSoundVolume(0.3f);
    SaveGameManager::saveSteeringMode("WHEEL");
    SaveGameManager::saveAccelerationMode("AUTO");
    SaveGameManager::saveSpeedLevelForCar(2, 3);
    SaveGameManager::incrementTimesPlayed();
    SaveGameManager::incrementTimesPlayed();
    store.close();
    game::qnStorage::Reset();
}

TEST(SaveCommand, ShowPrintsWhatTheFacadesReadOnAFreshAndOnAUsedFolder) {
    TempDir d;
    const auto data = d.path / "data";
    const nlohmann::json fresh = showSaved(data);
    EXPECT_EQ(fresh["totalCoins"], 500);
    EXPECT_EQ(fresh["totalMoney"], 0);
    EXPECT_EQ(fresh["hasCar"], nlohmann::json::array({false, false, false, false, false, false, false}));
    EXPECT_EQ(fresh["willAuthGoogle"], true);
    EXPECT_EQ(fresh["language"], "");
    EXPECT_EQ(fresh["soundVolume"], 0.0);
    EXPECT_FALSE(std::filesystem::exists(data)) << "showing nothing makes no folder";

    // A first start in the menu: the terms accepted, the language chosen, the first-run volumes.
    const RunResult menu =
        runNearmissOn(data, "", "wait 5\nclick Button_Agree_Start\ncall MManager switchLanguageTo de\n");
    ASSERT_EQ(menu.code, 0) << menu.out;
    writeProgress(data);
    const nlohmann::json used = showSaved(data);
    EXPECT_EQ(used["agreement"], true);
    EXPECT_EQ(used["installedAfter160"], true);
    EXPECT_EQ(used["language"], "de");
    EXPECT_EQ(used["playedOnce"], true);
    EXPECT_EQ(used["musicVolume"], 0.75);
    EXPECT_EQ(used["soundVolume"], 0.3) << "floats print as they were saved";
    EXPECT_EQ(used["totalCoins"], 1234);
    EXPECT_EQ(used["totalMoney"], 5678);
    EXPECT_EQ(used["hasCar"][3], true);
    EXPECT_EQ(used["hasLevel3"], true);
    EXPECT_EQ(used["bestScore"], 77.5);
    EXPECT_EQ(used["steering"], "WHEEL");
    EXPECT_EQ(used["acceleration"], "AUTO");
    EXPECT_EQ(used["cars"][2]["speedLevel"], 3);
    EXPECT_EQ(used["timesPlayed"], 2);
}

TEST(SaveCommand, ResetAsksForYesThenLeavesAFreshInstallation) {
    TempDir d;
    const auto data = d.path / "data";
    const nlohmann::json fresh = showSaved(data);
    writeProgress(data);
    const nlohmann::json used = showSaved(data);
    ASSERT_NE(used, fresh);

    const SaveRun asked = runSave(data, "reset");
    EXPECT_EQ(asked.code, 2);
    EXPECT_NE(asked.err.find("--yes"), std::string::npos) << asked.err;
    EXPECT_EQ(showSaved(data), used) << "without --yes nothing changes";

    const SaveRun reset = runSave(data, "reset --yes");
    EXPECT_EQ(reset.code, 0) << reset.err;
    EXPECT_NE(reset.out.find("fresh installation"), std::string::npos) << reset.out;
    EXPECT_EQ(showSaved(data), fresh);

    // The game agrees: a first start, with the terms to accept again.
    const RunResult next = runNearmissOn(data, "", "wait 5\ndump\n");
    ASSERT_EQ(next.code, 0) << next.out;
    const auto at = next.out.find("{\"frame\"");
    ASSERT_NE(at, std::string::npos) << next.out;
    const auto dump = nlohmann::json::parse(next.out.substr(at, next.out.find('\n', at) - at));
    EXPECT_EQ(dump["globals"]["totalCoins"], 500);
    EXPECT_EQ(dump["menu"]["panels"]["Panel_Agreement"], true) << next.out;
}

// While a game runs on the folder both commands refuse and change nothing; once the game is killed
// the kernel has released its lock and they work again.
TEST(SaveCommand, BothRefuseWhileAGameRunsOnTheFolder) {
    TempDir d;
    const auto data = d.path / "data";
    writeProgress(data);
    const nlohmann::json before = showSaved(data);

    const pid_t game = fork();
    if (game == 0) {
        std::freopen("/dev/null", "w", stdout);
        std::freopen("/dev/null", "w", stderr);
        execl(NM_NEARMISS_EXE, NM_NEARMISS_EXE, "--headless", "--autopilot", "--minutes", "1440",
              "--data-dir", data.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    ASSERT_GT(game, 0);
    // Until the game holds its lock (bounded, so a game that never starts fails the test).
    bool running = false;
    for (int i = 0; i < 600 && !running; ++i) {
        engine::FolderLock probe;
        running = probe.lock(data, true) == engine::FolderLock::Result::BUSY;
        if (!running) {
            probe.release();
            usleep(50 * 1000);
        }
    }
    ASSERT_TRUE(running) << "the game never locked its data folder";

    for (const char* args : {"show", "reset --yes"}) {
        SCOPED_TRACE(args);
        const SaveRun r = runSave(data, args);
        EXPECT_EQ(r.code, 5);
        EXPECT_NE(r.err.find("a game is running on"), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "") << "nothing printed as if it had worked";
    }
    kill(game, SIGKILL);
    int status = 0;
    waitpid(game, &status, 0);
    EXPECT_EQ(showSaved(data), before) << "the refused reset changed nothing; the lock went with the game";
}

}  // namespace

namespace {

TEST(SaveCommand, ShowPrintsSavedTextsThatAreNotUtf8) {
    TempDir d;
    {
        engine::PrefStore& store = engine::PrefStore::instance();
        ASSERT_TRUE(store.open(d.path));
        game::qnStorage::Reset();
        game::SaveGameManager::saveLanguage("de\xff");
        store.close();
        game::qnStorage::Reset();
    }
    EXPECT_EQ(showSaved(d.path)["language"], "de\xef\xbf\xbd");
}

}  // namespace
