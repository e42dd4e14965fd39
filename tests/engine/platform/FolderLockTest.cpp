// The data folder's lock: games share it, a save command needs it alone, and a missing folder is
// reported rather than made.

#include "engine/platform/FolderLock.h"

#include <gtest/gtest.h>

#include "support/TempDir.h"

namespace {

using engine::FolderLock;
using Result = FolderLock::Result;

// Three FolderLock objects in one process contend as separate holders would. The second argument
// asks for sole use: false locks coexist, a true lock is refused while another is held, and a
// false one is refused while a true one is. The order of releases matters, as each step starts
// from the holders left before it.
TEST(FolderLock, GamesShareItAndACommandNeedsItAlone) {
    nmtest::TempDir dir("lock");
    FolderLock game1, game2, command;
    ASSERT_EQ(game1.lock(dir.path(), false), Result::LOCKED);
    EXPECT_EQ(game2.lock(dir.path(), false), Result::LOCKED) << "two games on one folder, as before";
    EXPECT_EQ(command.lock(dir.path(), true), Result::BUSY);
    // A refused attempt leaves the object holding nothing, so the same object can simply try again
    // below.
    EXPECT_FALSE(command.held());
    game1.release();
    EXPECT_EQ(command.lock(dir.path(), true), Result::BUSY) << "while any game holds it";
    game2.release();
    ASSERT_EQ(command.lock(dir.path(), true), Result::LOCKED);
    EXPECT_EQ(game1.lock(dir.path(), false), Result::BUSY) << "a game waits out the command";
    command.release();
    EXPECT_EQ(game1.lock(dir.path(), false), Result::LOCKED);
}

TEST(FolderLock, AMissingFolderIsReportedNotMade) {
    nmtest::TempDir dir("lock");
    FolderLock lock;
    EXPECT_EQ(lock.lock(dir.path() / "missing", true), Result::UNAVAILABLE);
    // The error text has to carry the path that failed, here recognised by its last part.
    EXPECT_NE(lock.error().find("missing"), std::string::npos) << lock.error();
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "missing"));
}

}  // namespace
