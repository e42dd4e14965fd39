// The road data file: what the shipped levels promise, and how broken data is turned away.

#include <fstream>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "content/world/Road.h"
#include "engine/core/Engine.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

namespace {

using nlohmann::json;

// Uses the shipped road file in two ways: loaded as it is, to check what its levels hold, and
// parsed as JSON, to make altered copies. Each copy is written to a temporary directory and given
// to content::loadRoadConfig, which either throws a FatalError or clamps the value and logs it.
// Because the copies start from the shipped data, renaming a level or removing sets there can also
// break the tests of bad data.
const std::filesystem::path SHIPPED = std::filesystem::path(NM_SOURCE_ASSET_DIR) / "world" / "roads.json";

// Parses the file anew on each call, so callers may change the result freely. A file that cannot
// be opened makes the parse throw, as malformed text does.
json shipped() {
    std::ifstream in(SHIPPED);
    return json::parse(in);
}

TEST(RoadData, TheShippedLevelsHaveTheirSetsAndWeather) {
    const content::RoadConfig c = content::loadRoadConfig(SHIPPED);
    EXPECT_GE(c.pieceLength, content::MIN_PIECE_LENGTH);
    int rainy = 0, snowy = 0, night = 0;
    for (const content::LevelRoadConfig& lv : c.levels) {
        // The road manager lays the next set ahead of the active one, so a level needs two sets at
        // least.
        ASSERT_GE(lv.sets.size(), 2u);
        bool repeated = false;
        for (const auto& s : lv.sets) repeated |= s.repeats > 1;
        EXPECT_TRUE(repeated) << "some set of each level repeats";
        // The flags add up as 0 or 1, so each total is a number of levels; a level with both rain
        // and snow counts in both.
        rainy += lv.rain;
        snowy += lv.snow;
        night += lv.night;
    }
    EXPECT_GE(rainy, 1);
    EXPECT_GE(snowy, 1);
    EXPECT_GE(night, 1);
}

TEST(RoadData, BrokenInvariantsAreRejectedNamingFileAndField) {
    struct Case {
        const char* what;
        const char* pointer;  // JSON pointer of the value to change
        json value;
        const char* field;  // must appear in the message
    };
    // Each row changes one value of a fresh copy, so the field named in the message can be traced
    // to that change. Set indices count from 0 in the pointer and in the message alike.
    const Case cases[] = {
        {"one road set", "/levels/DESERT/sets", json::array({{{"piece", "road/desert0"}, {"pieces", 8}}}),
         "levels.DESERT.sets"},
        {"no sets", "/levels/JAPAN/sets", json::array(), "levels.JAPAN.sets"},
        {"a set of one piece", "/levels/SUBURB/sets/1/pieces", 1, "levels.SUBURB.sets[1].pieces"},
        {"an unknown piece", "/levels/FOREST/sets/0/piece", "road/moon0", "levels.FOREST.sets[0].piece"},
        {"pieces too short to keep up", "/pieceLength", 18.0, "pieceLength"},
        {"a level missing", "/levels/SUBURB", nullptr, "levels.SUBURB"},
        {"weather not a flag", "/levels/JAPAN/rain", "yes", "levels.JAPAN.rain"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        nmtest::TempDir dir("road");
        json j = shipped();
        // A null value stands for removal, since assigning null would leave the key in place. The
        // level erased is fixed here and not taken from the pointer.
        if (c.value.is_null())
            j["levels"].erase("SUBURB");
        else
            j[json::json_pointer(c.pointer)] = c.value;
        const auto file = dir.path() / "bad_roads.json";
        // The unnamed stream closes at the end of this statement, so the file is complete before
        // the loader opens it.
        std::ofstream(file) << j.dump();
        try {
            content::loadRoadConfig(file);
            ADD_FAILURE() << "accepted";
        } catch (const engine::FatalError& e) {
            const std::string msg = e.what();
            EXPECT_NE(msg.find("bad_roads.json"), std::string::npos) << msg;
            EXPECT_NE(msg.find(c.field), std::string::npos) << msg;
        }
    }
}

TEST(RoadData, OutOfRangeCountsWarnAndClamp) {
    nmtest::TempDir dir("road");
    json j = shipped();
    j["levels"]["JAPAN"]["sets"][0]["repeats"] = 0;
    j["passDistance"] = 10;
    const auto file = dir.path() / "roads.json";
    std::ofstream(file) << j.dump();
    nmtest::LogCapture log;
    const content::RoadConfig c = content::loadRoadConfig(file);
    // The altered level is JAPAN, so this also relies on it being the first in the loaded list.
    EXPECT_EQ(c.levels[0].sets[0].repeats, 1);
    EXPECT_EQ(c.passDistance, c.pieceLength)
        << "passing before a piece's end would pull it from under the camera";
    // The warnings quote the values found in the file, 0 and 10, not the clamped ones.
    EXPECT_TRUE(log.contains("levels.JAPAN.sets[0].repeats=0"));
    EXPECT_TRUE(log.contains("passDistance=10"));
}

}  // namespace
