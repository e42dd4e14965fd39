// The plain start as a player meets it, from the boot scene into the menu: the menu music rising
// from silence, and the ad consent form where consent is required (asked for during the boot, whose
// scene has no screen for it, and shown in the menu).

#include <cmath>
#include <memory>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/Wav.h"
#include "engine/ui/Widgets.h"
#include "game/ads/LocalAdService.h"
#include "game/ads/MyVideoAdManager.h"
#include "game/menu/MenuFocus.h"
#include "game/save/SaveGameManager.h"
#include "game/save/SecureSaveGameManager.h"
#include "menu_fixture.h"
#include "support/AudioMeasure.h"

namespace {

using MenuBoot = MenuFixture;

// What the menu's first seconds sound like, rendered to a WAV as --audio-out writes it: the gain
// the music is heard at (the render's level over the level of the piece itself, window by window)
// follows the fade-in of a quarter volume unit a second up to the music volume x 0.75.
TEST_F(MenuBoot, TheMenuMusicRisesFromSilenceAtTheSavedVolume) {
    struct Case {
        float musicVolume;  // 0.75: the first run's
        float level;        // where the fade ends: musicVolume x 0.75
    };
    for (const Case c : {Case{0.75f, 0.5625f}, Case{1.0f, 0.75f}}) {
        SCOPED_TRACE(c.musicVolume);
        bootToMenu();  // a first run saves 0.75
        if (c.musicVolume != 0.75f) game::SaveGameManager::saveMusicVolume(c.musicVolume);
        const std::string wav = (dir->path / "menu.wav").string();
        bootToMenu({}, true, wav);
        const std::shared_ptr<engine::AudioClip> piece = engine::AudioClips::get("music/menu1");
        game->runSeconds(4.0);
        game.reset();  // finishes the file

        engine::WavData heard;
        ASSERT_TRUE(engine::readWav(wav, heard));
        const std::vector<float> out = nmtest::channelOf(heard.samples, heard.channels);
        // The menu's first frame is the last one of the boot's wait.
        const auto menuStart = static_cast<std::size_t>(framesToMenu - 1) * heard.sampleRate / 60;
        ASSERT_GT(out.size(), menuStart);
        const std::span<const float> menu(out.data() + menuStart, out.size() - menuStart);
        std::vector<float> own(piece->frames());
        for (std::size_t f = 0; f < own.size(); ++f)
            own[f] = (piece->sample(f, 0) + piece->sample(f, piece->channels() - 1)) * 0.5f;
        auto gainAt = [&](double t) {
            const float a = nmtest::rmsOf(nmtest::slice(menu, t - 0.1, t + 0.1, heard.sampleRate));
            const float b = nmtest::rmsOf(nmtest::slice(own, t - 0.1, t + 0.1, piece->sampleRate()));
            return b > 0 ? a / b : 0.0f;
        };
        for (const double t : {0.5, 1.0, 1.5, 2.0})
            EXPECT_NEAR(gainAt(t), std::min(t / 4.0, static_cast<double>(c.level)), 0.03)
                << "at " << t << " s";
        EXPECT_NEAR(gainAt(3.6), c.level, 0.03) << "and then it stays";
    }
}

// The consent form over the menu (and over the first run's agreement), answered by a finger or the
// mouse at its button, by the keyboard's (or a pad's) focus and Return, or by the Back key, which
// declines and reaches nothing beneath. A video is offered only after the player agrees.
TEST_F(MenuBoot, TheConsentFormAsksInTheMenuAndVideosComeAfterConsent) {
    const auto at = [](const nlohmann::json& d, const char* button) {
        const auto& xy = d["buttons"][button];
        return std::to_string(xy[0].get<double>()) + " " + std::to_string(xy[1].get<double>());
    };
    for (const bool byTouch : {true, false}) {
        SCOPED_TRACE(byTouch ? "a touch on AGREE" : "the focus on AGREE and Return");
        int bootFramesWithTheForm = 0;
        eachBootFrame = [&] { bootFramesWithTheForm += shown("Panel_Consent_Form") ? 1 : 0; };
        bootToMenu({{"ads.consent", "required"}});
        eachBootFrame = nullptr;
        EXPECT_EQ(bootFramesWithTheForm, 0) << "the boot's title card takes no form: it would show twice";
        ASSERT_TRUE(shown("Panel_Consent_Form")) << "asked for during the boot, shown in the menu";
        EXPECT_TRUE(shown("Panel_Agreement")) << "the first run's agreement waits beneath";
        for (const auto& [label, text] : {std::pair{"Label_Consent", "ADS AND YOUR DATA"},
                                          std::pair{"Button_Consent_Agree_Label", "AGREE"}})
            EXPECT_EQ(object(label)->getComponent<engine::UILabel>()->text, text);
        const auto d = dump();
        EXPECT_TRUE(d["buttons"].contains("Button_Consent_Agree"));
        EXPECT_TRUE(d["buttons"].contains("Button_Consent_Decline"));
        EXPECT_FALSE(d["buttons"].contains("Button_Agree_Start")) << "the form covers the screen beneath";
        run("wait 3\n");
        EXPECT_FALSE(dump()["videoAvailable"]) << "no video before consent";
        if (byTouch)
            run("touch 1 " + at(d, "Button_Consent_Agree") + "\nframes 1\nrelease 1\nframes 2\n");
        else
            run("key down down\nframes 1\nkey down up\nkey return down\nframes 1\nkey return up\nframes 2\n");
        EXPECT_FALSE(shown("Panel_Consent_Form"));
        EXPECT_EQ(game::LocalAdService::instance().consentStatus(),
                  game::LocalAdService::ConsentStatus::Obtained);
        run("wait 2\n");
        EXPECT_TRUE(dump()["videoAvailable"]) << "consent given: a video is loaded";
        EXPECT_TRUE(shown("Panel_Agreement")) << "the agreement is still to be accepted";
    }

    // Declined, by its button or by the Back key: no video, and the Back key opened nothing else.
    for (const char* answer :
         {"click Button_Consent_Decline\n", "key escape down\nframes 1\nkey escape up\n"}) {
        SCOPED_TRACE(answer);
        game::SecureSaveGameManager::saveAgreement(true);  // the menu's main screen beneath the form
        bootToMenu({{"ads.consent", "required"}}, true);
        ASSERT_TRUE(shown("Panel_Consent_Form"));
        ASSERT_FALSE(shown("Panel_Agreement"));
        run(std::string(answer) + "wait 3\n");
        EXPECT_FALSE(shown("Panel_Consent_Form"));
        EXPECT_EQ(game::LocalAdService::instance().consentStatus(),
                  game::LocalAdService::ConsentStatus::Required);
        EXPECT_FALSE(dump()["videoAvailable"]);
        EXPECT_EQ(currentMenu(), game::MManager::PANEL_MAIN) << "the exit question did not open";
        EXPECT_FALSE(shown("Panel_Exit"));
    }
}

}  // namespace
