// The rewarded video as the local provider serves it: consent, loads and reloads, the video screen
// with its countdown, the reward only for a video watched to the end, and the settings that make
// videos unavailable or failing; the script commands "click", "press", "ad finish" and "ad close".

#include <sstream>
#include <string>
#include <vector>

#include "RaceFixture.h"
#include "app/Script.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/platform/Platform.h"
#include "engine/ui/UIRoot.h"
#include "engine/ui/Widgets.h"
#include "game/ads/LocalAdService.h"
#include "game/ads/MyAdmobManager.h"
#include "game/ads/MyVideoAdManager.h"
#include "game/ads/TrailerScreen.h"
#include "game/input/Controls.h"
#include "game/race/HUDManager.h"
#include "support/QuickRace.h"

namespace {

using game::LocalAdService;
using game::MyVideoAdManager;

// Plays rewarded videos inside a running race and counts the rewards that reach a subscriber.
// Calling start builds a game with the wanted ad settings and a 3 s video, then subscribes a
// handler that raises the completed count; showVideo waits for a load and puts the video up, and
// script drives widgets and keys as a player would. The subscription is held outside the game
// object, so a test that calls start again first drops the old token. Times in the tests are
// chosen around three figures: the 3 s video, the 2.5 s wait before another load, and the time a
// load takes.
class RewardedVideo : public RaceFixture {
  protected:
    void start(const std::string& video, const std::string& consent = "none") {
        // Destroys the old game before the new one is built; the assignment below would otherwise
        // construct the second while the first was still alive.
        game.reset();
        app::Options o = nmtest::quickRaceOptions(dir.path.string(), "JAPAN", 0);
        o.noTraffic = true;
        // Assigning replaces whatever settings the quick-race options brought, so just these three
        // apply.
        o.settings = {{"ads.video", video}, {"ads.consent", consent}, {"ads.videoSeconds", "3"}};
        game = std::make_unique<app::Game>(o);
        game->boot();
        frames(1);
        // Zeroed before the handler is added, so the count belongs to this game alone.
        completed = 0;
        token_ = MyVideoAdManager::subscribeVideoCompleted([this] { ++completed; });
    }
    void TearDown() override {
        // The handler captures this fixture, so it has to be gone before the fixture is.
        MyVideoAdManager::unsubscribeVideoCompleted(token_);
        RaceFixture::TearDown();
    }
    static LocalAdService& ads() { return LocalAdService::instance(); }
    // False for a name that is not found as well as for an object that is inactive or under an
    // inactive parent.
    bool shown(const std::string& name) {
        engine::GameObject* o = game->engine().find(name);
        return o && o->activeInHierarchy();
    }
    std::string text(const std::string& name) {
        engine::GameObject* o = game->engine().find(name);
        // A missing object gives a text that names it, so a failed comparison tells what was
        // absent. An object that is found must carry a UILabel.
        return o ? o->getComponent<engine::UILabel>()->text : "(no " + name + ")";
    }
    // A video on screen, loaded and shown as a screen of the game would.
    void showVideo() {
        // Waits at most 600 frames, ten seconds at 60 a second, and stops at the first frame with
        // a video ready. A failed ASSERT in this helper returns from the helper, not from the test
        // that called it.
        for (int i = 0; i < 600 && !MyVideoAdManager::IsVideoAvailable(); ++i) frames(1);
        ASSERT_TRUE(MyVideoAdManager::IsVideoAvailable());
        MyVideoAdManager::DisplayVideo();
        ASSERT_TRUE(ads().videoOnScreen());
        frames(1);
    }
    // Runs script text; returns the exit code and keeps the error text.
    int script(const std::string& text) {
        std::istringstream in(text);
        std::vector<app::ScriptCommand> commands;
        std::string error;
        if (!app::parseScript(in, commands, error)) {
            lastError = error;
            // Text that does not parse gives -1, which keeps it apart from the 2 that the tests
            // expect of a command that fails while running.
            return -1;
        }
        std::ostringstream out, err;
        const int code = game->runScript(commands, out, err);
        // Overwritten by each run that parses, even a successful one, so it holds the message of
        // the latest script; the standard output is dropped.
        lastError = err.str();
        return code;
    }

    // Number of rewards paid since the last start.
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
    // After 1.1 s of a 3 s video 1.9 s are left, and the label reads 2; cutting off the fraction
    // would show 1.
    EXPECT_EQ(game->engine().find("Label_Video_Countdown")->getComponent<engine::UILabel>()->text, "2");
    // The close button of the screen, pressed early: no reward.
    ASSERT_EQ(script("click Button_Video_Close\nframes 2\n"), 0) << lastError;
    EXPECT_FALSE(ads().videoOnScreen());
    EXPECT_FALSE(shown("Panel_RewardedVideo"));
    EXPECT_EQ(completed, 0);
    seconds(2);
    EXPECT_FALSE(MyVideoAdManager::IsVideoAvailable()) << "the next one is asked for 2.5 s after the close";
    // Brings the time since the close to about 4 s: 2.5 s until the next video is asked for, and
    // the rest for it to load.
    seconds(2);
    ASSERT_TRUE(MyVideoAdManager::IsVideoAvailable());

    // Watched through: the countdown's end readies the reward, the close collects it, once.
    MyVideoAdManager::DisplayVideo();
    // Just past the 3 s length, so the countdown has ended but the video is still up.
    seconds(3.1);
    EXPECT_TRUE(ads().videoEnded());
    EXPECT_EQ(completed, 0) << "nothing moves on beneath the video while it is up";
    EXPECT_EQ(text("Button_Video_Close_Label"), "COLLECT REWARD");
    ASSERT_EQ(script("ad close\nframes 1\n"), 0) << lastError;
    EXPECT_EQ(completed, 1);
    // Two more frames show that the reward is not paid a second time.
    frames(2);
    EXPECT_EQ(completed, 1);

    // "ad finish" plays it to the end at once.
    seconds(4);
    // The four seconds before this cover the 2.5 s wait and the load, so there is a video to show.
    MyVideoAdManager::DisplayVideo();
    // No "ad close" follows: the command both ends the video and takes it off the screen, and the
    // reward is counted within the next frame.
    ASSERT_EQ(script("ad finish\nframes 1\n"), 0) << lastError;
    EXPECT_EQ(completed, 2);
    EXPECT_EQ(script("ad finish\n"), 2) << "nothing on screen any more";
    EXPECT_NE(lastError.find("no rewarded video is on screen"), std::string::npos) << lastError;
}

TEST_F(RewardedVideo, SettingsMakeVideosNeverAvailableOrFailing) {
    struct Case {
        const char* video;
        // Whether the provider is asked again after the first answers: an empty answer is followed
        // by another request, an error is not.
        bool retries;
    };
    for (const Case c : {Case{"none", true}, Case{"fail", false}}) {
        start(c.video);
        // Ten seconds hold several waits of 2.5 s, so a retry would have pushed the load count
        // above the 2 that start-up makes.
        seconds(10);
        EXPECT_FALSE(MyVideoAdManager::IsVideoAvailable()) << c.video;
        // Asking for a video when none is loaded must leave the screen and the reward count as
        // they were.
        MyVideoAdManager::DisplayVideo();
        EXPECT_FALSE(ads().videoOnScreen()) << "nothing to show, nothing shown";
        frames(2);
        EXPECT_EQ(completed, 0);
        if (c.retries) {
            EXPECT_GT(ads().rewardedLoads(), 2) << "an empty answer is asked again after 2.5 s";
        } else {
            EXPECT_EQ(ads().rewardedLoads(), 2) << "a load error is not retried";
        }
        // start overwrites the token, so this subscription is dropped while its token is still
        // known; left in place, the old handler would count the next game's rewards too.
        game::MyVideoAdManager::unsubscribeVideoCompleted(token_);
    }
}

TEST_F(RewardedVideo, WhereConsentIsRequiredVideosComeOnlyAfterThePlayerAgrees) {
    // Both answers run in a fresh game, so the first one cannot carry over in memory to the
    // second.
    for (const bool agree : {false, true}) {
        start("ok", "required");
        seconds(0.5);
        ASSERT_TRUE(shown("Panel_Consent_Form"));
        // While the form waits for an answer no video may be ready.
        EXPECT_FALSE(MyVideoAdManager::IsVideoAvailable());
        ASSERT_EQ(script(agree ? "click Button_Consent_Agree\n" : "click Button_Consent_Decline\n"), 0)
            << lastError;
        seconds(2);
        EXPECT_FALSE(shown("Panel_Consent_Form"));
        // Declining closes the form but leaves the status at Required, so videos stay unavailable;
        // agreeing moves it to Obtained and the 2 s are enough for a load.
        EXPECT_EQ(ads().consentStatus(),
                  agree ? LocalAdService::ConsentStatus::Obtained : LocalAdService::ConsentStatus::Required);
        EXPECT_EQ(MyVideoAdManager::IsVideoAvailable(), agree);
        game::MyVideoAdManager::unsubscribeVideoCompleted(token_);
    }
}

TEST_F(RewardedVideo, ScriptsClickAndPressWidgetsByName) {
    start("none");
    seconds(3);
    // The gas button exists but is hidden, and a script can press only what is shown.
    ASSERT_EQ(script("press Button_GAS down\n"), 2) << "hidden in tilt steering";
    EXPECT_NE(lastError.find("not shown"), std::string::npos) << lastError;
    EXPECT_EQ(script("click Nobody\n"), 2);
    EXPECT_NE(lastError.find("no UI widget named 'Nobody'"), std::string::npos) << lastError;
    // The object exists but carries no widget, which gives a different message from an unknown
    // name.
    EXPECT_EQ(script("click SoundManager\n"), 2);
    EXPECT_NE(lastError.find("not a UI widget"), std::string::npos) << lastError;

    // Switching the steering type brings up the gas button, so the same press that failed above
    // now works. The button stays held until the "up" below.
    ASSERT_EQ(script("call HUDManager steeringTypePressed\nframes 1\npress Button_GAS down\nframes 2\n"), 0)
        << lastError;
    EXPECT_TRUE(car()->gasPressed);
    ASSERT_EQ(script("press Button_GAS up\nframes 1\n"), 0) << lastError;
    EXPECT_FALSE(car()->gasPressed);
    ASSERT_EQ(script("click Pause_Button\nwait 0.5\n"), 0) << lastError;
    // A paused race has a time scale of practically zero, so the check is for less than a
    // millionth and not for exact equality.
    EXPECT_LT(engine::Time::timeScale(), 1e-6f);
}

TEST_F(RewardedVideo, TheVideosKeysAndClicksAreItsOwnAndPayOnlyAfterTheEnd) {
    // How the player leaves the video, and whether it is before or after the countdown's end.
    enum class Way { EscapeKey, PadB, PadBack, ReturnKey, PadA, CloseButton, Backdrop };
    // closes tells whether the video leaves the screen, and pays is the number of rewards expected
    // afterwards.
    struct Case {
        Way way;
        bool afterEnd;
        bool closes;
        int pays;
    };
    // Escape, B, Back and the close button leave the video early without pay. Return, A and a
    // click on the backdrop do nothing before the end, so a stray confirm does not cost the
    // reward; after the end they close it and pay, as Escape and the close button do too.
    const Case cases[] = {
        {Way::EscapeKey, false, true, 0},  {Way::PadB, false, true, 0},
        {Way::PadBack, false, true, 0},    {Way::CloseButton, false, true, 0},
        {Way::ReturnKey, false, false, 0}, {Way::PadA, false, false, 0},
        {Way::Backdrop, false, false, 0},  {Way::ReturnKey, true, true, 1},
        {Way::PadA, true, true, 1},        {Way::CloseButton, true, true, 1},
        {Way::Backdrop, true, true, 1},    {Way::EscapeKey, true, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "way " << static_cast<int>(c.way)
                                        << (c.afterEnd ? " after" : " before") << " the end");
        start("ok");
        seconds(3);  // the race runs and the video has loaded
        ASSERT_EQ(game::GameStateManager::gameState, game::GameState::RUNNING);
        // Remembered before the video goes up, since closing it unpaid has to give back this very
        // state.
        const bool driving = game::Controls::drive().driving();
        showVideo();
        EXPECT_FALSE(game::Controls::drive().driving()) << "the pad moves menus while it is up";
        // Touches reach nothing beneath it, wherever they land.
        engine::GameObject* panel = game->engine().find("Panel_RewardedVideo");
        // The centre and two points far out towards opposite corners. The hit must be the panel
        // itself or a direct child of it, so a widget nested deeper would fail the check.
        for (const glm::vec2 at : {glm::vec2(0, 0), glm::vec2(420, 330), glm::vec2(-420, -290)}) {
            engine::GameObject* hit = engine::UIRoot::hitTest(at);
            ASSERT_NE(hit, nullptr);
            EXPECT_TRUE(hit == panel || hit->transform()->parent() == panel->transform()) << hit->name();
        }
        // 3.1 s passes the end of the 3 s video; 1.0 s leaves two seconds to run.
        seconds(c.afterEnd ? 3.1 : 1.0);
        // A pad's button as the window's backend reports it; the game gives it its meaning.
        const auto padPress = [&](engine::PadButton b) {
            // Press and release are queued a frame apart, so the game sees the button held for a
            // frame instead of both changes at once.
            engine::Input::queuePadButton(b, true);
            frames(1);
            engine::Input::queuePadButton(b, false);
            frames(1);
        };
        switch (c.way) {
            case Way::EscapeKey:
                ASSERT_EQ(script("key escape down\nframes 1\nkey escape up\nframes 1\n"), 0) << lastError;
                break;
            case Way::ReturnKey:
                ASSERT_EQ(script("key return down\nframes 1\nkey return up\nframes 1\n"), 0) << lastError;
                break;
            case Way::PadA:
                padPress(engine::PadButton::A);
                break;
            case Way::PadB:
                padPress(engine::PadButton::B);
                break;
            case Way::PadBack:
                padPress(engine::PadButton::Back);
                break;
            case Way::CloseButton:
                ASSERT_EQ(script("click Button_Video_Close\nframes 1\n"), 0) << lastError;
                break;
            case Way::Backdrop:
                ASSERT_EQ(script("click Panel_RewardedVideo\nframes 1\n"), 0) << lastError;
                break;
        }
        frames(1);
        // A way that does not close must leave the video up, so its case ends with the video still
        // on the screen.
        EXPECT_EQ(ads().videoOnScreen(), !c.closes);
        EXPECT_EQ(completed, c.pays);
        // The race beneath heard none of it: Back would have opened its pause menu.
        auto* hud = game->engine().find("HUDManager")->getComponent<game::HUDManager>();
        // A curMenu of -1 together with paused being false means that no race menu was opened.
        EXPECT_EQ(hud->curMenu, -1);
        EXPECT_FALSE(hud->paused);
        if (c.closes) {
            // Paid, the race's reward dialog is up and the pad moves its focus; else the race drives.
            EXPECT_EQ(game::Controls::drive().driving(), driving && !c.pays);
            // The reward dialog is looked up by name and has to be absent unless the reward was
            // paid, which also covers a video that stays open.
            EXPECT_EQ(game->engine().find("Panel_Vungle_Reward") != nullptr, c.pays == 1);
        }
        MyVideoAdManager::unsubscribeVideoCompleted(token_);
    }
}

TEST_F(RewardedVideo, TheTrailerRunsTitleCarsLevelsAndTitleAcrossItsLength) {
    start("ok");
    showVideo();
    auto* screen = game->engine().find("Panel_RewardedVideo")->getComponent<game::TrailerScreen>();
    ASSERT_NE(screen, nullptr);
    using Kind = game::TrailerScreen::Kind;
    // shotAt gives an index into shots for a time on the cut's own clock, which is not the video's
    // playing time.
    const auto kindAt = [&](float t) {
        return screen->shots()[static_cast<std::size_t>(screen->shotAt(t))].kind;
    };
    // Times here are seconds of the cut. A moment that names no picture has just its kind checked.
    struct Moment {
        float cutSeconds;
        Kind kind;
        const char* picture;
    };
    // Taken early and late in the sections: the cars run from car 0 at 3.5 s to car 6 at 8.9 s,
    // and the levels from japan at 9.5 s to forest at 13.2 s.
    for (const Moment m :
         {Moment{1, Kind::Title, "level_preview_japan"}, Moment{3.5f, Kind::Car, "car_preview_0"},
          Moment{8.9f, Kind::Car, "car_preview_6"}, Moment{9.5f, Kind::Level, "level_preview_japan"},
          Moment{13.2f, Kind::Level, "level_preview_forest"}, Moment{14.9f, Kind::Title, ""}}) {
        EXPECT_EQ(kindAt(m.cutSeconds), m.kind) << m.cutSeconds;
        if (*m.picture) {
            EXPECT_EQ(screen->shots()[static_cast<std::size_t>(screen->shotAt(m.cutSeconds))].picture,
                      m.picture)
                << m.cutSeconds;
        }
    }
    const auto& last = screen->shots().back();
    // The last shot has to end exactly with the cut, so no stretch at the end is left without a
    // shot.
    EXPECT_FLOAT_EQ(last.start + last.length, game::TrailerScreen::CUT_SECONDS);

    // The 3 s video of this fixture plays the whole cut: the title and its line, then the cars'
    // line, the levels' line with a level's name, and the title once more.
    EXPECT_EQ(text("Label_Video_Title"), "NEARMISS");
    EXPECT_EQ(text("Label_Video_Tagline"), "Weave through traffic. Miss by inches.");
    EXPECT_EQ(text("Button_Video_Close_Label"), "CLOSE");
    EXPECT_EQ(text("Label_Video_Countdown_Caption"), "Reward in");
    // The cut is squeezed into the video's length. One second of video is 5 s of cut, so 1.9 s is
    // 9.5 s of cut, and the 3 s video covers 15 s.
    seconds(1.0);  // cut 5 s
    EXPECT_EQ(text("Label_Video_Tagline"), "Seven cars to master");
    seconds(0.9);  // cut 9.5 s
    EXPECT_EQ(text("Label_Video_Tagline"), "Four roads. Endless traffic.");
    EXPECT_EQ(text("Label_Video_Caption"), "JAPAN");
    seconds(1.2);
    // 1.0 + 0.9 + 1.2 = 3.1 s have passed, so the countdown is over: the caption changes and the
    // number is blanked instead of staying at 0.
    EXPECT_EQ(text("Label_Video_Countdown_Caption"), "Reward ready!");
    EXPECT_EQ(text("Label_Video_Countdown"), "");

    // Its music is the game's own, and the game's sounds wait for the video to close.
    engine::GameObject* panel = game->engine().find("Panel_RewardedVideo");
    auto* music = panel->getComponent<engine::AudioSource>();
    ASSERT_NE(music, nullptr);
    EXPECT_TRUE(music->isPlaying());
    // Goes through the audio sources one by one and makes an exception for the video's own music,
    // so a game sound that kept playing is reported with its object's name.
    for (engine::AudioSource* a : engine::AudioSource::all())
        if (a != music) {
            EXPECT_FALSE(a->isPlaying()) << a->gameObject()->name();
        }
    ASSERT_EQ(script("ad close\nframes 1\n"), 0) << lastError;
}

TEST_F(RewardedVideo, TheScreenFillsWindowsOfAnyShape) {
    // A wide window, a square one, a very wide one and an upright one; the last is the tightest
    // for widgets placed side by side.
    for (const auto& [w, h] :
         {std::pair{1280, 720}, std::pair{800, 800}, std::pair{2560, 1080}, std::pair{720, 1280}}) {
        SCOPED_TRACE(testing::Message() << w << "x" << h);
        // Builds the game here and not through start, because the window size has to be set before
        // the game is made. Rewards are not counted in this test.
        game.reset();
        app::Options o = nmtest::quickRaceOptions(dir.path.string(), "JAPAN", 0);
        o.noTraffic = true;
        o.width = w;
        o.height = h;
        o.settings = {{"ads.videoSeconds", "3"}};
        game = std::make_unique<app::Game>(o);
        game->boot();
        frames(1);
        showVideo();
        // The height in UI units is fixed and the width follows the window's shape. At 720x1280
        // the half width is 0.5625 of the half height; at 2560x1080 it is about 2.37 times it.
        const float halfW = engine::UIRoot::UI_HEIGHT * 0.5f * static_cast<float>(engine::Screen::width()) /
                            static_cast<float>(engine::Screen::height());
        const float halfH = engine::UIRoot::UI_HEIGHT * 0.5f;
        const auto inside = [&](const char* name) {
            auto* w = game->engine().find(name)->getComponent<engine::UIWidget>();
            // Positions are measured from the centre of the screen, so an edge is the position
            // plus or minus half the drawn size. Half a unit of overshoot is allowed for rounding.
            const glm::vec2 c = w->uiPosition(), half = w->drawnSize() * 0.5f;
            EXPECT_LE(c.x + half.x, halfW + 0.5f) << name;
            EXPECT_GE(c.x - half.x, -halfW - 0.5f) << name;
            EXPECT_LE(c.y + half.y, halfH + 0.5f) << name;
            EXPECT_GE(c.y - half.y, -halfH - 0.5f) << name;
        };
        inside("Button_Video_Close");
        inside("Sprite_Video_Countdown_Badge");
        inside("Label_Video_Tagline");
        {
            // The countdown and the close button keep apart, however narrow the screen.
            auto* badge =
                game->engine().find("Sprite_Video_Countdown_Badge")->getComponent<engine::UIWidget>();
            auto* close = game->engine().find("Button_Video_Close")->getComponent<engine::UIWidget>();
            // The badge's right edge must lie left of the button's left edge; merely touching
            // fails.
            EXPECT_LT(badge->uiPosition().x + badge->drawnSize().x / 2,
                      close->uiPosition().x - close->drawnSize().x / 2);
        }
        auto* back = game->engine().find("Panel_RewardedVideo")->getComponent<engine::UISprite>();
        // The backdrop may be larger than the screen but not smaller, or the race would show at
        // the sides.
        EXPECT_GE(back->drawnSize().x, 2 * halfW) << "the backdrop covers the width";
        EXPECT_GE(back->drawnSize().y, 2 * halfH);
        seconds(3.1);
        // Checked a second time because the button's label changes to the longer "COLLECT REWARD"
        // once the video has ended.
        inside("Button_Video_Close");  // the collect button
        ASSERT_EQ(script("ad close\nframes 1\n"), 0) << lastError;
    }
}

}  // namespace
