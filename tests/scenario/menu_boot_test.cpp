// The plain start as a player meets it, from the boot scene into the menu: the menu music rising
// from silence, and the ad consent form where consent is required.

#include <cmath>
#include <memory>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/Wav.h"
#include "game/save/SaveGameManager.h"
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

}  // namespace
