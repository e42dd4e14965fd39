// The preference store when things go wrong: damaged or foreign files, folders it cannot use, a
// disk that fills up, a file another process holds, and a process killed while it writes.

#include <fcntl.h>         // open, for corrupting files in place
#include <signal.h>        // SIGKILL for the writer, SIGXFSZ for the file size limit
#include <sys/resource.h>  // setrlimit: a file size limit fails writes even for root
#include <sys/wait.h>      // waitpid
#include <unistd.h>        // fork, pipe, read, write

#include <cstring>
#include <fstream>
#include <random>
#include <vector>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "PrefFileReader.h"
#include "engine/prefs/PrefStore.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

namespace {

using engine::PrefStore;
namespace fs = std::filesystem;

fs::path fileIn(const nmtest::TempDir& dir) {
    return dir.path() / PrefStore::FILE_NAME;
}

std::string readBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void writeBytes(const fs::path& file, const std::string& bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// The files moved aside in dir, by name.
std::vector<fs::path> damagedCopies(const nmtest::TempDir& dir) {
    std::vector<fs::path> found;
    for (const auto& entry : fs::directory_iterator(dir.path())) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("prefs.sqlite3.damaged-", 0) == 0) found.push_back(entry.path());
    }
    std::sort(found.begin(), found.end());
    return found;
}

// A sound store holding n entries, closed again.
void makeStore(const nmtest::TempDir& dir, int n) {
    PrefStore store;
    ASSERT_TRUE(store.open(dir.path()));
    for (int i = 0; i < n; ++i) store.setString("key" + std::to_string(i), std::string(100, 'a' + i % 26));
    store.close();
}

TEST(PrefStoreFailure, AFileThatIsNoDatabaseIsMovedAsideAndTheGameStartsFresh) {
    nmtest::TempDir dir("prefs");
    const std::string garbage = "this is not what the game wrote" + std::string(5000, '\x7f');
    writeBytes(fileIn(dir), garbage);
    nmtest::LogCapture log;

    PrefStore store;
    ASSERT_TRUE(store.open(dir.path()));
    EXPECT_FALSE(store.hasKey("anything"));
    EXPECT_TRUE(log.contains("damaged")) << log.text();

    const auto copies = damagedCopies(dir);
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(readBytes(copies[0]), garbage);  // kept as it was, not deleted

    store.setString("a", "1");  // the fresh store works and lasts
    store.close();
    ASSERT_TRUE(store.open(dir.path()));
    EXPECT_EQ(store.getString("a"), "1");
    EXPECT_EQ(damagedCopies(dir).size(), 1u);
}

TEST(PrefStoreFailure, ADatabaseWithDamagedPagesIsMovedAside) {
    nmtest::TempDir dir("prefs");
    makeStore(dir, 400);  // several pages of table and index
    ASSERT_EQ(nmtest::checkPrefFile(fileIn(dir)), "ok");
    {
        // Scribble over the second and third pages, keeping the header intact.
        const int fd = ::open(fileIn(dir).c_str(), O_WRONLY);
        ASSERT_GE(fd, 0);
        const std::string noise(8192, '\xA5');
        ASSERT_EQ(pwrite(fd, noise.data(), noise.size(), 4096), static_cast<ssize_t>(noise.size()));
        ::close(fd);
    }
    const std::string damaged = readBytes(fileIn(dir));

    PrefStore store;
    ASSERT_TRUE(store.open(dir.path()));
    EXPECT_FALSE(store.hasKey("key0"));
    const auto copies = damagedCopies(dir);
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(readBytes(copies[0]), damaged);
}

TEST(PrefStoreFailure, ADatabaseOfAnotherShapeIsMovedAside) {
    nmtest::TempDir dir("prefs");
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(fileIn(dir).c_str(), &db), SQLITE_OK);
    ASSERT_EQ(
        sqlite3_exec(db, "CREATE TABLE prefs(name TEXT, data BLOB); INSERT INTO prefs VALUES('a', 'b');",
                     nullptr, nullptr, nullptr),
        SQLITE_OK);
    sqlite3_close(db);

    PrefStore store;
    ASSERT_TRUE(store.open(dir.path()));
    EXPECT_EQ(damagedCopies(dir).size(), 1u);
    store.setString("a", "1");
    EXPECT_TRUE(store.save());
}

TEST(PrefStoreFailure, AFolderInThePlaceOfTheFileIsMovedAside) {
    nmtest::TempDir dir("prefs");
    fs::create_directory(fileIn(dir));
    writeBytes(fileIn(dir) / "inside", "kept");

    PrefStore store;
    ASSERT_TRUE(store.open(dir.path()));
    const auto copies = damagedCopies(dir);
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(readBytes(copies[0] / "inside"), "kept");
    EXPECT_TRUE(fs::is_regular_file(fileIn(dir)));
}

// SQLite resolves a link and creates or opens its target, wherever it points: a link planted in
// the data folder is moved aside itself, its target neither made nor touched.
TEST(PrefStoreFailure, ALinkInThePlaceOfTheFileIsMovedAsideNotFollowed) {
    for (const bool dangling : {true, false}) {
        SCOPED_TRACE(dangling ? "dangling link" : "link to a store elsewhere");
        nmtest::TempDir dir("prefs");
        nmtest::TempDir elsewhere("prefs-elsewhere");
        const fs::path target = elsewhere.path() / PrefStore::FILE_NAME;
        if (!dangling) makeStore(elsewhere, 3);
        const std::string before = dangling ? "" : readBytes(target);
        ASSERT_EQ(::symlink(target.c_str(), fileIn(dir).c_str()), 0);

        PrefStore store;
        ASSERT_TRUE(store.open(dir.path()));
        store.setString("cash", "500");
        ASSERT_TRUE(store.save());
        store.close();
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(fileIn(dir)))) << "a fresh store of its own";
        EXPECT_EQ(fs::exists(target), !dangling);
        if (!dangling) {
            EXPECT_EQ(readBytes(target), before);
        }
        EXPECT_FALSE(fs::exists(elsewhere.path() / "prefs.sqlite3-journal"));
        const auto copies = damagedCopies(dir);
        ASSERT_EQ(copies.size(), 1u);
        EXPECT_TRUE(fs::is_symlink(copies[0])) << "the link itself was moved aside";
    }
}

TEST(PrefStoreFailure, FilesSQLiteKeepsBesideADamagedFileMoveWithIt) {
    nmtest::TempDir dir("prefs");
    fs::create_directory(fileIn(dir));  // cannot be opened at all
    // A leftover journal must never meet the fresh store, which would take it for its own.
    const std::string journal = "the journal of the old file" + std::string(600, '\x01');
    writeBytes(dir.path() / "prefs.sqlite3-journal", journal);

    PrefStore store;
    ASSERT_TRUE(store.open(dir.path()));
    store.setString("a", "1");
    ASSERT_TRUE(store.save());
    store.close();

    const auto copies = damagedCopies(dir);
    ASSERT_EQ(copies.size(), 2u);  // the old file and, named after it, its journal
    EXPECT_EQ(copies[1].string(), copies[0].string() + "-journal");
    EXPECT_EQ(readBytes(copies[1]), journal);
    EXPECT_FALSE(fs::exists(dir.path() / "prefs.sqlite3-journal"));
    EXPECT_EQ(nmtest::checkPrefFile(fileIn(dir)), "ok");
    EXPECT_EQ(nmtest::readPrefFile(fileIn(dir))->at("a"), "1");
}

TEST(PrefStoreFailure, DamageFoundWhileWritingKeepsTheDamagedFileAndWritesEverythingFresh) {
    nmtest::TempDir dir("prefs");
    PrefStore store;
    ASSERT_TRUE(store.open(dir.path()));
    store.setString("a", "1");
    ASSERT_TRUE(store.save());
    // Another program scribbles over the header behind the store's back.
    {
        const int fd = ::open(fileIn(dir).c_str(), O_WRONLY);
        ASSERT_GE(fd, 0);
        const std::string noise(100, '\x5A');
        ASSERT_EQ(pwrite(fd, noise.data(), noise.size(), 0), static_cast<ssize_t>(noise.size()));
        ::close(fd);
    }
    nmtest::LogCapture log;
    store.setString("b", "2");
    EXPECT_TRUE(store.save()) << log.text();
    EXPECT_EQ(damagedCopies(dir).size(), 1u);
    EXPECT_EQ(nmtest::readPrefFile(fileIn(dir)),
              (std::map<std::string, std::string>{{"a", "1"}, {"b", "2"}}));
}

TEST(PrefStoreFailure, AnUnusableFolderRunsInMemoryAndSaysSo) {
    nmtest::TempDir dir("prefs");
    // Tests run as root, which ignores permission bits; a regular file as the parent stops anyone.
    writeBytes(dir.path() / "plain-file", "x");
    nmtest::LogCapture log;

    PrefStore store;
    EXPECT_FALSE(store.open(dir.path() / "plain-file" / "data"));
    EXPECT_TRUE(log.contains("memory only")) << log.text();
    EXPECT_FALSE(store.isBackedByFile());

    store.setString("a", "1");  // the game plays on
    EXPECT_EQ(store.getString("a"), "1");
    EXPECT_FALSE(store.save());
    store.tick(1000.0);
    store.onApplicationPause(true);
    store.close();
}

// Lowers the file size limit of this process for a while. Writes past it fail with EFBIG for
// root too, as they would on a full disk; SIGXFSZ is ignored, as the game ignores it from its start,
// so that they fail instead of killing.
class FileSizeLimit {
  public:
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &saved_);
        previousHandler_ = signal(SIGXFSZ, SIG_IGN);
        rlimit lowered = saved_;
        lowered.rlim_cur = bytes;
        active_ = setrlimit(RLIMIT_FSIZE, &lowered) == 0;
    }
    ~FileSizeLimit() { lift(); }
    void lift() {
        if (!active_) return;
        setrlimit(RLIMIT_FSIZE, &saved_);
        signal(SIGXFSZ, previousHandler_);
        active_ = false;
    }
    bool active() const { return active_; }

  private:
    rlimit saved_{};
    sighandler_t previousHandler_ = SIG_DFL;
    bool active_ = false;
};

TEST(PrefStoreFailure, AFullDiskKeepsTheLastGoodFileAndTheGameRunning) {
    nmtest::TempDir dir("prefs");
    PrefStore store;
    ASSERT_TRUE(store.open(dir.path()));
    store.setString("kept", "1");
    ASSERT_TRUE(store.save());
    const auto sizeBefore = fs::file_size(fileIn(dir));

    nmtest::LogCapture log;
    {
        FileSizeLimit limit(sizeBefore + 16 * 1024);
        ASSERT_TRUE(limit.active());
        store.tick(100.0);
        store.setString("kept", "2");
        for (int i = 0; i < 50; ++i) store.setString("big" + std::to_string(i), std::string(4000, 'z'));
        EXPECT_FALSE(store.save());
        EXPECT_TRUE(log.contains("the last saved file is kept")) << log.text();
        EXPECT_EQ(store.getString("kept"), "2");  // the game goes on with what it has in memory
        EXPECT_TRUE(store.hasPendingChanges());

        // The schedule waits before trying again: no retry (nor log line) every frame.
        const auto lines = log.text().size();
        store.tick(101.0);
        store.tick(110.0);
        EXPECT_EQ(log.text().size(), lines);
        limit.lift();
    }
    // The file on disk is whole and holds the last values that were saved.
    EXPECT_EQ(nmtest::checkPrefFile(fileIn(dir)), "ok");
    EXPECT_EQ(nmtest::readPrefFile(fileIn(dir)), (std::map<std::string, std::string>{{"kept", "1"}}));

    // With room again, the next scheduled attempt writes everything.
    store.tick(100.0 + PrefStore::RETRY_SECONDS + 1.0);
    EXPECT_FALSE(store.hasPendingChanges());
    const auto saved = nmtest::readPrefFile(fileIn(dir));
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->at("kept"), "2");
    EXPECT_EQ(saved->size(), 51u);
}

TEST(PrefStoreFailure, AFileHeldByAnotherProcessKeepsItsLastGoodValues) {
    nmtest::TempDir dir("prefs");
    PrefStore store;
    ASSERT_TRUE(store.open(dir.path()));
    store.setString("a", "1");
    ASSERT_TRUE(store.save());

    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(fileIn(dir).c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    nmtest::LogCapture log;
    store.setString("a", "2");
    EXPECT_FALSE(store.save());
    EXPECT_TRUE(log.contains("locked")) << log.text();
    EXPECT_EQ(store.getString("a"), "2");
    ASSERT_EQ(sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(other);

    EXPECT_EQ(nmtest::readPrefFile(fileIn(dir))->at("a"), "1");
    EXPECT_TRUE(store.save());
    EXPECT_EQ(nmtest::readPrefFile(fileIn(dir))->at("a"), "2");
}

// A purchase made by a process that is killed (SIGKILL) at its store's Nth commit. The cash is
// saved first, then the car and its price in one batch, each with a save of its own inside it.
[[noreturn]] void runPurchase(const fs::path& dataDir, int killAtCommit) {
    static int killAt = 0;
    killAt = killAtCommit;
    PrefStore store;
    store.setCommitProbe([](int commit) {
        if (commit == killAt) raise(SIGKILL);
    });
    if (!store.open(dataDir)) _exit(2);
    store.setString("coins", "8000");
    store.save();
    {
        PrefStore::Batch purchase(store);
        store.setString("car1", "True");
        store.save();
        store.setString("coins", "500");
        store.save();
    }
    store.close();
    _exit(0);
}

TEST(PrefStoreFailure, AKillAtAnyCommitFindsABatchWholeOrNotAtAll) {
    using Entries = std::map<std::string, std::string>;
    struct Case {
        int killAt;
        bool killed;
        Entries found;
    };
    const Case cases[] = {
        {1, true, {}},
        {2, true, {{"coins", "8000"}}},  // never the car without its price
        {3, false, {{"car1", "True"}, {"coins", "500"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("killed at commit " + std::to_string(c.killAt));
        nmtest::TempDir dir("prefs");
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) runPurchase(dir.path(), c.killAt);
        int status = 0;
        waitpid(child, &status, 0);
        EXPECT_EQ(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL, c.killed) << "status " << status;
        EXPECT_EQ(nmtest::checkPrefFile(fileIn(dir)), "ok");
        PrefStore store;  // a restart, which rolls back what the kill left half-done
        ASSERT_TRUE(store.open(dir.path()));
        for (const char* key : {"coins", "car1"}) {
            const auto it = c.found.find(key);
            EXPECT_EQ(store.getString(key, "(none)"), it == c.found.end() ? "(none)" : it->second) << key;
        }
    }
}

// A writer process that saves, again and again, a counter and twenty entries that all hold the
// counter, and reports each save that returned true. It is killed at a random moment.
[[noreturn]] void runWriter(const fs::path& dataDir, int reportFd) {
    PrefStore store;
    if (!store.open(dataDir)) _exit(2);
    int counter = std::atoi(store.getString("counter", "0").c_str());
    const std::string padding(300, '.');
    for (;;) {
        ++counter;
        const std::string text = std::to_string(counter);
        store.setString("counter", text);
        for (int k = 0; k < 20; ++k) store.setString("entry" + std::to_string(k), text + padding);
        if (store.save() && write(reportFd, &counter, sizeof counter) != sizeof counter) _exit(3);
    }
}

TEST(PrefStoreFailure, AKillDuringAWriteNeverLosesTheLastConfirmedValues) {
    nmtest::TempDir dir("prefs");
    std::mt19937 random(20240601);
    int lastConfirmed = 0;
    // Rounds go on until several kills have landed inside a transaction (a journal was left
    // behind), so the test is known to have met the case it is about; bounded in any case.
    int killedInsideATransaction = 0;
    int round = 0;
    for (; round < 300 && (round < 10 || killedInsideATransaction < 3); ++round) {
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        const pid_t writer = fork();
        ASSERT_GE(writer, 0);
        if (writer == 0) {
            ::close(fds[0]);
            runWriter(dir.path(), fds[1]);
        }
        ::close(fds[1]);

        // Let it confirm a few saves, then kill it somewhere inside the next ones.
        const int wanted = lastConfirmed + 1 + static_cast<int>(random() % 4);
        int report = 0;
        while (lastConfirmed < wanted) {
            if (read(fds[0], &report, sizeof report) != sizeof report) break;
            lastConfirmed = report;
        }
        usleep(static_cast<useconds_t>(random() % 2000));
        kill(writer, SIGKILL);
        int status = 0;
        waitpid(writer, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the writer ended by itself, status " << status;
        while (read(fds[0], &report, sizeof report) == sizeof report) lastConfirmed = report;
        ::close(fds[0]);
        ASSERT_GE(lastConfirmed, wanted) << "round " << round;
        if (fs::exists(dir.path() / "prefs.sqlite3-journal")) ++killedInsideATransaction;

        PrefStore store;
        ASSERT_TRUE(store.open(dir.path()));
        EXPECT_TRUE(damagedCopies(dir).empty());
        const int counter = std::atoi(store.getString("counter").c_str());
        // Every confirmed save is there; one more may have committed just before its report.
        EXPECT_GE(counter, lastConfirmed) << "round " << round;
        EXPECT_LE(counter, lastConfirmed + 1) << "round " << round;
        // One transaction: all entries hold the same counter, never a mix of two saves.
        for (int k = 0; k < 20; ++k) {
            ASSERT_EQ(store.getString("entry" + std::to_string(k)),
                      std::to_string(counter) + std::string(300, '.'))
                << "round " << round;
        }
        lastConfirmed = counter;
        store.close();
    }
    EXPECT_GE(killedInsideATransaction, 1) << "no kill landed inside a transaction in " << round << " rounds";
    std::printf("[   INFO   ] %d rounds, %d killed inside a transaction\n", round, killedInsideATransaction);
}

}  // namespace
