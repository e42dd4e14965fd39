// The promotion service end to end: which ads become ready, carried images, display limits per
// day and in total, adDelay, analytics, clicks, pruning of the cache, and hostile input.

#include <unistd.h>  // symlink

#include <gtest/gtest.h>

#include "PromoFixture.h"
#include "game/services/WallClock.h"
#include "support/LogCapture.h"

namespace {

using game::CrossPromoManager;
using game::AServices::AServicesHandler;
using namespace std::chrono;
using nlohmann::json;

// Runs the promotion service against a local HTTP server, folders made for the test and a clock,
// now, that the tests move by hand. A test writes the remote configuration, boots the manager and
// runs frames until the ads are ready; only then does it ask for ads by place, count displays and
// press dialogs. Results are read from outside as well: requests the server saw, files in the
// cache, opened links, the analytics log and captured log lines. Settings and cache files have to
// be in place before boot().
class CrossPromo : public nmtest::PromoFixture {};

TEST_F(CrossPromo, ReadyListSkipsOwnInstalledDisabledAndUnlinkedGames) {
    json own = ad("own", "main");
    own["appBundleIdAndroid"] = SELF;
    json installed = ad("installed", "main");
    // An installed game is recognised by its desktop entry, so the file must exist before the
    // service picks its ads.
    installDesktopEntry("com.example.installed");
    json disabled = ad("disabled", "main");
    disabled["enabledAndroid"] = false;
    json unlinked = ad("unlinked", "main");
    unlinked["linkAndroid"] = "";
    json plainHttpLink = ad("httplink", "main");
    plainHttpLink["linkAndroid"] = "http://store.example.com/x";
    json carried = ad("carried", "exit");  // its image is carried by the game: no download
    json other = ad("other", "exit");
    json video = ad("video", "icon");
    video["adType"] = "video";
    writeConfig(json::array({own, installed, disabled, unlinked, plainHttpLink, carried, other, video}));

    CrossPromoManager* promo = boot();
    ASSERT_TRUE(runUntilReady());
    // The ready list keeps the order of the configuration, with the skipped ads left out.
    EXPECT_EQ(readyIds(), (std::vector<std::string>{"carried", "other", "video"}));
    EXPECT_EQ(hits("/img/carried.png"), 0);
    // Skipped ads cost no traffic: the summed count is 0 only if none of the three images was
    // requested.
    EXPECT_EQ(hits("/img/own.png") + hits("/img/installed.png") + hits("/img/disabled.png"), 0);
    EXPECT_EQ(hits("/img/other.png"), 1);
    EXPECT_TRUE(std::filesystem::is_regular_file(cacheDir() / "other.png"));
    EXPECT_TRUE(std::filesystem::is_regular_file(cacheDir() / "video.png")) << "non-image ads are cached too";

    EXPECT_FALSE(promo->GetMainCrossObject().has_value()) << "every main ad was skipped";
    const auto exits = promo->GetExitCrossObjects();
    ASSERT_EQ(exits.size(), 2u);
    ASSERT_TRUE(exits[0].texture);
    // Compares the texture objects themselves: the ad shares the one already loaded with the game
    // and does not load it again.
    EXPECT_EQ(exits[0].texture, promo->hardCachedAds.at(0).adTexture) << "the carried image is shown";
    EXPECT_EQ(exits[0].texture->wrap, engine::Texture::Wrap::Clamp);
    EXPECT_NE(exits[0].textureFile().find("carried.png"), std::string::npos);
    ASSERT_TRUE(exits[1].texture);
    EXPECT_EQ(exits[1].texture->width, 4);
    EXPECT_EQ(exits[1].textureFile(), (cacheDir() / "other.png").string());

    const auto icon = promo->GetIconCrossObject();
    ASSERT_TRUE(icon.has_value()) << "the icon may be of any type";
    EXPECT_EQ(icon->name, "Game video");
    // The file of a video ad is cached, but no picture is made from it, so callers must cope with
    // an ad that has no texture.
    EXPECT_FALSE(icon->texture);
}

TEST_F(CrossPromo, DisplayLimitsInTotalAndPerDay) {
    // Two displays in all against one display per day; total comes first in the list and is
    // therefore preferred while it lasts.
    json total = ad("total", "main");
    total["adDisplayCount"] = 2;
    json daily = ad("daily", "main");
    daily["adDisplayCount"] = 1;
    daily["adRepeatEachDay"] = true;
    writeConfig(json::array({total, daily}));
    CrossPromoManager* promo = boot();
    ASSERT_TRUE(runUntilReady());

    // Shows the first ad that may be shown, and counts the display.
    auto show = [&]() -> std::string {
        const auto obj = promo->GetMainCrossObject();
        if (!obj) return "none";
        EXPECT_TRUE(obj->GetTextureAndIncreaseDisplayCount());
        return obj->adId;
    };
    EXPECT_EQ(show(), "total") << "never shown: offered at once";
    EXPECT_EQ(show(), "total");
    EXPECT_EQ(show(), "daily") << "total has used its two displays";
    EXPECT_EQ(show(), "none");
    EXPECT_EQ(CrossPromoManager::GetDisplayCount("total"), 2);

    now += hours(23);
    EXPECT_EQ(show(), "none") << "the day of daily's first display is not over";
    // Together with the 23 hours above this makes 24 hours and one second since the first display.
    now += hours(1) + seconds(1);
    EXPECT_EQ(show(), "daily") << "24 hours after the first display of the day the count starts again";
    EXPECT_EQ(show(), "none");
    now += days(30);
    EXPECT_EQ(show(), "daily");
    EXPECT_EQ(CrossPromoManager::GetDisplayCount("total"), 2) << "total never comes back";

    // The key is "startOfaNewDay" followed by the adId. The number is kept as text and has to be
    // converted back before it is decoded.
    const auto start =
        game::fromDateTimeBinary(std::stoll(engine::PrefStore::instance().getString("startOfaNewDaydaily")));
    ASSERT_TRUE(start.has_value()) << "stored in the 64-bit date-time encoding";
    // A day starts with its first display, not at midnight. The last display came right after the
    // 30-day jump and opened a new day, so the stored start equals the present clock.
    EXPECT_EQ(*start, now);
}

TEST_F(CrossPromo, DelayHoldsAnAdBackAndAnotherTakesItsPlace) {
    json slow = ad("slow", "main");
    slow["adDelay"] = 10;
    json spare = ad("spare", "main");
    spare["adDelay"] = 10;
    writeConfig(json::array({slow, spare}));
    CrossPromoManager* promo = boot();
    ASSERT_TRUE(runUntilReady());
    // The waiting time is written by a display; an ad that is only ready has none.
    EXPECT_FALSE(engine::PrefStore::instance().hasKey("timeForNextCrossslow"));

    auto first = promo->GetMainCrossObject();
    ASSERT_TRUE(first && first->adId == "slow");
    first->GetTextureAndIncreaseDisplayCount();
    auto second = promo->GetMainCrossObject();
    ASSERT_TRUE(second.has_value());
    EXPECT_EQ(second->adId, "spare") << "slow waits 10 minutes; the next ad for the place is offered";
    second->GetTextureAndIncreaseDisplayCount();
    // Both ads were shown at the same clock time, so at 9 minutes both are still waiting and the
    // place stays empty.
    now += minutes(9);
    EXPECT_FALSE(promo->GetMainCrossObject().has_value());
    // The limit is inclusive: at exactly 10 minutes the ad may be shown again. Both are due now,
    // and slow wins as the first in the list.
    now += minutes(1);
    auto again = promo->GetMainCrossObject();
    ASSERT_TRUE(again.has_value());
    EXPECT_EQ(again->adId, "slow");
}

TEST_F(CrossPromo, AnalyticsAndClicks) {
    writeConfig(json::array({ad("m", "main"), ad("e1", "exit")}));
    CrossPromoManager* promo = boot();
    ASSERT_TRUE(runUntilReady());
    // The start-up event is looked for only after 3.1 seconds of frames, not as soon as the ads
    // are ready.
    runSeconds(3.1);
    EXPECT_NE(analyticsLog().find(R"("event":"AServices_init","params":{"game":"com.example.self"})"),
              std::string::npos)
        << analyticsLog();

    auto main = promo->GetMainCrossObject();
    ASSERT_TRUE(main.has_value());
    // The display event is sent by this call, so it has to come before the log is searched.
    main->GetTextureAndIncreaseDisplayCount();
    EXPECT_NE(
        analyticsLog().find(R"("event":"display_cross","params":{"adId":"m","game":"com.example.self"})"),
        std::string::npos)
        << analyticsLog();
    promo->MainCrossDialogPressed();
    EXPECT_NE(analyticsLog().find(R"("event":"cross_clicked","params":{"adId":"m"})"), std::string::npos);
    ASSERT_EQ(openedUrls().size(), 1u);
    EXPECT_EQ(openedUrls().back(), "https://store.example.com/m");

    // One exit ad: tile 0 shows and opens it; tile 1 shows nothing and opens the Skelt page.
    const auto tiles = promo->GetExitTiles();
    EXPECT_TRUE(tiles[0].texture);
    EXPECT_FALSE(tiles[1].texture);
    promo->ExitTilePressed(0);
    promo->ExitTilePressed(1);
    // The list keeps growing over the test: the main ad's link is entry 0, and the two tiles add
    // entries 1 and 2.
    ASSERT_EQ(openedUrls().size(), 3u);
    EXPECT_EQ(openedUrls()[1], "https://store.example.com/e1");
    EXPECT_EQ(openedUrls()[2], "https://store.example.com/skelt");

    // Remote values are texts; the upper-case "TRUE" has to be read as true below. A missing key
    // gives no text and reads as false.
    EXPECT_EQ(promo->GetRemoteValue("promo_enabled").value_or(""), "TRUE");
    EXPECT_TRUE(promo->GetRemoteValueBool("promo_enabled"));
    EXPECT_FALSE(promo->GetRemoteValue("no_such_key").has_value());
    EXPECT_FALSE(promo->GetRemoteValueBool("no_such_key"));
}

TEST_F(CrossPromo, WithoutAdsTheDialogsFallBackToStorePages) {
    // The only ad belongs to another place. It must not be borrowed for the main dialog or the
    // exit tiles, but stays available for its own.
    writeConfig(json::array({ad("m", "interstitial")}));
    CrossPromoManager* promo = boot();
    ASSERT_TRUE(runUntilReady());
    EXPECT_FALSE(promo->GetMainCrossObject().has_value());
    promo->MainCrossDialogPressed();
    promo->ExitTilePressed(0);
    promo->ExitTilePressed(1);
    // In the order of the presses: the main dialog, tile 0, tile 1. Each has its own fallback
    // page.
    EXPECT_EQ(openedUrls(),
              (std::vector<std::string>{"https://store.example.com/dravik", "https://store.example.com/hulma",
                                        "https://store.example.com/skelt"}));
    EXPECT_EQ(analyticsLog().find("cross_clicked"), std::string::npos)
        << "store-page fallbacks are not clicks";
    EXPECT_TRUE(promo->GetInterstitialCrossObject().has_value());
}

TEST_F(CrossPromo, CacheIsReusedAndPrunedWithoutLeavingIt) {
    // The cache is filled before boot(), since the service decides at start-up what to reuse,
    // fetch or delete.
    std::filesystem::create_directories(cacheDir() / "folder");
    nmtest::writeFile(cacheDir() / "folder" / "inside.png", "x");
    nmtest::writeFile(cacheDir() / "stale.png", "left over from an ad that is gone");
    nmtest::writeFile(cacheDir() / "kept.png", nmtest::makePng(2, 2));
    nmtest::writeFile(dataDir() / "outside.png", "must survive");
    // Both links point to a file outside the cache. No ad uses link.png, so it tests the pruning;
    // an ad names linked.png, so that one tests the download.
    ASSERT_EQ(::symlink((dataDir() / "outside.png").c_str(), (cacheDir() / "link.png").c_str()), 0);
    ASSERT_EQ(::symlink((dataDir() / "outside.png").c_str(), (cacheDir() / "linked.png").c_str()), 0);
    writeConfig(json::array({ad("kept", "main"), ad("linked", "exit")}));

    CrossPromoManager* promo = boot();
    ASSERT_TRUE(runUntilReady());
    EXPECT_EQ(hits("/img/kept.png"), 0) << "a cached image is not fetched again";
    EXPECT_EQ(hits("/img/linked.png"), 1) << "a link in the cache is not a cached image";
    EXPECT_FALSE(std::filesystem::exists(cacheDir() / "stale.png"));
    // symlink_status looks at the link itself. A plain exists() would follow it and judge the
    // target instead.
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(cacheDir() / "link.png")));
    // Following the link would prove nothing, because its target is a regular file too.
    EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(cacheDir() / "linked.png")))
        << "the download replaced the link itself";
    // The text would have changed if the download had been written through the link, and be gone
    // if pruning had followed one.
    EXPECT_EQ(nmtest::readFile(dataDir() / "outside.png"), "must survive");
    EXPECT_TRUE(std::filesystem::exists(cacheDir() / "folder" / "inside.png")) << "folders are never entered";
    const auto main = promo->GetMainCrossObject();
    ASSERT_TRUE(main && main->texture);
    // The file put there by hand is 2 pixels wide, while images fetched from the server are 4
    // wide, so the width tells where the picture came from.
    EXPECT_EQ(main->texture->width, 2) << "the cached file was used";
}

TEST_F(CrossPromo, HostileAdsAreSkippedAndNothingIsWrittenOutsideTheCache) {
    // The first three ads carry bad file names and the next five bad sources. The valid one comes
    // last, so it becomes ready only if the failures before it do not stop the queue.
    json escape = ad("escape", "main");
    escape["localFile"] = "../escape.png";
    json absolute = ad("absolute", "main");
    absolute["localFile"] = "/tmp/absolute.png";
    json hidden = ad("hidden", "main");
    hidden["localFile"] = ".bashrc";
    json notPng = ad("notpng", "main");
    notPng["sourceMediaAndroid"] = server.url("/notpng");
    json missing = ad("missing", "main");
    missing["sourceMediaAndroid"] = server.url("/missing");
    json toFile = ad("tofile", "main");
    toFile["sourceMediaAndroid"] = server.url("/tofile");
    json huge = ad("huge", "main");
    huge["sourceMediaAndroid"] = server.url("/huge");
    json remote = ad("remote", "main");
    remote["sourceMediaAndroid"] = "http://cdn.example.com/a.png";
    writeConfig(
        json::array({escape, absolute, hidden, notPng, missing, toFile, huge, remote, ad("good", "main")}));

    // Capturing starts before boot(), so messages from the first frames are not missed.
    nmtest::LogCapture log;
    boot();
    ASSERT_TRUE(runUntilReady());
    EXPECT_EQ(readyIds(), std::vector<std::string>{"good"});
    EXPECT_TRUE(log.contains("localFile is not a plain file name"));
    EXPECT_TRUE(log.contains("Response code is 404. Expecting 200!"));
    EXPECT_TRUE(log.contains("not a PNG"));
    EXPECT_TRUE(log.contains("refused redirect to file:///etc/passwd"));
    EXPECT_TRUE(log.contains("over the cap"));
    EXPECT_TRUE(log.contains("plain http is allowed to 127.0.0.1 only"));
    // A bad file name is refused before any request is sent, not after the download.
    EXPECT_EQ(hits("/img/escape.png") + hits("/img/absolute.png") + hits("/img/hidden.png"), 0);
    EXPECT_FALSE(std::filesystem::exists(dataDir() / "escape.png"));
    EXPECT_FALSE(std::filesystem::exists("/tmp/absolute.png"));
    std::vector<std::string> cached;
    for (const auto& e : std::filesystem::directory_iterator(cacheDir()))
        cached.push_back(e.path().filename());
    // A directory is listed in no particular order, so the names are sorted before the comparison.
    // An exact match also reveals partly written files.
    std::sort(cached.begin(), cached.end());
    EXPECT_EQ(cached, (std::vector<std::string>{"good.png"})) << "refused downloads leave no file";
}

TEST_F(CrossPromo, BrokenConfigurationsNeverMakeTheServiceReady) {
    struct Case {
        const char* name;
        std::string fileText;  // of the configuration file; empty: no file at all
    };
    // The value of "ads" is itself JSON kept as a text, so there are two layers to parse. The rows
    // fail one step later each time: file, outer JSON, missing value, inner shape; the last one
    // has broken inner JSON.
    const Case cases[] = {
        {"no file", ""},
        {"not JSON", "{ads: nope"},
        {"no ads value", R"({"other":"1"})"},
        {"ads without a list", R"({"ads":"{\"notads\":[]}"})"},
        {"ads not JSON", R"({"ads":"[[["})"},
    };
    for (const Case& c : cases) {
        // All cases share one data folder and nothing removes the file between them, so the case
        // without a file has to come first.
        if (!c.fileText.empty()) nmtest::writeFile(dataDir() / "remote.json", c.fileText);
        CrossPromoManager* promo = boot();
        // The wait needs a bound, as readiness is never reached here.
        EXPECT_FALSE(runUntilReady(300)) << c.name;
        EXPECT_FALSE(promo->GetMainCrossObject().has_value()) << c.name;
        EXPECT_TRUE(promo->GetExitCrossObjects().empty()) << c.name;
        // Ends this run so that the next case boots from the start instead of meeting a manager
        // that already exists.
        quit();
    }
}

TEST_F(CrossPromo, NoSourceLeavesTheServiceNotInitialised) {
    // Set before startLocal() so that the services are started with it. The configuration written
    // afterwards is valid, which shows that it goes unread.
    engine::Settings::instance().set("promo.source", "none");
    game::services::startLocal(dataDir(), dataDir());
    writeConfig(json::array({ad("m", "main")}));
    CrossPromoManager* promo = boot();
    EXPECT_FALSE(runUntilReady(300));
    EXPECT_TRUE(AServicesHandler::Instance()->GetRemoteKeys().empty());
    // A caller sees a missing value, just as for an unknown key, and needs no special case for a
    // service that never started.
    EXPECT_FALSE(promo->GetRemoteValue("ads").has_value());
    EXPECT_FALSE(std::filesystem::exists(dataDir() / "analytics.jsonl")) << "nothing to report";
}

TEST_F(CrossPromo, SecondInitializeOnlyLogs) {
    writeConfig(json::array({ad("m", "main")}));
    boot();
    ASSERT_TRUE(runUntilReady());
    AServicesHandler::LogDebug = true;
    // Opened after the first start has finished, so the message can only come from the second
    // call.
    nmtest::LogCapture log;
    AServicesHandler::Instance()->Initialize(std::nullopt, nullptr);
    EXPECT_TRUE(log.contains("AServices is already initialized!"));
    EXPECT_TRUE(log.contains("(t:")) << "service lines carry the time since start-up";
    // The ads survive the second call: it does not reset what the first one built up.
    EXPECT_EQ(readyIds().size(), 1u);
}

}  // namespace

namespace {

// The shipped defaults and the offline sample configuration fill every place with carried images.
TEST_F(CrossPromo, ShippedSampleShowsEveryLocation) {
    auto& settings = engine::Settings::instance();
    // Drops the values set up for the other tests, so that what is checked really comes from the
    // shipped file.
    settings.clear();
    ASSERT_TRUE(settings.mergeFile(NM_SOURCE_ASSET_DIR "/settings.json"));
    // Has to follow mergeFile(), which could otherwise replace the source with the one from the
    // shipped settings.
    settings.set("promo.source", NM_SOURCE_ASSET_DIR "/promo/sample-remote-config.json");
    game::services::startLocal(dataDir(), NM_SOURCE_ASSET_DIR);
    CrossPromoManager* promo = boot();
    // Checked before the ads are ready: the carried images are loaded at boot and do not depend on
    // the remote list.
    ASSERT_EQ(promo->hardCachedAds.size(), 4u) << "every carried image loads";
    ASSERT_TRUE(runUntilReady());

    const auto main = promo->GetMainCrossObject();
    ASSERT_TRUE(main && main->texture);
    EXPECT_EQ(main->texture->width, 512);
    const auto tiles = promo->GetExitTiles();
    EXPECT_TRUE(tiles[0].texture && tiles[1].texture) << "two exit ads: both tiles show";
    const auto icon = promo->GetIconCrossObject();
    ASSERT_TRUE(icon && icon->texture);
    EXPECT_EQ(icon->texture->width, 128);
    // The sample only stays usable offline if its ads find their images among the carried ones.
    EXPECT_FALSE(std::filesystem::exists(cacheDir() / "dravik_main.png"))
        << "carried images are not downloaded";
}

}  // namespace

namespace {

// Work queued from other threads runs on the main thread, in order, in the handler's update.
TEST_F(CrossPromo, QueuedWorkRunsOnTheMainThreadInOrder) {
    // An empty list is enough: the queue belongs to the handler, and no ad is needed for it.
    writeConfig(json::array());
    boot();
    AServicesHandler* handler = AServicesHandler::Instance();
    const auto mainThread = std::this_thread::get_id();
    // Needs no lock, although four threads are involved: the producers only queue the actions, and
    // the actions that write here run on one thread.
    std::vector<int> order;
    bool allOnMain = true;
    std::vector<std::thread> producers;
    for (int t = 0; t < 4; ++t)
        producers.emplace_back([&, t] {
            for (int i = 0; i < 50; ++i)
                handler->EnqueueToMainThread([&, value = t * 1000 + i] {
                    allOnMain = allOnMain && std::this_thread::get_id() == mainThread;
                    order.push_back(value);
                });
        });
    // After the joins all 200 actions are queued, and none can arrive during the checks. It also
    // ends the threads before their objects are destroyed, which would otherwise terminate the
    // program.
    for (auto& p : producers) p.join();
    EXPECT_TRUE(order.empty()) << "nothing runs before the next frame";
    runSeconds(0.1);
    ASSERT_EQ(order.size(), 200u);
    EXPECT_TRUE(allOnMain);
    for (int t = 0; t < 4; ++t) {  // each producer's actions keep their order
        // Starts below 0 because the first value of thread 0 is 0. Only the order within one
        // producer is checked; how the four mix depends on the scheduler.
        int last = -1;
        for (int v : order)
            if (v / 1000 == t) {
                EXPECT_GT(v, last);
                last = v;
            }
    }
}

}  // namespace
