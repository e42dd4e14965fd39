// Notices the player gets from the menu: progress that cannot be saved (told once, and told again
// when saving works once more).

#include <filesystem>
#include <string>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "engine/prefs/PrefStore.h"
#include "menu_fixture.h"

namespace {

namespace fs = std::filesystem;

void sql(const fs::path& file, const char* statements) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    char* err = nullptr;
    EXPECT_EQ(sqlite3_exec(db, statements, nullptr, nullptr, &err), SQLITE_OK) << (err ? err : "");
    sqlite3_free(err);
    sqlite3_close(db);
}

constexpr const char* REFUSE_WRITES =
    "CREATE TABLE prefs(key TEXT PRIMARY KEY, value TEXT NOT NULL);"
    "CREATE TRIGGER no_insert BEFORE INSERT ON prefs BEGIN SELECT RAISE(ABORT, 'writes refused'); END;"
    "CREATE TRIGGER no_update BEFORE UPDATE ON prefs BEGIN SELECT RAISE(ABORT, 'writes refused'); END;";

class SaveNoticeTest : public MenuFixture {
  protected:
    std::string notice() {
        const auto j = dump();
        return j["notice"].is_null() ? std::string() : j["notice"].get<std::string>();
    }
    std::string detail() {
        const auto j = dump();
        return j["noticeDetail"].is_null() ? std::string() : j["noticeDetail"].get<std::string>();
    }
    // The player accepts the terms, which the store then tries to write on its schedule (within
    // a few seconds); waits until a notice shows, at most six seconds.
    std::string acceptAndWaitForANotice() {
        acceptTerms();
        for (int i = 0; i < 12; ++i) {
            // The boot's sign-in notice may still be up (the menu opens 1.5 s in): not the one
            // looked for.
            if (const std::string n = notice(); !n.empty() && !n.starts_with("Signed in")) return n;
            run("wait 0.5\n");
        }
        return {};
    }
};

// Each way the store can be unwritable gives the notice, with its reason, as the menu comes up.
TEST_F(SaveNoticeTest, AStoreThatCannotBeWrittenIsSaidOnScreenWithItsReason) {
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> prepare;
        const char* reason;
    };
    const Case cases[] = {
        {"a trigger that aborts writes", [](const fs::path& d) { sql(d / "prefs.sqlite3", REFUSE_WRITES); },
         "The save file refused the write"},
        // (A link in the place of the file itself is moved aside and a fresh store made: that one
        // saves.)
        {"a symbolic-link loop in the place of the folder",
         [](const fs::path& d) {
             fs::remove_all(d);
             fs::create_symlink(d.filename(), d);
         },
         "The save folder cannot be used"},
        {"a folder in the place of the journal",
         [](const fs::path& d) { fs::create_directory(d / "prefs.sqlite3-journal"); },
         "The save folder cannot be used"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        prepareDataDir = c.prepare;
        bootToMenu();
        EXPECT_EQ(acceptAndWaitForANotice(), "Progress cannot be saved");
        EXPECT_EQ(detail(), c.reason);
        EXPECT_EQ(scene(), "menu") << "the game plays on";
    }
}

TEST_F(SaveNoticeTest, TheProblemIsToldOnceThenAgainOnlyWhenSavingWorksAgain) {
    prepareDataDir = [](const fs::path& d) { sql(d / "prefs.sqlite3", REFUSE_WRITES); };
    bootToMenu();
    ASSERT_EQ(acceptAndWaitForANotice(), "Progress cannot be saved");
    run("wait 4.5\n");
    EXPECT_EQ(notice(), "");

    // More changes, a forced write (the cash) and a minute of retries: every one fails, none is
    // told again.
    setCash(1234);
    for (int i = 0; i < 70; ++i) {
        run("wait 1\n");
        ASSERT_EQ(notice(), "") << "told again after " << i + 1 << " s";
    }
    const fs::path file = dir->path / "prefs.sqlite3";
    EXPECT_TRUE(engine::PrefStore::instance().hasPendingChanges()) << "nothing of the session was saved";

    // The store keeps trying; once the file takes writes again the player hears so, once.
    sql(file, "DROP TRIGGER no_insert; DROP TRIGGER no_update;");
    std::string seen;
    for (int i = 0; i < 40 && seen.empty(); ++i) {
        run("wait 1\n");
        seen = notice();
    }
    EXPECT_EQ(seen, "Progress is saved again");
    EXPECT_FALSE(engine::PrefStore::instance().hasPendingChanges());
}

}  // namespace
