// The local remote-configuration provider: values from a file or an address, the cache in the data
// folder with its expiration, the stale-cache fallback, and refusals. Also the package-id rule of
// the installed-game check.

#include <atomic>
#include <optional>

#include <gtest/gtest.h>

#include "engine/core/Settings.h"
#include "engine/net/WebClient.h"
#include "game/services/InstalledApps.h"
#include "game/services/RemoteConfig.h"
#include "game/services/WallClock.h"
#include "support/LoopbackServer.h"
#include "support/PumpUntil.h"
#include "support/TempDir.h"
#include "support/TestPng.h"

namespace {

using game::LocalRemoteConfig;
using namespace std::chrono;

// Runs the provider against a loopback server or a file in a fresh folder, on a clock that moves
// only when a test moves it. The server numbers its replies, so the greeting a test reads tells
// which request produced it, and the hit counter tells whether the network was used at all. Tests
// fetch and activate through one helper and then read values; a second provider on the same folder
// stands for the next launch. The package-id test at the end needs none of this setup.
class RemoteConfigTest : public ::testing::Test {
  protected:
    void SetUp() override {
        engine::Settings::instance().set("net.allowLoopbackHttp", "true");
        server.server().Get("/config", [this](const httplib::Request&, httplib::Response& res) {
            // Counted before the failure check, so requests answered with 500 count too.
            ++hits;
            if (failing) {
                res.status = 500;
                return;
            }
            res.set_content(R"({"ads":{"ads":[]},"greeting":"hello v)" + std::to_string(hits.load()) + "\"}",
                            "application/json");
        });
        server.start();
        game::setWallClockForTests([this] { return now; });
    }
    void TearDown() override {
        // TearDown runs before the fixture's members are destroyed, so the server still exists
        // here. The clock function reads a member through this and must be dropped before that
        // member goes.
        engine::net::WebClient::instance().shutdown();
        game::setWallClockForTests({});
        engine::Settings::instance().set("net.allowLoopbackHttp", "false");
    }

    // fetch then activate; the outcome of the fetch.
    bool fetchAndActivate(LocalRemoteConfig& rc, seconds expiration = hours(5)) {
        // Stays empty until the callback runs. A fetch that never answers returns false like a
        // refused one, but also fails the expectation below.
        std::optional<bool> fetched;
        rc.fetch(expiration, [&](bool ok) { fetched = ok; });
        EXPECT_TRUE(
            nmtest::pumpUntil(engine::net::WebClient::instance(), [&] { return fetched.has_value(); }));
        // Activated even after a failed fetch, so a test can check that a refused source yields no
        // values.
        rc.activate([](bool) {});
        return fetched.value_or(false);
    }

    nmtest::LoopbackServer server;
    nmtest::TempDir dir{"remote"};
    // Atomic because the server's handlers run on a different thread from the test.
    std::atomic<int> hits{0};
    std::atomic<bool> failing{false};
    game::WallTime now = sys_days{year{2026} / 12 / 23};
};

TEST_F(RemoteConfigTest, AddressIsCachedUntilItExpires) {
    LocalRemoteConfig rc(dir.path(), server.url("/config"));
    ASSERT_TRUE(fetchAndActivate(rc));
    EXPECT_EQ(rc.value("greeting").value_or(""), "hello v1");
    EXPECT_EQ(rc.value("ads").value_or(""), R"({"ads":[]})") << "a non-text value reads as its JSON text";
    EXPECT_EQ(rc.keys(""), (std::vector<std::string>{"ads", "greeting"}));
    EXPECT_EQ(rc.keys("gr"), (std::vector<std::string>{"greeting"}));

    // A new object on the same folder holds nothing in memory, so what it serves without a request
    // comes from the cache on disk.
    LocalRemoteConfig nextLaunch(dir.path(), server.url("/config"));
    now += hours(4);
    ASSERT_TRUE(fetchAndActivate(nextLaunch));
    EXPECT_EQ(hits.load(), 1) << "within the expiration the cached values serve";
    EXPECT_EQ(nextLaunch.value("greeting").value_or(""), "hello v1");

    // Now 6 hours after the download, past the 5 hour expiration. Only 2 hours have passed since
    // the cache was last used, so the second hit also shows that using the cache does not renew
    // it.
    now += hours(2);
    ASSERT_TRUE(fetchAndActivate(nextLaunch));
    EXPECT_EQ(hits.load(), 2);
    EXPECT_EQ(nextLaunch.value("greeting").value_or(""), "hello v2");

    // A failing server: the last values of the same source, however old.
    failing = true;
    now += days(10);
    ASSERT_TRUE(fetchAndActivate(nextLaunch));
    EXPECT_EQ(nextLaunch.value("greeting").value_or(""), "hello v2");
    // The query alone makes this a different source. The same handler answers it with 500, and
    // there is no cache of its own to fall back on.
    LocalRemoteConfig otherSource(dir.path(), server.url("/config?other"));
    EXPECT_FALSE(fetchAndActivate(otherSource)) << "another source's cache is not used";
    EXPECT_FALSE(otherSource.value("greeting").has_value());
}

// The cache names its source; a source set by hand may hold bytes that are not UTF-8.
TEST_F(RemoteConfigTest, ASourceThatIsNotUtf8IsStillCached) {
    // Neither byte can occur in UTF-8, and nlohmann's dump throws on such a string by default.
    const std::string source = server.url("/config") + "?from=\xff\xfe";
    LocalRemoteConfig rc(dir.path(), source);
    ASSERT_TRUE(fetchAndActivate(rc));
    EXPECT_EQ(rc.value("greeting").value_or(""), "hello v1");
    EXPECT_TRUE(std::filesystem::exists(dir.path() / LocalRemoteConfig::CACHE_FILE));
}

TEST_F(RemoteConfigTest, FileSourceAndRefusals) {
    nmtest::writeFile(dir / "config.json", R"({"a":"1","b":true,"n":12})");
    LocalRemoteConfig file(dir.path(), (dir / "config.json").string());
    ASSERT_TRUE(fetchAndActivate(file));
    EXPECT_EQ(file.value("b").value_or(""), "true");
    EXPECT_EQ(file.value("n").value_or(""), "12");
    // The clock has not moved, so an address would still be served from its cache here.
    nmtest::writeFile(dir / "config.json", R"({"a":"2"})");
    ASSERT_TRUE(fetchAndActivate(file));
    EXPECT_EQ(file.value("a").value_or(""), "2") << "a file is read afresh";

    LocalRemoteConfig::Values values;
    std::string error;
    EXPECT_FALSE(LocalRemoteConfig::parseValues("[1,2]", values, error));
    EXPECT_FALSE(LocalRemoteConfig::parseValues("{\"a\":", values, error));
    // Depth is the point of this input: the message checked next comes from this last call.
    EXPECT_FALSE(LocalRemoteConfig::parseValues(std::string(1000, '['), values, error));
    EXPECT_NE(error.find("nests deeper"), std::string::npos);

    // Well-formed JSON, 8 bytes over the limit once the key and quotes are added, so only its size
    // can refuse it.
    nmtest::writeFile(dir / "big.json", "{\"a\":\"" + std::string(LocalRemoteConfig::MAX_BYTES, 'x') + "\"}");
    LocalRemoteConfig big(dir.path(), (dir / "big.json").string());
    EXPECT_FALSE(fetchAndActivate(big));

    engine::Settings::instance().set("net.allowLoopbackHttp", "false");
    LocalRemoteConfig plain(dir.path(), server.url("/config"));
    EXPECT_FALSE(fetchAndActivate(plain)) << "plain http needs the loopback setting";
    // The earlier sources were files, so zero hits shows the refusal came before any request
    // reached the server.
    EXPECT_EQ(hits.load(), 0);

    for (const char* source : {"", "none"}) {
        LocalRemoteConfig off(dir.path(), source);
        // Nothing is pumped before the check, so the answer must come during the call; an unset
        // optional would not equal false.
        std::optional<bool> available;
        off.checkDependencies([&](bool a) { available = a; });
        EXPECT_EQ(available, false) << "'" << source << "'";
    }
}

TEST(InstalledApps, PackageIdsNeverBecomePaths) {
    const std::pair<const char*, bool> cases[] = {
        {"com.example.game", true},
        {"org.example.Game_2-beta", true},
        {"", false},
        {"../../etc/passwd", false},
        {"com/example", false},
        {".hidden", false},
        {"a..b", false},
        {"with space", false},
        {"new\nline", false},
    };
    for (const auto& [id, valid] : cases) EXPECT_EQ(game::isValidPackageId(id), valid) << id;
    // Goes through the lookup itself, not just the validity rule.
    EXPECT_FALSE(game::isDesktopAppInstalled("../../../../etc/passwd"));
}

}  // namespace
