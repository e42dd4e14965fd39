// The HUD's number rules, the run-time labels and the video completion event, without a scene.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/ui/Localization.h"
#include "game/ads/MyVideoAdManager.h"
#include "game/race/HUDManager.h"
#include "game/race/LocalizeAtlas.h"

namespace {

using game::HUDManager;

TEST(HudNumbers, CoinsRoundHalfToEven) {
    struct Case {
        float score;
        int coins;
    };
    for (const Case c : {Case{0, 0}, Case{2.5f, 2}, Case{3.5f, 4}, Case{0.5f, 0}, Case{1.5f, 2},
                         Case{2.4f, 2}, Case{2.6f, 3}, Case{90, 90}, Case{12345.5f, 12346}})
        EXPECT_EQ(HUDManager::roundHalfToEven(c.score), c.coins) << c.score;
}

// Speed rounds its halves up, unlike the coins: 0.5 shows "1", where half-to-even would give 0.
// What rounds to 0, such as 0.4, shows as an empty text.
TEST(HudNumbers, SpeedShowsWholeNumbersAndNothingForZero) {
    struct Case {
        float speed;
        const char* text;
    };
    // The first case expects an empty text, so this filling proves that formatSpeed clears the
    // string it is given instead of leaving it alone.
    std::string out = "stale";
    for (const Case c : {Case{0, ""}, Case{0.4f, ""}, Case{0.5f, "1"}, Case{25, "25"}, Case{151.57f, "152"},
                         Case{99.5f, "100"}}) {
        HUDManager::formatSpeed(c.speed, out);
        EXPECT_EQ(out, c.text) << c.speed;
    }
    HUDManager::formatScore(90, out);
    EXPECT_EQ(out, "90");
    HUDManager::formatScore(0, out);
    EXPECT_EQ(out, "0") << "the score always shows a digit";
}

// Portuguese is the one name that is translated. Turkish and Swedish pass through unchanged, while
// Japanese, Chinese and an empty name fall back to English.
TEST(LocalizeAtlasTest, FirstStartLanguageFollowsTheSystemLanguage) {
    struct Case {
        const char* system;
        const char* language;
    };
    for (const Case c :
         {Case{"Portuguese", "Brazilian_Portuguese"}, Case{"Japanese", "English"}, Case{"Turkish", "Turkish"},
          Case{"Swedish", "Swedish"}, Case{"", "English"}, Case{"Chinese", "English"}})
        EXPECT_EQ(game::LocalizeAtlas::languageForSystem(c.system), c.language) << c.system;
}

TEST(LocalizeAtlasTest, TheRewardLabelFillsEveryPlaceholder) {
    // The tables are static and shared by the whole process, so they are emptied here and again at
    // the end. Otherwise labels could leak from one test into another.
    engine::Localization::clear();
    engine::Localization::setLanguage("English");
    engine::Localization::set("English", "label_reward", "You earned %1 coins!");
    EXPECT_EQ(game::LocalizeAtlas::getRewardLabel(500), "You earned 500 coins!");
    engine::Localization::set("English", "label_reward", "%1 + %1");
    EXPECT_EQ(game::LocalizeAtlas::getRewardLabel(500), "500 + 500");
    engine::Localization::set("English", "label_reward", "Reward!");
    EXPECT_EQ(game::LocalizeAtlas::getRewardLabel(500), "Reward!") << "no placeholder, no amount";
    engine::Localization::set("English", "label_go", "GO!");
    EXPECT_EQ(game::LocalizeAtlas::getGoLabel(), "GO!");
    engine::Localization::clear();
}

class FakeVideo final : public game::RewardedVideoProvider {
  public:
    bool available = true;
    int shown = 0;
    bool isVideoAvailable() const override { return available; }
    void displayVideo() override {
        if (available) ++shown;
    }
};

TEST(MyVideoAdManagerTest, TheCompletionEventReachesSubscribersUntilTheyLeave) {
    using game::MyVideoAdManager;
    // This holds only while no provider is set, so a test that sets one has to take it back.
    EXPECT_FALSE(MyVideoAdManager::IsVideoAvailable()) << "no provider, no video";
    MyVideoAdManager::DisplayVideo();  // nothing to show, nothing happens

    FakeVideo video;
    MyVideoAdManager::setProvider(&video);
    EXPECT_TRUE(MyVideoAdManager::IsVideoAvailable());
    MyVideoAdManager::DisplayVideo();
    EXPECT_EQ(video.shown, 1);

    std::vector<std::string> heard;
    // The callback captures this by reference and reads it when it runs, after the subscribe call
    // has returned the id. A copy would still hold 0 and remove nothing.
    int selfRemoving = 0;
    const int a = MyVideoAdManager::subscribeVideoCompleted([&] { heard.push_back("a"); });
    selfRemoving = MyVideoAdManager::subscribeVideoCompleted([&] {
        heard.push_back("once");
        MyVideoAdManager::unsubscribeVideoCompleted(selfRemoving);
    });
    // The first event reaches both in the order they subscribed, and the second callback leaves
    // while the event is being delivered. The second event finds only the first one, hence a,
    // once, a.
    MyVideoAdManager::notifyVideoCompleted();
    MyVideoAdManager::notifyVideoCompleted();
    EXPECT_EQ(heard, (std::vector<std::string>{"a", "once", "a"}));
    MyVideoAdManager::unsubscribeVideoCompleted(a);
    MyVideoAdManager::notifyVideoCompleted();
    EXPECT_EQ(heard.size(), 3u);
    EXPECT_EQ(MyVideoAdManager::subscriberCount(), 0);
    // The provider is a raw pointer to a local object, so it has to be taken back before that
    // object goes out of scope.
    MyVideoAdManager::setProvider(nullptr);
}

}  // namespace
