// The remote ad list: what parses, what is skipped record by record, what makes the whole list
// unusable; the cache-name rule; and a bounded fuzz of the text-to-Ads path.

#include <random>
#include <string>

#include <gtest/gtest.h>

#include "game/promo/Ad.h"
#include "support/LogCapture.h"

namespace {

using game::AServices::Ads;
using game::AServices::isPlainCacheFileName;
using game::AServices::parseAds;

// Feeds hand-written JSON to parseAds and separates its outcomes: false for text that holds no
// usable list, true with bad records left out, and true with defaults where fields are missing.
// LogCapture shows that refusals are also reported. This record is the valid sample: one test
// reads it back field by field, and the fuzz test damages a list of two copies. The table for
// isPlainCacheFileName stands apart and needs no JSON.
const char* FULL_AD = R"({"enabledAndroid":true,"enabledIOS":false,"location":"main",
  "sourceMediaAndroid":"https://cdn.example.com/m.png","sourceMediaIOS":"","localFile":"m.png",
  "linkAndroid":"https://store.example.com/m","linkIOS":"","adDelay":30,"adDisplayCount":3,
  "adRepeatEachDay":true,"adId":"m1","adType":"image","appName":"Nimbo",
  "appBundleIdAndroid":"com.example.nimbo","appBundleIdIOS":"x"})";

TEST(AdsParse, ReadsEveryFieldOfARecord) {
    Ads ads;
    ASSERT_TRUE(parseAds(std::string(R"({"ads":[)") + FULL_AD + "]}", ads));
    ASSERT_EQ(ads.ads.size(), 1u);
    const auto& ad = ads.ads[0];
    EXPECT_TRUE(ad.enabledAndroid);
    EXPECT_EQ(ad.location, "main");
    EXPECT_EQ(ad.sourceMediaAndroid, "https://cdn.example.com/m.png");
    EXPECT_EQ(ad.localFile, "m.png");
    EXPECT_EQ(ad.linkAndroid, "https://store.example.com/m");
    EXPECT_EQ(ad.adDelay, 30);
    EXPECT_EQ(ad.adDisplayCount, 3);
    EXPECT_TRUE(ad.adRepeatEachDay);
    EXPECT_EQ(ad.adId, "m1");
    EXPECT_EQ(ad.adType, "image");
    EXPECT_EQ(ad.appName, "Nimbo");
    EXPECT_EQ(ad.appBundleIdAndroid, "com.example.nimbo");
}

TEST(AdsParse, WholeListRefusedWhenNotAnObjectWithAList) {
    // The rows go from no JSON at all, through valid JSON of the wrong shape, to lists that break
    // off or have text after their end.
    const char* bad[] = {
        "",
        "null",
        "[]",
        "42",
        "\"ads\"",
        "{}",
        R"({"ads":{}})",
        R"({"ads":"[]"})",
        R"({"ads":[)",
        "{\"ads\":[]}garbage",
        R"({"ads":[1,2,3]]})",
    };
    for (const char* text : bad) {
        // A fresh capture for each text, so a message from an earlier row cannot satisfy the
        // check.
        nmtest::LogCapture log;
        Ads ads;
        EXPECT_FALSE(parseAds(text, ads)) << text;
        EXPECT_TRUE(log.contains("promo: the ad list")) << text << " says so in the log";
    }
    Ads deep;
    // The brackets balance, so depth is the problem here. A parser that called itself once per
    // level could run out of stack instead of returning false.
    EXPECT_FALSE(parseAds(R"({"ads":[)" + std::string(100000, '[') + std::string(100000, ']') + "]}", deep));
    Ads huge;
    // The list itself is valid and empty; what is wrong is the padding of 2 << 20 = 2097152
    // characters.
    EXPECT_FALSE(parseAds(R"({"ads":[],"pad":")" + std::string(2u << 20, 'x') + "\"}", huge));
}

// One bad record is skipped with a log line; its neighbours survive.
TEST(AdsParse, BadRecordsAreSkippedOneByOne) {
    struct Case {
        const char* record;
        const char* reason;
    };
    // The two large numbers fail for different reasons: 99999999999999 is written as an integer
    // and is too big, while 1e300 is read as a floating-point value and so is not whole.
    const Case cases[] = {
        {"17", "not an object"},
        {R"({"adId":5})", "adId is not a text"},
        {R"({"enabledAndroid":"yes"})", "enabledAndroid is not a boolean"},
        {R"({"adDelay":-1})", "adDelay is negative"},
        {R"({"adDelay":2.5})", "adDelay is not a whole number"},
        {R"({"adDisplayCount":99999999999999})", "adDisplayCount is out of range"},
        {R"({"adDisplayCount":1e300})", "adDisplayCount is not a whole number"},
        {R"({"location":["main"]})", "location is not a text"},
    };
    for (const Case& c : cases) {
        nmtest::LogCapture log;
        Ads ads;
        // The bad record sits between two good ones, so the parser has to keep what came before it
        // and carry on after it.
        ASSERT_TRUE(parseAds(std::string(R"({"ads":[{"adId":"a"},)") + c.record + R"(,{"adId":"b"}]})", ads))
            << c.record;
        ASSERT_EQ(ads.ads.size(), 2u) << c.record;
        EXPECT_EQ(ads.ads[0].adId, "a");
        EXPECT_EQ(ads.ads[1].adId, "b");
        EXPECT_TRUE(log.contains(c.reason)) << c.record << " -> " << log.text();
    }
    Ads longText;
    // An overlong text drops its record instead of being cut short. The list still counts as
    // parsed, with nothing in it.
    ASSERT_TRUE(parseAds(R"({"ads":[{"appName":")" + std::string(5000, 'n') + "\"}]}", longText));
    EXPECT_TRUE(longText.ads.empty());
}

TEST(AdsParse, MissingFieldsKeepDefaultsAndTheListIsCapped) {
    Ads ads;
    // An unknown field is ignored whatever its value, and null counts as a missing field, not as a
    // wrong type.
    ASSERT_TRUE(parseAds(R"({"ads":[{"adId":"only","unknownField":{"x":1},"linkIOS":null}]})", ads));
    ASSERT_EQ(ads.ads.size(), 1u);
    EXPECT_FALSE(ads.ads[0].enabledAndroid);
    EXPECT_EQ(ads.ads[0].adDisplayCount, 0);
    EXPECT_TRUE(ads.ads[0].location.empty());

    std::string many = R"({"ads":[)";
    // The comma goes before each record but the first, as JSON allows none at the end.
    for (int i = 0; i < 1000; ++i) many += std::string(i ? "," : "") + R"({"adId":"x"})";
    many += "]}";
    ASSERT_TRUE(parseAds(many, ads));
    // Too many records do not make the list unusable: parsing succeeds and the surplus is dropped.
    EXPECT_EQ(ads.ads.size(), game::AServices::MAX_ADS);
}

TEST(CacheFileName, OnlyPlainNames) {
    // The lengths 128 and 129 sit on either side of the limit. The name with a zero byte is built
    // with its length of 8, because a plain literal would end at "nul" and pass. Of the Unicode
    // names, control characters and those that change text direction are refused, while their
    // neighbours U+00A0 and U+2028 are allowed.
    const std::pair<std::string, bool> cases[] = {
        {"nimbo_main.png", true},
        {"a", true},
        {"with space.png", true},
        {"", false},
        {".hidden.png", false},
        {".", false},
        {"..", false},
        {"a..b.png", false},
        {"../escape.png", false},
        {"dir/file.png", false},
        {"/etc/passwd", false},
        {"dir\\file.png", false},
        {"bell\a.png", false},
        {std::string("nul\0.png", 8), false},
        {"tab\t.png", false},
        {std::string(128, 'a'), true},
        {std::string(129, 'a'), false},
        {"caf\u00e9 \u3042.png", true},
        {"csi\u009b31m.png", false},
        {"nel\u0085.png", false},
        {"\u00a0.png", true},  // a no-break space is only a character
        {"\u202egnp.exe", false},
        {"\u202a.png", false},
        {"\u2066x\u2069.png", false},
        {"\u2069", false},
        {"\u2028.png", true},
    };
    for (const auto& [name, plain] : cases) EXPECT_EQ(isPlainCacheFileName(name), plain) << name;
}

// Random damage to a valid list, bounded in count: parsing never crashes and never gives more
// than the caps allow.
TEST(AdsParse, SurvivesBoundedFuzzing) {
    const std::string good = std::string(R"({"ads":[)") + FULL_AD + "," + FULL_AD + "]}";
    // Mostly characters with a meaning in JSON, so that edits hit structure, numbers and literals.
    const char alphabet[] = "{}[]\",:0123456789-.eE truefalsnul\\u";
    // The fixed seed makes each run repeat the same edits, so a failure can be reproduced.
    std::mt19937 rng(9);
    auto& sinks = spdlog::default_logger()->sinks();
    // Must be a copy: sinks is a reference to the logger's own list, which the next line empties.
    const auto saved = sinks;
    sinks.clear();  // thousands of warnings are not worth printing
    int accepted = 0;
    for (int round = 0; round < 4000; ++round) {
        std::string text = good;
        const int edits = 1 + int(rng() % 6);
        // Erasing can use up the text, and the modulo below needs a size above zero.
        for (int e = 0; e < edits && !text.empty(); ++e) {
            const std::size_t at = rng() % text.size();
            // The 1 taken off leaves out the terminating zero of the array.
            const char c = alphabet[rng() % (sizeof alphabet - 1)];
            switch (rng() % 3) {
                case 0:
                    text[at] = c;
                    break;
                case 1:
                    // May ask for more than is left; erase stops at the end of the string.
                    text.erase(at, 1 + rng() % 8);
                    break;
                default:
                    text.insert(at, 1 + rng() % 4, c);
                    break;
            }
        }
        Ads ads;
        if (parseAds(text, ads)) {
            ++accepted;
            ASSERT_LE(ads.ads.size(), 2u);
            for (const auto& ad : ads.ads) {
                ASSERT_GE(ad.adDelay, 0);
                ASSERT_GE(ad.adDisplayCount, 0);
                ASSERT_LE(ad.localFile.size(), game::AServices::MAX_FIELD_CHARS);
            }
        }
    }
    sinks = saved;
    // Both outcomes have to occur: if all texts were refused, the checks on parsed ads would never
    // run, and if none were, the damage would be too mild.
    EXPECT_GT(accepted, 0);
    EXPECT_LT(accepted, 4000);
}

}  // namespace
