// What the player would hear, rendered through OpenAL's loopback device and measured: the
// engine's pitch follows the revs through the gears, a crash is a loud transient, a volume of 0 is
// silent on its channels, fades reach their level in time, and nothing clips.

#include <cmath>
#include <vector>

#include "SoundFixture.h"
#include "game/save/SaveGameManager.h"

namespace {

using game::SoundManager;
using nmtest::SoundTest;

// A car's revs through three gears, as CarMover drives them: rpm climbs to near the limit, the
// up-shift drops it, and it climbs again. Returns the pitch of frame f (the car's pitch formula).
float gearPitch(int f, float extraPitch) {
    const int perGear = 90;  // 1.5 s a gear
    const int gear = std::min(f / perGear, 2);
    const float u = static_cast<float>(f - gear * perGear) / perGear;
    const float from = gear == 0 ? 0.25f : 0.5f, to = 0.95f;
    return extraPitch + 1.0f + from + (to - from) * u;
}

TEST_F(SoundTest, TheEnginesPitchFollowsTheRevsThroughTheGears) {
    // Cars and the firing rates of their engines at pitch 1 (SfxEngines.cpp).
    const std::pair<int, float> cars[] = {{0, 70.0f}, {4, 120.0f}, {5, 60.0f}, {6, 140.0f}};
    for (const auto& [car, firing] : cars) {
        SCOPED_TRACE(car);
        SoundManager* s = load("race");
        s->stopMusic();
        s->setCarEngineSound(engine::AudioClips::get("sounds/engine" + std::to_string(car)).get(), false);
        s->setCarEngineVolume(0.55f, false);
        s->setCarEnginePitch(1.0f, false);
        s->playCarEngine(false);
        listen();
        frames(30);
        audio_->clearCaptured();
        frames(30);  // pitch 1: the engine's own firing rate
        const auto ref = heard();
        const float f1 = nmtest::pitchOf(nmtest::slice(ref, 0.0, 0.45, rate()), rate(), firing * 0.75f,
                                         firing * 1.35f, 0.2f, 1.0f);
        EXPECT_NEAR(f1, firing, firing * 0.04f);
        audio_->clearCaptured();
        std::vector<float> pitches;
        for (int f = 0; f < 270; ++f) {
            pitches.push_back(gearPitch(f, 0.0f));
            s->setCarEnginePitch(pitches.back(), false);
            frames(1);
        }
        const auto x = heard();
        const int perFrame = rate() / 60;
        int good = 0, windows = 0, drops = 0;
        float lastF = 0;
        for (int f = 0; f + 6 <= 270; f += 6) {
            const float a = pitches[static_cast<std::size_t>(f)],
                        b = pitches[static_cast<std::size_t>(f + 5)];
            std::span<const float> w(x.data() + static_cast<std::size_t>(f * perFrame),
                                     static_cast<std::size_t>(6 * perFrame));
            if (b < a) continue;  // an up-shift inside the window
            const float expect = f1 * 0.5f * (a + b);
            const float got = nmtest::pitchOf(w, rate(), expect * 0.75f, expect * 1.35f, 0.2f, 1.0f);
            ++windows;
            if (std::fabs(got / expect - 1.0f) < 0.05f) ++good;
            if (lastF > 0 && got < lastF * 0.85f) ++drops;  // the up-shift, heard
            lastF = got;
        }
        EXPECT_GE(good, windows * 9 / 10) << good << " of " << windows;
        EXPECT_EQ(drops, 2);
    }
}

TEST_F(SoundTest, ACrashIsALoudTransient) {
    SoundManager* s = load("race");
    s->setCarEngineSound(engine::AudioClips::get("sounds/engine2").get(), false);
    s->setCarEngineVolume(0.55f, false);
    s->setCarEnginePitch(1.6f, false);
    s->playCarEngine(false);
    seconds(1.5);  // the music has faded in
    listen();
    seconds(0.5);
    const auto before = heard();
    audio_->clearCaptured();
    s->playCrashAudio(60.0f);
    s->fadeOutCarSounds(0.35f);
    seconds(1.0);
    const auto after = heard();
    const float rmsBefore = nmtest::rmsOf(before);
    const float rmsHit = nmtest::rmsOf(nmtest::slice(after, 0.0, 0.15, rate()));
    const float peakHit = nmtest::peakOf(nmtest::slice(after, 0.0, 0.1, rate()));
    EXPECT_GT(rmsHit, 2.5f * rmsBefore) << rmsHit << " vs " << rmsBefore;  // at least +8 dB
    EXPECT_GT(peakHit, 4.0f * rmsBefore);
    EXPECT_LT(audio_->outputPeak(), 1.0f);
    EXPECT_EQ(audio_->clippedSamples(), 0u);
}

TEST_F(SoundTest, AVolumeOfZeroIsSilentOnItsChannels) {
    game::SaveGameManager::savePlayedOnce(true);
    game::SaveGameManager::saveSoundVolume(0.0f);
    game::SaveGameManager::saveMusicVolume(0.0f);
    SoundManager* s = load("race");
    listen();
    s->playCarEngine(false);
    s->playCarHorn();
    s->playCrashAudio(40);
    s->playRandomHornType(3);
    s->playTrafficPass();
    s->playBlowOff();
    s->audioOurAmbulanceSiren->play();
    seconds(2.0);
    EXPECT_TRUE(s->carEnginePlaying());
    EXPECT_TRUE(s->audioSourceInGameMusic->isPlaying());
    EXPECT_EQ(audio_->outputPeak(), 0.0f);

    // Effects up, music still at 0: with the effects stopped, nothing is heard of the music.
    seconds(2.0);  // the one-shots have ended
    s->stopOurAmbulanceSiren();
    s->setSoundVolume(0.75f);
    s->playCarHorn();
    frames(10);
    EXPECT_GT(audio_->outputPeak(), 0.05f);
    s->stopCarHorn();
    s->stopMotor(false);
    frames(3);
    audio_->clearCaptured();
    seconds(1.0);
    EXPECT_TRUE(s->audioSourceInGameMusic->isPlaying());
    EXPECT_EQ(nmtest::peakOf(heard()), 0.0f);
}

TEST_F(SoundTest, TheMenuMusicIsHeardRisingToItsLevelOverTwoAndAQuarterSeconds) {
    listen();
    load("menu");
    auto* src = engine_->find("MenuMusic")->getComponent<engine::AudioSource>();
    const double from = src->clip()->length() * 0.4;  // a steady part of the piece
    src->setTime(from);
    seconds(4.0);
    const auto faded = heard();
    // The same four seconds again, at the level the fade ends on: their ratio is the fade's curve.
    const float level = 0.75f * 0.75f;
    src->stop();
    src->setVolume(level);
    src->setTime(from);
    frames(1);
    audio_->clearCaptured();
    src->play();
    seconds(4.0);
    const auto steady = heard();
    auto gainAt = [&](double t) {
        const float a = nmtest::rmsOf(nmtest::slice(faded, t - 0.05, t + 0.05, rate()));
        const float b =
            nmtest::rmsOf(nmtest::slice(steady, t - 0.05 - 1.0 / 60, t + 0.05 - 1.0 / 60, rate()));
        return b > 0 ? level * a / b : 0.0f;
    };
    // A linear rise of a quarter volume unit a second: 0.14 at 0.56 s, 0.28 at 1.125 s, the full
    // 0.5625 at 2.25 s, then flat.
    EXPECT_NEAR(gainAt(0.5625), 0.140f, 0.03f);
    EXPECT_NEAR(gainAt(1.125), 0.281f, 0.03f);
    EXPECT_NEAR(gainAt(1.8), 0.45f, 0.03f);
    EXPECT_NEAR(gainAt(2.6), level, 0.03f);
    EXPECT_NEAR(gainAt(3.5), level, 0.03f);
}

TEST_F(SoundTest, NothingClipsWithEveryChannelBusyAtFullVolume) {
    game::SaveGameManager::savePlayedOnce(true);
    game::SaveGameManager::saveSoundVolume(1.0f);
    game::SaveGameManager::saveMusicVolume(1.0f);
    SoundManager* s = load("rainy_race");
    s->setCarEngineSound(engine::AudioClips::get("sounds/engine5").get(), false);
    s->setCarEngineVolume(0.6f, false);
    s->playCarEngine(false);
    s->fadeInRain(0.1f);
    seconds(1.5);
    listen();
    for (int f = 0; f < 360; ++f) {
        s->setCarEnginePitch(1.2f + 0.9f * static_cast<float>(f % 120) / 120.0f, false);
        if (f % 30 == 0) s->playTrafficPass();
        if (f % 45 == 0) s->playRandomHornType(1 + (f / 45) % 3);
        if (f % 40 == 10) s->playRandomHit();
        if (f % 50 == 5) s->playBackFire();
        if (f % 60 == 20) s->playBlowOff();
        if (f == 30) s->playCarHorn();
        if (f == 60) s->audioOurAmbulanceSiren->play();
        if (f == 90) s->playSkidAudio();
        if (f == 120) s->playCrashAudio(80);
        if (f == 150) s->playRandomThunder();
        if (f == 200) s->playGUIPurchaseSuccess();
        frames(1);
    }
    EXPECT_GT(nmtest::rmsOf(heard()), 0.05f);
    EXPECT_LT(audio_->outputPeak(), 1.0f) << nmtest::dbfs(audio_->outputPeak()) << " dBFS";
    EXPECT_EQ(audio_->clippedSamples(), 0u);
}

TEST_F(SoundTest, TheMusicSitsUnderTheEngine) {
    SoundManager* s = load("race");
    seconds(2.0);
    engine::AudioSource* m = s->audioSourceInGameMusic.get();
    m->setTime(m->clip()->length() * 0.55);  // in the groove, past the intro
    listen();
    seconds(2.0);
    const float music = nmtest::rmsOf(heard());
    s->setCarEngineSound(engine::AudioClips::get("sounds/engine1").get(), false);
    s->setCarEngineVolume(0.52f, false);
    s->setCarEnginePitch(1.5f, false);
    s->playCarEngine(false);
    s->stopMusic();
    frames(3);
    audio_->clearCaptured();
    seconds(1.0);
    const float engineAlone = nmtest::rmsOf(heard());
    EXPECT_GT(engineAlone, music) << engineAlone << " vs " << music;
    EXPECT_LT(music, engineAlone * 0.9f);
    EXPECT_GT(music, engineAlone * 0.3f);  // under it, still heard
}

}  // namespace
