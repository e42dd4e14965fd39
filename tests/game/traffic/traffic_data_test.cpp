// The traffic data file: the shipped file loads, numbers out of range warn and clamp, and broken
// invariants stop the load with the file and the field named.

#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "content/ContentPaths.h"
#include "content/TrafficTemplates.h"
#include "engine/core/Engine.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

namespace {

// A valid file with one level's text replaced by `japan` and one vehicle's by `sedan`.
std::string trafficFile(const std::string& sedan, const std::string& japan) {
    // The other three levels get the same valid text, so an error can only come from the two parts
    // passed in.
    const std::string other = R"({"lanes": [-37.5, -12.5, 12.5, 37.5], "pool": ["sedan0"]})";
    // The arguments are pasted in unquoted and must be complete JSON values. The truck is there
    // because kJapan names it in its pool.
    return R"({"vehicles": {"sedan0": )" + sedan + R"(, "truck0": {"halfWidth": 7, "isBig": true}},
               "levels": {"JAPAN": )" +
           japan + R"(, "SUBURB": )" + other + R"(, "DESERT": )" + other + R"(, "FOREST": )" + other + "}}";
}

const std::string kSedan = R"({"halfWidth": 5.5, "frontLength": 11, "backLength": 11})";
const std::string kJapan = R"({"lanes": [-37.5, -12.5, 12.5, 37.5], "pool": ["sedan0", "truck0"]})";

TEST(TrafficData, TheShippedFileGivesEveryLevelItsPoolInsideTheLanes) {
    const content::TrafficData d = content::loadTrafficData(content::assetDir() / "traffic" / "traffic.json");
    bool big = false, speedy = false, ambulance = false;
    for (const content::TrafficKind& k : d.kinds) {
        // The flags gather over all kinds, so it is enough that one vehicle of each sort exists
        // somewhere in the file.
        big |= k.isBig;
        speedy |= k.isSpeedy;
        ambulance |= k.isAmbulance;
    }
    EXPECT_TRUE(big && speedy && ambulance);
    std::size_t largest = 0;
    for (const content::LevelTraffic& l : d.levels) {
        // With 10 vehicles the spawner's cap can climb from 8 to 10 before the pool limits it.
        EXPECT_GE(l.pool.size(), 10u);
        largest = std::max(largest, l.pool.size());
    }
    EXPECT_GE(largest, 15u) << "one level saw-tooths for ever";
}

// A fault in one element is reported with its index, a fault in the whole list, such as a wrong
// count or no entries, with the list's name. With no levels at all, JAPAN is the one reported.
TEST(TrafficData, BrokenInvariantsNameTheFileAndField) {
    struct Case {
        const char* name;
        std::string text;
        const char* field;
    };
    const Case cases[] = {
        {"lane beyond 40",
         trafficFile(kSedan, R"({"lanes": [-40.5, -12.5, 12.5, 37.5], "pool": ["sedan0"]})"),
         "levels.JAPAN.lanes[0]"},
        {"lanes out of order",
         trafficFile(kSedan, R"({"lanes": [-37.5, 12.5, -12.5, 37.5], "pool": ["sedan0"]})"),
         "levels.JAPAN.lanes[2]"},
        {"three lanes", trafficFile(kSedan, R"({"lanes": [-37.5, 12.5, 37.5], "pool": ["sedan0"]})"),
         "levels.JAPAN.lanes"},
        {"unknown vehicle", trafficFile(kSedan, R"({"lanes": [-37.5, -12.5, 12.5, 37.5], "pool": ["van9"]})"),
         "levels.JAPAN.pool[0]"},
        {"empty pool", trafficFile(kSedan, R"({"lanes": [-37.5, -12.5, 12.5, 37.5], "pool": []})"),
         "levels.JAPAN.pool"},
        {"missing level", R"({"vehicles": {"sedan0": {}}, "levels": {}})", "levels.JAPAN"},
        {"not JSON", "{vehicles", "(file)"},
    };
    nmtest::TempDir dir("traffic-data");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto file = dir.path() / "traffic.json";
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // the load. Opening it also empties what the previous case wrote to the same path.
        std::ofstream(file) << c.text;
        try {
            content::loadTrafficData(file);
            // Reached only if the load accepts the broken file; the failure is recorded and the
            // remaining cases still run.
            ADD_FAILURE() << "accepted";
        } catch (const engine::FatalError& e) {
            const std::string what = e.what();
            EXPECT_NE(what.find(file.string()), std::string::npos) << what;
            EXPECT_NE(what.find(c.field), std::string::npos) << what;
        }
    }
    // A file that can't be opened raises the same error type as one with bad contents.
    EXPECT_THROW(content::loadTrafficData(dir.path() / "missing.json"), engine::FatalError);
}

// Values that can be repaired don't stop the load: a half width of 30 comes down to 12, a front
// length of 1 goes up to 3, and a text where a boolean belongs leaves isBig false.
TEST(TrafficData, NumbersOutOfRangeWarnAndClamp) {
    nmtest::TempDir dir("traffic-data");
    const auto file = dir.path() / "traffic.json";
    std::ofstream(file) << trafficFile(R"({"halfWidth": 30, "frontLength": 1, "isBig": "yes"})", kJapan);
    // The capture has to exist before the load, or the warnings would be missed.
    nmtest::LogCapture log;
    const content::TrafficData d = content::loadTrafficData(file);
    // The vehicle is looked up by name, so the test doesn't depend on the order of the kinds.
    const auto it = std::find_if(d.kinds.begin(), d.kinds.end(),
                                 [](const content::TrafficKind& k) { return k.name == "sedan0"; });
    ASSERT_NE(it, d.kinds.end());
    EXPECT_FLOAT_EQ(it->halfWidth, 12);
    EXPECT_FLOAT_EQ(it->frontLength, 3);
    EXPECT_FALSE(it->isBig);
    EXPECT_TRUE(log.contains("vehicles.sedan0.halfWidth"));
    EXPECT_TRUE(log.contains("vehicles.sedan0.isBig"));
    // The loader puts "traffic/" before each pool name, which gives the template names that the
    // spawner's pool uses.
    EXPECT_EQ(d.levels[0].pool, (std::vector<std::string>{"traffic/sedan0", "traffic/truck0"}));
}

}  // namespace
