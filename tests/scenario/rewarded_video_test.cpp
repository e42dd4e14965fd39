// The rewarded video as the local provider serves it: consent, loads and reloads, the video screen
// with its countdown, the reward only for a video watched to the end, and the settings that make
// videos unavailable or failing; the script commands "click", "press", "ad finish" and "ad close".

#include <sstream>
#include <string>
#include <vector>

#include "RaceFixture.h"
#include "app/Script.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/ui/UIRoot.h"
#include "engine/ui/Widgets.h"
#include "game/ads/LocalAdService.h"
#include "game/ads/MyAdmobManager.h"
#include "game/ads/MyVideoAdManager.h"
#include "support/QuickRace.h"

namespace {

using game::LocalAdService;
using game::MyVideoAdManager;

class RewardedVideo : public RaceFixture {
  protected:
    void start(const std::string& video, const std::string& consent = "none") {
        game.reset();
        app::Options o = nmtest::quickRaceOptions(dir.path.string(), "JAPAN", 0);
        o.noTraffic = true;
        o.settings = {{"ads.video", video}, {"ads.consent", consent}, {"ads.videoSeconds", "3"}};
        game = std::make_unique<app::Game>(o);
        game->boot();
        frames(1);
        token_ = MyVideoAdManager::subscribeVideoCompleted([this] { ++completed; });
    }
    void TearDown() override {
        MyVideoAdManager::unsubscribeVideoCompleted(token_);
        RaceFixture::TearDown();
    }
    static LocalAdService& ads() { return LocalAdService::instance(); }
    bool shown(const std::string& name) {
        engine::GameObject* o = game->engine().find(name);
        return o && o->activeInHierarchy();
    }
    // Runs script text; returns the exit code and keeps the error text.
    int script(const std::string& text) {
        std::istringstream in(text);
        std::vector<app::ScriptCommand> commands;
        std::string error;
        if (!app::parseScript(in, commands, error)) {
            lastError = error;
            return -1;
        }
        std::ostringstream out, err;
        const int code = game->runScript(commands, out, err);
        lastError = err.str();
        return code;
    }

    int completed = 0;
    std::string lastError;
    int token_ = 0;
};

TEST_F(RewardedVideo, OneVideoIsKeptLoadedAndPaysOnlyWhenWatchedToTheEnd) {
    start("ok");
    EXPECT_FALSE(MyVideoAdManager::IsVideoAvailable()) << "loading takes a moment";
    seconds(2);
    ASSERT_TRUE(MyVideoAdManager::IsVideoAvailable());
    EXPECT_EQ(ads().rewardedLoads(), 2) << "consent needs nothing here: initialised at once and again after "
                                           "the consent update, each starting a load";

    MyVideoAdManager::DisplayVideo();
    EXPECT_TRUE(ads().videoOnScreen());
    EXPECT_FALSE(MyVideoAdManager::IsVideoAvailable()) << "a video plays once";
    EXPECT_TRUE(shown("Panel_RewardedVideo"));
    seconds(1.1);
    EXPECT_EQ(game->engine().find("Label_Video_Countdown")->getComponent<engine::UILabel>()->text, "2");
    // The close button of the screen, pressed early: no reward.
    ASSERT_EQ(script("click Button_Video_Close\nframes 2\n"), 0) << lastError;
    EXPECT_FALSE(ads().videoOnScreen());
    EXPECT_FALSE(shown("Panel_RewardedVideo"));
    EXPECT_EQ(completed, 0);
    seconds(2);
    EXPECT_FALSE(MyVideoAdManager::IsVideoAvailable()) << "the next one is asked for 2.5 s after the close";
    seconds(2);
    ASSERT_TRUE(MyVideoAdManager::IsVideoAvailable());

    // Watched through: the reward comes as the countdown ends, once.
    MyVideoAdManager::DisplayVideo();
    seconds(3.1);
    EXPECT_EQ(completed, 1);
    EXPECT_TRUE(ads().videoOnScreen()) << "the screen waits for its close button";
    ASSERT_EQ(script("ad close\nframes 1\n"), 0) << lastError;
    EXPECT_EQ(completed, 1);

    // "ad finish" plays it to the end at once.
    seconds(4);
    MyVideoAdManager::DisplayVideo();
    ASSERT_EQ(script("ad finish\nframes 1\n"), 0) << lastError;
    EXPECT_EQ(completed, 2);
    EXPECT_EQ(script("ad finish\n"), 2) << "nothing on screen any more";
    EXPECT_NE(lastError.find("no rewarded video is on screen"), std::string::npos) << lastError;
}

TEST_F(RewardedVideo, SettingsMakeVideosNeverAvailableOrFailing) {
    struct Case {
        const char* video;
        bool retries;
    };
    for (const Case c : {Case{"none", true}, Case{"fail", false}}) {
        start(c.video);
        seconds(10);
        EXPECT_FALSE(MyVideoAdManager::IsVideoAvailable()) << c.video;
        MyVideoAdManager::DisplayVideo();
        EXPECT_FALSE(ads().videoOnScreen()) << "nothing to show, nothing shown";
        frames(2);
        EXPECT_EQ(completed, 0);
        if (c.retries) {
            EXPECT_GT(ads().rewardedLoads(), 2) << "an empty answer is asked again after 2.5 s";
        } else {
            EXPECT_EQ(ads().rewardedLoads(), 2) << "a load error is not retried";
        }
        game::MyVideoAdManager::unsubscribeVideoCompleted(token_);
    }
}

TEST_F(RewardedVideo, WhereConsentIsRequiredVideosComeOnlyAfterThePlayerAgrees) {
    for (const bool agree : {false, true}) {
        start("ok", "required");
        seconds(0.5);
        ASSERT_TRUE(shown("Panel_Consent_Form"));
        EXPECT_FALSE(MyVideoAdManager::IsVideoAvailable());
        ASSERT_EQ(script(agree ? "click Button_Consent_Agree\n" : "click Button_Consent_Decline\n"), 0)
            << lastError;
        seconds(2);
        EXPECT_FALSE(shown("Panel_Consent_Form"));
        EXPECT_EQ(ads().consentStatus(),
                  agree ? LocalAdService::ConsentStatus::Obtained : LocalAdService::ConsentStatus::Required);
        EXPECT_EQ(MyVideoAdManager::IsVideoAvailable(), agree);
        game::MyVideoAdManager::unsubscribeVideoCompleted(token_);
    }
}

TEST_F(RewardedVideo, ScriptsClickAndPressWidgetsByName) {
    start("none");
    seconds(3);
    ASSERT_EQ(script("press Button_GAS down\n"), 2) << "hidden in tilt steering";
    EXPECT_NE(lastError.find("not shown"), std::string::npos) << lastError;
    EXPECT_EQ(script("click Nobody\n"), 2);
    EXPECT_NE(lastError.find("no UI widget named 'Nobody'"), std::string::npos) << lastError;
    EXPECT_EQ(script("click SoundManager\n"), 2);
    EXPECT_NE(lastError.find("not a UI widget"), std::string::npos) << lastError;

    ASSERT_EQ(script("call HUDManager steeringTypePressed\nframes 1\npress Button_GAS down\nframes 2\n"), 0)
        << lastError;
    EXPECT_TRUE(car()->gasPressed);
    ASSERT_EQ(script("press Button_GAS up\nframes 1\n"), 0) << lastError;
    EXPECT_FALSE(car()->gasPressed);
    ASSERT_EQ(script("click Pause_Button\nwait 0.5\n"), 0) << lastError;
    EXPECT_LT(engine::Time::timeScale(), 1e-6f);
}

}  // namespace
