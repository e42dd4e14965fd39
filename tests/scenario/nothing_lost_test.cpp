// Nothing lost: a race ends, its coins are paid and confirmed to disk, and the process is killed
// at once, again and again; or the race is run on a full disk or in a read-only data folder; or a
// purchase, a reward or a race's pay is cut short by a kill at any of the game's writes.
// Every restart must find exactly the cash, cars, levels, best score and settings that the last
// run confirmed, and never half of one change that moves value.

#include <signal.h>        // kill, SIGKILL, SIGXFSZ
#include <sys/resource.h>  // setrlimit: a full disk for one process
#include <sys/wait.h>      // waitpid
#include <unistd.h>        // fork, exec, pipe

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "RaceFixture.h"
#include "engine/prefs/PrefStore.h"
#include "game/save/RaceRecords.h"
#include "game/save/SaveGameManager.h"
#include "game/save/SaveHelper.h"
#include "game/save/SecureSaveGameManager.h"
#include "game/save/qnStorage.h"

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

namespace {

struct GameRun {
    int code = -1;
    bool killed = false;  // ended by SIGKILL
    std::vector<nlohmann::json> dumps;
    std::string log;  // standard error
};

// Runs the game headless on a script; `inChild` sets up the fault in the child before exec.
// Standard output and error share one pipe (a full disk would swallow a file): lines that are
// JSON objects are dumps, the rest is the log.
GameRun runGame(const std::filesystem::path& data, const std::filesystem::path& script,
                const std::vector<std::string>& extra, const std::function<void()>& inChild = {}) {
    int out[2];
    if (pipe(out) != 0) return {};
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(out[1], 1);
        dup2(out[1], 2);
        close(out[0]);
        close(out[1]);
        if (inChild) inChild();
        std::vector<std::string> args{"--headless", "--data-dir",     data.string(), "--seed",       "3",
                                      "--set",      "ads.video=none", "--script",    script.string()};
        args.insert(args.end(), extra.begin(), extra.end());
        std::vector<char*> argv{const_cast<char*>(NM_NEARMISS_EXE)};
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        execv(NM_NEARMISS_EXE, argv.data());
        _exit(127);
    }
    close(out[1]);
    GameRun r;
    std::string text;
    char buf[4096];
    for (ssize_t n; (n = read(out[0], buf, sizeof buf)) > 0;) text.append(buf, static_cast<std::size_t>(n));
    close(out[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    std::size_t start = 0;
    for (std::size_t nl; (nl = text.find('\n', start)) != std::string::npos; start = nl + 1) {
        const std::string line = text.substr(start, nl - start);
        if (line.starts_with("{"))
            r.dumps.push_back(nlohmann::json::parse(line, nullptr, false));
        else
            r.log += line + "\n";
    }
    return r;
}

// The progress and choices that must survive: cash, cars, levels, best score and settings.
nlohmann::json progress(const nlohmann::json& dump) {
    nlohmann::json p = dump["saved"];
    p["hasCar"] = dump["globals"]["hasCar"];
    p["hasLevel1"] = dump["globals"]["hasLevel1"];
    p["hasLevel3"] = dump["globals"]["hasLevel3"];
    p["totalCoinsInMemory"] = dump["globals"]["totalCoins"];
    return p;
}

void setWritable(const std::filesystem::path& dir, bool writable) {
    namespace fs = std::filesystem;
    const auto mode =
        writable
            ? fs::perms::owner_write
            : fs::perms::all ^ (fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write);
    for (const auto& e : fs::recursive_directory_iterator(dir))
        fs::permissions(e.path(), writable ? mode : fs::status(e.path()).permissions() & mode,
                        writable ? fs::perm_options::add : fs::perm_options::replace);
    fs::permissions(dir, writable ? mode : fs::status(dir).permissions() & mode,
                    writable ? fs::perm_options::add : fs::perm_options::replace);
}

// A full disk or a read-only data folder during a race: the race plays to its end in memory and
// says why nothing is saved; the next start finds what the run before it confirmed.
TEST(NothingLost, AFullDiskOrAReadOnlyFolderKeepsWhatWasConfirmed) {
    struct Fault {
        const char* name;
        std::function<void(const std::filesystem::path&data)> before, after;
        std::function<void()> inChild;
        const char* logSays;
    };
    const Fault faults[] = {
        // A file-size limit fails writes as a full disk does, for root too. The signal that the
        // limit raises is left as a player's shell leaves it: the game must ignore it itself.
        {"full disk",
         {},
         {},
         [] {
             signal(SIGXFSZ, SIG_DFL);
             rlimit none{0, 0};  // no file may grow at all
             if (setrlimit(RLIMIT_FSIZE, &none) != 0) _exit(125);
         },
         "the last saved file is kept"},
        {"a few kilobytes left",
         {},
         {},
         [] {
             signal(SIGXFSZ, SIG_DFL);
             rlimit few{4096, 4096};  // the first page of a journal does not fit
             if (setrlimit(RLIMIT_FSIZE, &few) != 0) _exit(125);
         },
         "the last saved file is kept"},
        {"read-only folder", [](const std::filesystem::path& data) { setWritable(data, false); },
         [](const std::filesystem::path& data) { setWritable(data, true); },
         [] {
             // Root writes anywhere: the game runs as nobody, as a player without write access.
             if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(125);
         },
         "read-only"},
    };
    for (const Fault& f : faults) {
        SCOPED_TRACE(f.name);
        TempDir d;
        const auto data = d.path / "data";
        // A first start: the terms accepted and the language chosen in the menu.
        std::ofstream(d.path / "menu.txt")
            << "wait 5\nclick Button_Agree_Start\ncall MManager switchLanguageTo de\n"
               "frames 5\ndump\n";
        std::ofstream(d.path / "race.txt") << "touch 1 1000 50\nwait 4\ncall HUDManager playWow 12.5\n"
                                              "tilt 0.05\nframes 50\ntilt 0\nwait 90\ndump\n";
        std::ofstream(d.path / "look.txt") << "frames 1\ndump\n";
        ASSERT_EQ(runGame(data, d.path / "menu.txt", {}).code, 0);
        const GameRun race = runGame(data, d.path / "race.txt", {"--level", "DESERT", "--car", "4"});
        ASSERT_EQ(race.code, 0) << race.log;
        ASSERT_EQ(race.dumps.size(), 1u);
        ASSERT_EQ(race.dumps[0]["gameState"], "FINISHED");
        const GameRun confirmed = runGame(data, d.path / "look.txt", {});
        ASSERT_EQ(confirmed.dumps.size(), 1u);
        const nlohmann::json kept = progress(confirmed.dumps[0]);
        EXPECT_EQ(kept["language"], "de");
        EXPECT_GT(kept["totalCoins"].get<int>(), 0);

        if (f.before) f.before(data);
        const GameRun faulty =
            runGame(data, d.path / "race.txt", {"--level", "DESERT", "--car", "4"}, f.inChild);
        if (f.after) f.after(data);
        EXPECT_EQ(faulty.code, 0) << faulty.log;
        ASSERT_EQ(faulty.dumps.size(), 1u) << faulty.log;
        EXPECT_EQ(faulty.dumps[0]["gameState"], "FINISHED") << "the race went on to its end";
        EXPECT_GT(faulty.dumps[0]["globals"]["totalCoins"].get<int>(), kept["totalCoins"].get<int>())
            << "the race paid in memory";
        EXPECT_NE(faulty.log.find(f.logSays), std::string::npos) << faulty.log;

        const GameRun again = runGame(data, d.path / "look.txt", {});
        ASSERT_EQ(again.dumps.size(), 1u) << again.log;
        EXPECT_EQ(progress(again.dumps[0]), kept) << "the restart finds what was confirmed before the fault";
    }
}

}  // namespace

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using SGM = game::SaveGameManager;
using SSGM = game::SecureSaveGameManager;

// Opens the data folder's store in this process, as the game's boot does, for `use`.
void withStore(const fs::path& data, const std::function<void()>& use) {
    engine::PrefStore& store = engine::PrefStore::instance();
    ASSERT_TRUE(store.open(data));
    game::qnStorage::Reset();
    use();
    store.close();
    game::qnStorage::Reset();
}

// The saved values that purchases, rewards and the race's pay move, as a restart reads them.
json wallet(const fs::path& data) {
    json w;
    withStore(data, [&] {
        w = {{"coins", SSGM::getTotalCoins()},       {"totalMoney", SGM::getTotalMoney()},
             {"timesPlayed", SGM::getTimesPlayed()}, {"bestScore", SGM::getBestSprintScoreNormal()},
             {"car1", SSGM::getHasCar(1)},           {"suburb", SSGM::getHasLevel1()},
             {"forest", SSGM::getHasLevel3()}};
        // The results screen's records, moved by a race's end with its pay.
        std::vector<int> scores;
        game::RaceRecords::getLastScores(game::Level::DESERT, scores);
        w["records"] = {{"races", game::RaceRecords::getTotalRaces()},
                        {"nearMisses", game::RaceRecords::getTotalNearMisses()},
                        {"metres", game::RaceRecords::getTotalDistanceMetres()},
                        {"bestDesertCar4", game::RaceRecords::getBestScore(game::Level::DESERT, 4)},
                        {"lastDesert", scores}};
    });
    return w;
}

// The game's store is killed (SIGKILL) at its Nth commit while this lives.
class KillAtCommit {
  public:
    explicit KillAtCommit(int n) { setenv("NEARMISS_KILL_AT_COMMIT", std::to_string(n).c_str(), 1); }
    ~KillAtCommit() { unsetenv("NEARMISS_KILL_AT_COMMIT"); }
    KillAtCommit(const KillAtCommit&) = delete;
    KillAtCommit& operator=(const KillAtCommit&) = delete;
};

// Plays the script from the saved state in `seed` again and again, the game killed at its first,
// second, third ... commit, until a run ends by itself. After every kill a restart must find the
// state before the change or the state after it, never a mix; the run that ends by itself, the
// state after it.
void expectBeforeOrAfterAtEveryKill(const fs::path& seed, const fs::path& script,
                                    const std::vector<std::string>& extra, const json& before,
                                    const json& after) {
    ASSERT_NE(before, after) << "the change moves nothing";
    for (int n = 1; n <= 40; ++n) {
        SCOPED_TRACE("killed at commit " + std::to_string(n));
        TempDir run;
        fs::copy(seed, run.path / "data", fs::copy_options::recursive);
        GameRun r;
        {
            KillAtCommit kill(n);
            r = runGame(run.path / "data", script, extra);
        }
        const json found = wallet(run.path / "data");
        EXPECT_TRUE(found == before || found == after)
            << "found  " << found.dump() << "\nbefore " << before.dump() << "\nafter  " << after.dump();
        if (!r.killed) {
            EXPECT_EQ(r.code, 0) << r.log;
            EXPECT_EQ(found, after) << "the run ended by itself";
            EXPECT_GT(n, 1) << "no run was killed: the game committed nothing";
            return;
        }
    }
    ADD_FAILURE() << "every run up to the 40th commit was killed";
}

// Saves the state a test starts from into data, through the game's own facades.
void seed(const fs::path& data, const std::function<void()>& write) {
    withStore(data, [&] {
        SSGM::saveAgreement(true);  // the terms were accepted on an earlier start
        write();
        game::SaveHelper::WriteToDisc();
    });
}

// Garage purchases and the menu's rewards: the thing bought or won and the cash reach the disk
// together. Each script waits for the menu, then makes the one change.
TEST(NothingLost, AGaragePurchaseOrRewardIsWholeAfterAKillAtAnyWrite) {
    struct Change {
        const char* name;
        std::function<void()> seeded;
        const char* script;
        std::vector<std::string> extra;
        std::function<void(json&)> before, after;
    };
    const Change changes[] = {
        {"car 1 for 7500",
         [] { SSGM::saveTotalCoins(8000, true); },
         "call MManager buyCarPressed 1\n",
         {},
         [](json& w) { w["coins"] = 8000; },
         [](json& w) {
             w["coins"] = 500;
             w["car1"] = true;
         }},
        {"FOREST for 25000",
         [] { SSGM::saveTotalCoins(25000, true); },
         "call MManager buyLevel3Pressed\n",
         {},
         [](json& w) { w["coins"] = 25000; },
         [](json& w) {
             w["coins"] = 0;
             w["forest"] = true;
         }},
        {"SUBURB for a video",
         [] { SSGM::saveInstalledAfter160(true); },
         "call MManager buyLevel1Pressed\nframes 2\nad finish\nwait 1\n",
         {"--set", "ads.video=ok"},
         {},
         [](json& w) { w["suburb"] = true; }},
        {"500 cash for a video",
         {},
         "call MManager watchVideoPressed\nframes 2\nad finish\nwait 1\n",
         {"--set", "ads.video=ok"},
         {},
         [](json& w) { w["coins"] = 1000; }},
    };
    for (const Change& c : changes) {
        SCOPED_TRACE(c.name);
        TempDir d;
        seed(d.path / "seed", [&] {
            if (c.seeded) c.seeded();
        });
        std::ofstream(d.path / "menu.txt") << "wait 5\n" << c.script << "frames 5\ndump\n";
        json before = wallet(d.path / "seed");
        json after = before;
        if (c.before) c.before(before);
        ASSERT_EQ(wallet(d.path / "seed"), before) << "the seed holds the state before";
        c.after(after);
        expectBeforeOrAfterAtEveryKill(d.path / "seed", d.path / "menu.txt", c.extra, before, after);
    }
}

// The end of a race pays the coins and the total money, counts the play, keeps the best score and
// adds the run to the records (best of the car on the level, the level's scores, the totals): all
// of it reaches the disk together.
TEST(NothingLost, ARacesPayIsWholeAfterAKillAtAnyWrite) {
    TempDir d;
    seed(d.path / "seed", [] { SGM::saveBestSprintScoreNormal(1.0f); });
    std::ofstream(d.path / "race.txt") << "touch 1 1000 50\nwait 4\ncall HUDManager playWow 12.5\n"
                                          "tilt 0.05\nframes 50\ntilt 0\nwait 90\ndump\n";
    const std::vector<std::string> race{"--level", "DESERT", "--car", "4"};
    const json before = wallet(d.path / "seed");

    // The run as it ends without a kill tells the score it pays.
    TempDir whole;
    fs::copy(d.path / "seed", whole.path / "data", fs::copy_options::recursive);
    const GameRun r = runGame(whole.path / "data", d.path / "race.txt", race);
    ASSERT_EQ(r.code, 0) << r.log;
    ASSERT_EQ(r.dumps.size(), 1u);
    ASSERT_EQ(r.dumps[0]["gameState"], "FINISHED");
    const json after = wallet(whole.path / "data");
    const int score = after["coins"].get<int>() - before["coins"].get<int>();
    ASSERT_GT(score, 1) << after.dump();
    json expected = before;
    expected["coins"] = before["coins"].get<int>() + score;
    expected["totalMoney"] = before["totalMoney"].get<int>() + score;
    expected["timesPlayed"] = before["timesPlayed"].get<int>() + 1;
    expected["bestScore"] = static_cast<float>(score);
    const json results = r.dumps[0]["results"];
    ASSERT_EQ(results["score"], score);
    json& records = expected["records"];
    records["races"] = 1;
    records["nearMisses"] = results["nearMisses"];
    records["metres"] = std::llround(results["distanceKm"].get<double>() * 1000);
    records["bestDesertCar4"] = score;
    records["lastDesert"] = {score};
    ASSERT_GT(records["metres"].get<long long>(), 0);
    ASSERT_EQ(after, expected);

    expectBeforeOrAfterAtEveryKill(d.path / "seed", d.path / "race.txt", race, before, after);
}

}  // namespace
