// Files of ours: nothing planted under a name in the data folder (a link, a FIFO, a folder) is
// followed or waited on; only a regular file is opened. JSON from outside is refused when it
// nests deeper than the parser and its users can bear; tuning values read from it warn and clamp.

#include <sys/stat.h>  // mkfifo
#include <unistd.h>    // symlink, close

#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "engine/core/Json.h"
#include "engine/core/OwnFile.h"
#include "engine/core/Settings.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using engine::LinkPolicy;
using engine::OwnFileMode;

enum class Planted { Nothing, RegularFile, DanglingLink, LinkToFile, Fifo, Folder };

// Puts `what` under dir/name; a link points at dir/outside/target.
void plant(const nmtest::TempDir& dir, const std::string& name, Planted what) {
    const fs::path at = dir / name;
    fs::create_directories(dir / "outside");
    switch (what) {
        case Planted::Nothing:
            break;
        case Planted::RegularFile:
            std::ofstream(at) << "mine\n";
            break;
        case Planted::DanglingLink:
            ASSERT_EQ(::symlink((dir / "outside" / "target").c_str(), at.c_str()), 0);
            break;
        case Planted::LinkToFile:
            std::ofstream(dir / "outside" / "target") << "theirs\n";
            ASSERT_EQ(::symlink((dir / "outside" / "target").c_str(), at.c_str()), 0);
            break;
        case Planted::Fifo:
            ASSERT_EQ(::mkfifo(at.c_str(), 0600), 0);
            break;
        case Planted::Folder:
            fs::create_directory(at);
            break;
    }
}

std::string contents(const fs::path& p) {
    std::ifstream in(p);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(OwnFile, OnlyARegularFileIsOpenedAndNoLinkIsFollowed) {
    struct Case {
        Planted what;
        OwnFileMode mode;
        bool opens;
    };
    const Case cases[] = {
        {Planted::Nothing, OwnFileMode::Append, true},
        {Planted::Nothing, OwnFileMode::Read, false},
        {Planted::RegularFile, OwnFileMode::Read, true},
        {Planted::RegularFile, OwnFileMode::Append, true},
        {Planted::RegularFile, OwnFileMode::CreateNew, false},
        {Planted::DanglingLink, OwnFileMode::Append, false},
        {Planted::DanglingLink, OwnFileMode::Overwrite, false},
        {Planted::DanglingLink, OwnFileMode::CreateNew, false},
        {Planted::LinkToFile, OwnFileMode::Read, false},
        {Planted::LinkToFile, OwnFileMode::Overwrite, false},
        // A FIFO without a writer or reader: the open must come back at once, refused.
        {Planted::Fifo, OwnFileMode::Read, false},
        {Planted::Fifo, OwnFileMode::Append, false},
        {Planted::Folder, OwnFileMode::Read, false},
        {Planted::Folder, OwnFileMode::Append, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "planted " << int(c.what) << ", mode " << int(c.mode));
        nmtest::TempDir dir("own-file");
        plant(dir, "nearmiss.log", c.what);
        std::string error;
        const int fd = engine::openOwnFile(dir / "nearmiss.log", c.mode, error);
        EXPECT_EQ(fd >= 0, c.opens) << error;
        if (fd >= 0) {
            EXPECT_TRUE(engine::writeAll(fd, "", error));
            ::close(fd);
        } else {
            EXPECT_NE(error.find("nearmiss.log"), std::string::npos)
                << "the reason names the file: " << error;
        }
        // Whatever was planted, nothing came into being or changed outside the folder.
        if (c.what == Planted::DanglingLink) {
            EXPECT_FALSE(fs::exists(dir / "outside" / "target"));
        }
        if (c.what == Planted::LinkToFile) {
            EXPECT_EQ(contents(dir / "outside" / "target"), "theirs\n");
        }
    }
}

TEST(OwnFile, OverwriteEmptiesOnlyARegularFileAndFollowIsForNamesThePlayerGave) {
    nmtest::TempDir dir("own-file");
    plant(dir, "settings.json", Planted::LinkToFile);
    std::string text, error;
    EXPECT_FALSE(engine::readOwnFile(dir / "settings.json", 1024, text, error));
    EXPECT_NE(error.find("symbolic link"), std::string::npos) << error;
    ASSERT_TRUE(engine::readOwnFile(dir / "settings.json", 1024, text, error, LinkPolicy::Follow)) << error;
    EXPECT_EQ(text, "theirs\n");
    // Following a link still accepts nothing but a regular file.
    plant(dir, "pipe", Planted::Fifo);
    ASSERT_EQ(::symlink((dir / "pipe").c_str(), (dir / "to-pipe").c_str()), 0);
    EXPECT_FALSE(engine::readOwnFile(dir / "to-pipe", 1024, text, error, LinkPolicy::Follow));

    plant(dir, "cache.json", Planted::RegularFile);
    const int fd = engine::openOwnFile(dir / "cache.json", OwnFileMode::Overwrite, error);
    ASSERT_GE(fd, 0) << error;
    ASSERT_TRUE(engine::writeAll(fd, "new", error));
    ::close(fd);
    EXPECT_EQ(contents(dir / "cache.json"), "new");

    // The size cap holds for the file as it is and is one byte too big.
    EXPECT_TRUE(engine::readOwnFile(dir / "cache.json", 3, text, error));
    EXPECT_FALSE(engine::readOwnFile(dir / "cache.json", 2, text, error));
    EXPECT_EQ(text, "new") << "a refused read leaves the output alone";
}

std::string nested(int depth, const std::string& inner = "1") {
    return std::string(std::size_t(depth), '[') + inner + std::string(std::size_t(depth), ']');
}

TEST(OutsideJson, NestingBeyondTheLimitIsRefusedBeforeParsing) {
    struct Case {
        std::string text;
        bool parses;
    };
    const Case cases[] = {
        {nested(engine::JSON_MAX_DEPTH), true},
        {nested(engine::JSON_MAX_DEPTH + 1), false},
        {"{\"a\":" + nested(engine::JSON_MAX_DEPTH - 1) + "}", true},
        {"{\"a\":" + nested(engine::JSON_MAX_DEPTH) + "}", false},
        // Brackets and escaped quotes inside strings do not nest.
        {"{\"text\": \"" + std::string(500, '[') + "\\\"" + std::string(500, '{') + "\"}", true},
        {nested(100000), false},
        {"{not json", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 80));
        std::string error;
        const nlohmann::json doc = engine::parseOutsideJson(c.text, error);
        EXPECT_EQ(!doc.is_discarded(), c.parses) << error;
        if (!c.parses) {
            EXPECT_FALSE(error.empty());
        }
    }
}

// settings.json in the data folder nested 100,000 levels deep took the stack down on every boot.
TEST(OutsideJson, ADeepSettingsFileIsLoggedAndTheDefaultsStay) {
    nmtest::TempDir dir("deep-settings");
    std::ofstream(dir / "settings.json") << "{\"ads.video\": \"fail\", \"deep\": " << nested(100000) << "}";
    auto& settings = engine::Settings::instance();
    settings.clear();
    settings.set("ads.video", "ok");
    nmtest::LogCapture log;
    EXPECT_FALSE(settings.mergeFile(dir / "settings.json", LinkPolicy::Refuse));
    EXPECT_TRUE(log.contains("nests deeper")) << "the log says why the file was ignored";
    EXPECT_EQ(settings.getString("ads.video"), "ok");
    EXPECT_FALSE(settings.has("deep"));
    settings.clear();
}

// Tuning values of the asset files: a missing key is the fallback without a word, a wrong type the
// fallback with a warning, a number out of range clamped with a warning naming the place.
TEST(TuningJson, NumbersAndFlagsFallBackOrClampAndSaySo) {
    const nlohmann::json obj = nlohmann::json::parse(
        R"({"inside": 2.5, "low": -3, "high": 1e30, "text": "7", "flag": true, "flagText": "yes"})");
    struct Case {
        const char* key;
        float expected;
        const char* logged;  // nullptr: nothing
    };
    const Case cases[] = {
        {"inside", 2.5f, nullptr},
        {"missing", 1.0f, nullptr},
        {"low", 0.0f, "car9.json: low=-3 outside [0, 10]; clamped to 0"},
        {"high", 10.0f, "car9.json: high="},
        {"text", 1.0f, "car9.json: text is not a number; using 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        nmtest::LogCapture log;
        EXPECT_FLOAT_EQ(engine::readClampedNumber(obj, c.key, 1.0f, 0.0f, 10.0f, "car9.json: "), c.expected);
        if (c.logged)
            EXPECT_TRUE(log.contains(c.logged)) << log.text();
        else
            EXPECT_FALSE(log.contains("car9.json")) << log.text();
    }
    nmtest::LogCapture log;
    EXPECT_TRUE(engine::readFlag(obj, "flag", false, "x: "));
    EXPECT_TRUE(engine::readFlag(obj, "missing", true, "x: "));
    EXPECT_FALSE(log.contains("x: ")) << log.text();
    EXPECT_FALSE(engine::readFlag(obj, "flagText", false, "x: "));
    EXPECT_TRUE(log.contains("x: flagText is not true or false; using false")) << log.text();
}

}  // namespace
