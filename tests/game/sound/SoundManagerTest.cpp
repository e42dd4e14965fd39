// SoundManager: volumes and their first run, channels and their coefficients, the
// menu and race music, one-shots, linear fades, volume tweens with their named completions, and
// the groups used by pause, continue and game over. Logical state only (silent mode).

#include <set>

#include "SoundFixture.h"
#include "game/save/SaveGameManager.h"

namespace {

using game::SaveGameManager;
using game::SoundManager;
using nmtest::SoundTest;

TEST_F(SoundTest, TheFirstLaunchSavesBothVolumesAsThreeQuarters) {
    EXPECT_FALSE(SaveGameManager::getPlayedOnce());
    load("race");
    EXPECT_TRUE(SaveGameManager::getPlayedOnce());
    EXPECT_FLOAT_EQ(SaveGameManager::getMusicVolume(), 0.75f);
    EXPECT_FLOAT_EQ(SaveGameManager::getSoundVolume(), 0.75f);
    EXPECT_FLOAT_EQ(SoundManager::musicVolume, 0.75f);
    EXPECT_FLOAT_EQ(SoundManager::soundVolume, 0.75f);
}

TEST_F(SoundTest, LaterLaunchesUseTheSavedVolumesZeroIncluded) {
    SaveGameManager::savePlayedOnce(true);
    SaveGameManager::saveMusicVolume(0.0f);
    SaveGameManager::saveSoundVolume(0.4f);
    SoundManager* s = load("race");
    EXPECT_FLOAT_EQ(SoundManager::musicVolume, 0.0f);
    EXPECT_FLOAT_EQ(SoundManager::soundVolume, 0.4f);
    EXPECT_FLOAT_EQ(SaveGameManager::getMusicVolume(), 0.0f);
    // With music volume 0 the blow-off still plays at 0.12 x the effects volume.
    EXPECT_FLOAT_EQ(s->audioBlowOff->volume(), 0.12f * 0.4f);
}

TEST_F(SoundTest, EveryChannelGetsItsCoefficientTimesItsGlobalVolume) {
    SoundManager* s = load("rainy_race");
    s->setCarEngineVolume(0.5f, false);
    s->setMusicVolume(0.5f);
    s->setSoundVolume(0.6f);  // the blow-off's volume reads the music volume of this moment
    const float v = 0.6f;
    EXPECT_FLOAT_EQ(s->audioCarEngine->volume(), 1.1f * 0.5f * v);
    EXPECT_FLOAT_EQ(s->audioCarHorn->volume(), 0.98f * v);
    EXPECT_FLOAT_EQ(s->audioOurAmbulanceSiren->volume(), 0.7f * v);
    EXPECT_FLOAT_EQ(s->audioCrash->volume(), 0.9f * v);
    EXPECT_FLOAT_EQ(s->audioHorns->volume(), 0.9f * v);
    EXPECT_FLOAT_EQ(s->audioHits->volume(), 0.7f * v);
    EXPECT_FLOAT_EQ(s->audioSkid->volume(), 0.9f * v);
    EXPECT_FLOAT_EQ(s->audioTrafficPass->volume(), v);
    EXPECT_FLOAT_EQ(s->audioBackFire->volume(), 0.5f * v);
    EXPECT_FLOAT_EQ(s->audioBlowOff->volume(), v * (0.5f * 0.16f + 0.12f));
    EXPECT_FLOAT_EQ(s->audioThunder->volume(), std::min(1.0f, 1.25f * v));
    EXPECT_FLOAT_EQ(s->audioRain->volume(), v);
    EXPECT_FLOAT_EQ(s->audioPurchaseSuccess->volume(), 0.35f * v);
    EXPECT_FLOAT_EQ(s->audioGUIFuuyt->volume(), 0.2f * v);
    EXPECT_FLOAT_EQ(s->audioGUICoin->volume(), v);
    EXPECT_FLOAT_EQ(s->audioSourceInGameMusic->volume(), 0.7f * 0.5f);

    // A traffic ambulance's siren gets its volume when it registers.
    engine::GameObject* amb = engine_->activeScene().createObject("ambulance");
    auto* siren = amb->addComponent<engine::AudioSource>();
    s->setAudioAmbulanceSiren(siren);
    EXPECT_FLOAT_EQ(siren->volume(), std::min(1.0f, 1.28f * v));
    s->setAudioAmbulanceSiren(nullptr);  // none is fine
}

TEST_F(SoundTest, AMenuSceneMakesTheMenuMusicThatSurvivesMenuScenes) {
    SoundManager* s = load("menu");
    engine::GameObject* music = engine_->find("MenuMusic");
    ASSERT_NE(music, nullptr);
    EXPECT_EQ(music->scene(), &engine_->survivorScene());
    auto* src = music->getComponent<engine::AudioSource>();
    EXPECT_TRUE(src->isPlaying());
    EXPECT_TRUE(src->loop());
    EXPECT_EQ(src->clip(), engine::AudioClips::get("music/menu1").get());
    EXPECT_TRUE(s->audioSourceMainMenuMusic == src);
    EXPECT_FALSE(s->audioCarEngine);  // a menu has no car channels
    EXPECT_TRUE(has(playing(), "audioSourceMainMenuMusic"));

    // The next menu scene takes it over as it is.
    seconds(1.0);
    const double t = src->time();
    SoundManager* again = load("menu");
    EXPECT_TRUE(again->audioSourceMainMenuMusic == src);
    EXPECT_EQ(src->time(), t);
    int count = 0;
    for (const auto& o : engine_->survivorScene().objects()) count += o->name() == "MenuMusic";
    EXPECT_EQ(count, 1);
}

// The system takes the game away (focus lost, minimised, background): the menu's music waits
// where it stands and goes on from there when the game is back; music that was not playing then
// is not started by the return.
TEST_F(SoundTest, TheMenuMusicWaitsWhileTheGameIsAwayAndGoesOnFromWhereItStood) {
    load("menu");
    auto* src = engine_->find("MenuMusic")->getComponent<engine::AudioSource>();
    seconds(1.0);
    platform_.setApplicationPaused(true);
    frames(1);
    EXPECT_FALSE(src->isPlaying());
    EXPECT_TRUE(src->isPaused());
    const double t = src->time();
    seconds(2.0);
    EXPECT_EQ(src->time(), t) << "nothing played while away";
    platform_.setApplicationPaused(false);
    frames(1);
    EXPECT_TRUE(src->isPlaying());
    seconds(0.5);
    EXPECT_NEAR(src->time(), t + 0.5, 0.05) << "on from where it stood";

    src->stop();
    platform_.setApplicationPaused(true);
    frames(1);
    platform_.setApplicationPaused(false);
    frames(1);
    EXPECT_FALSE(src->isPlaying()) << "stopped music stays stopped";
}

TEST_F(SoundTest, TheMenuMusicReachesItsLevelAfterAboutTwoAndAQuarterSeconds) {
    load("menu");
    auto* src = engine_->find("MenuMusic")->getComponent<engine::AudioSource>();
    const float target = 0.75f * 0.75f;  // first-run music volume x the menu coefficient
    EXPECT_LT(src->volume(), 0.01f);
    double reached = -1;
    for (int f = 1; f <= 240; ++f) {
        frames(1);
        if (reached < 0 && src->volume() >= target) reached = f * (1.0 / 60.0);
    }
    EXPECT_NEAR(reached, 2.25, 2.0 / 60.0);
    EXPECT_LT(src->volume(), target + 1.0f / 240.0f + 1e-4f);  // at most one frame's overshoot
}

// The player's slider during the fade: the level chosen is the level heard, up or down, and the
// fade does not climb on past it.
TEST_F(SoundTest, AMusicVolumeSetDuringTheMenuFadeStands) {
    SoundManager* s = load("menu");
    auto* src = engine_->find("MenuMusic")->getComponent<engine::AudioSource>();
    for (const float chosen : {0.2f, 0.9f}) {
        SCOPED_TRACE(chosen);
        s->setMusicVolume(0.75f);
        src->stop();
        s->startMenuMusic();  // the fade from silence again
        seconds(0.5);
        ASSERT_LT(src->volume(), 0.2f) << "still rising";
        s->setMusicVolume(chosen);
        seconds(3.0);
        EXPECT_FLOAT_EQ(src->volume(), 0.75f * chosen);
        EXPECT_FALSE(s->fadingIn);
    }
}

TEST_F(SoundTest, TheRaceMusicFadesInAndTwoRacesInARowNeverStartWithTheSameTrack) {
    std::set<int> seen;
    int previous = 0;
    for (int race = 0; race < 30; ++race) {
        SoundManager* s = load("race");
        const int track = game::GameStateManager::lastPlayedMusicNo;
        ASSERT_GE(track, 1);
        ASSERT_LE(track, 7);
        EXPECT_NE(track, previous);
        EXPECT_EQ(s->audioSourceInGameMusic->clip(),
                  engine::AudioClips::get("music/" + std::to_string(track)).get());
        EXPECT_TRUE(s->audioSourceInGameMusic->isPlaying());
        seen.insert(track);
        previous = track;
        frames(2);
    }
    EXPECT_EQ(seen.size(), 7u);

    // At first-run volumes the race music reaches 0.7 x 0.75 after 1.5 x that many seconds.
    SoundManager* s = load("race");
    seconds(0.5);
    EXPECT_TRUE(s->fadingIn);
    seconds(0.4);
    EXPECT_FALSE(s->fadingIn);
    EXPECT_GE(s->audioSourceInGameMusic->volume(), 0.525f);
}

TEST_F(SoundTest, OneShotsPlayARandomClipOfTheirListOnTheirChannel) {
    SoundManager* s = load("race");
    s->playCrashAudio(50.0f);
    EXPECT_TRUE(s->audioCrash->isPlaying());
    EXPECT_NE(std::find(s->crashSounds.begin(), s->crashSounds.end(), s->audioCrash->lastOneShot()),
              s->crashSounds.end());
    struct Case {
        void (SoundManager::*play)();
        engine::AudioSourceRef SoundManager::*channel;
        SoundManager::Clips SoundManager::*list;
    };
    const Case cases[] = {
        {&SoundManager::playBlowOff, &SoundManager::audioBlowOff, &SoundManager::blowOffSounds},
        {&SoundManager::playBackFire, &SoundManager::audioBackFire, &SoundManager::backfireSounds},
        {&SoundManager::playSkidAudio, &SoundManager::audioSkid, &SoundManager::skidSounds},
        {&SoundManager::playTrafficPass, &SoundManager::audioTrafficPass, &SoundManager::trafficPassSounds},
        {&SoundManager::playRandomHit, &SoundManager::audioHits, &SoundManager::hitSounds},
        {&SoundManager::playRandomThunder, &SoundManager::audioThunder, &SoundManager::thunderSounds},
    };
    for (const Case& c : cases) {
        (s->*c.play)();
        const engine::AudioSource* ch = (s->*c.channel).get();
        ASSERT_NE(ch, nullptr);
        EXPECT_TRUE(ch->isPlaying());
        const auto& list = s->*c.list;
        EXPECT_NE(std::find(list.begin(), list.end(), ch->lastOneShot()), list.end());
    }
    EXPECT_EQ(s->hitsPlayed(), 1);

    // Horn types: 1 car, 2 minibus, 3 truck; any other plays nothing.
    s->playRandomHornType(0);
    s->playRandomHornType(4);
    EXPECT_FALSE(s->audioHorns->isPlaying());
    s->playRandomHornType(3);
    EXPECT_NE(std::find(s->truckHornSounds.begin(), s->truckHornSounds.end(), s->audioHorns->lastOneShot()),
              s->truckHornSounds.end());
    s->playRandomHornType(2);
    EXPECT_NE(
        std::find(s->minibusHornSounds.begin(), s->minibusHornSounds.end(), s->audioHorns->lastOneShot()),
        s->minibusHornSounds.end());
    s->playRandomHornType(1);
    EXPECT_NE(std::find(s->carHornSounds.begin(), s->carHornSounds.end(), s->audioHorns->lastOneShot()),
              s->carHornSounds.end());
    EXPECT_EQ(s->audioHorns->oneShotsPlaying(), 3);

    // The launch skid plays clip 0 or 1.
    for (int i = 0; i < 20; ++i) {
        s->playLaunchSkidAudio();
        const auto* c = s->audioSkid->lastOneShot();
        EXPECT_TRUE(c == s->skidSounds[0] || c == s->skidSounds[1]);
    }
    // One-shots end by themselves.
    seconds(7.0);
    EXPECT_FALSE(s->audioCrash->isPlaying());
    EXPECT_FALSE(s->audioHorns->isPlaying());
}

TEST_F(SoundTest, AFadeOutStopsAndRestoresTheVolumeAndBlocksTheSkidFade) {
    SoundManager* s = load("race");
    engine::AudioSource* horn = s->audioCarHorn.get();
    horn->setVolume(0.6f);
    s->playCarHorn();
    s->fadeout(1.0f, horn);
    EXPECT_TRUE(s->fadingOut);
    // The skid's fade waits while any linear fade-out runs.
    s->playSkidAudio();
    s->stopSkidAudio();
    seconds(0.3);
    EXPECT_TRUE(horn->isPlaying());
    EXPECT_LT(horn->volume(), 0.6f - 0.25f);
    seconds(0.35);  // 0.6 x 1 s in all
    EXPECT_FALSE(s->fadingOut);
    EXPECT_FALSE(horn->isPlaying());
    EXPECT_FLOAT_EQ(horn->volume(), 0.6f);   // a later plain play is heard at that volume
    EXPECT_TRUE(s->audioSkid->isPlaying());  // not faded: the fade was refused
    s->stopSkidAudio();
    EXPECT_TRUE(s->fadingOut);
}

TEST_F(SoundTest, FadeoutAndDestroyRemovesTheMenuMusic) {
    load("menu");
    engine_->registerScene("race2", [](engine::Scene& sc) { content::buildSoundManager(sc, false); });
    SoundManager* s = load("race2");
    engine::GameObject* music = engine_->find("MenuMusic");
    ASSERT_NE(music, nullptr);
    EXPECT_FALSE(s->audioSourceMainMenuMusic);  // a race scene does not take it
    seconds(2.5);  // the menu music's own fade-in stopped with the menu's sound manager
    s->fadeoutAndDestroy(music, 1.0f);
    seconds(1.2);
    EXPECT_EQ(engine_->find("MenuMusic"), nullptr);
    EXPECT_FALSE(s->fadingOut);
}

TEST_F(SoundTest, TheEngineFadesOutToAPauseAndBackIn) {
    SoundManager* s = load("race");
    s->setCarEngineSound(engine::AudioClips::get("sounds/engine3").get(), false);
    s->setCarEngineVolume(0.55f, false);
    s->playCarEngine(false);
    s->setCarEnginePitch(1.4f, false);
    EXPECT_FLOAT_EQ(s->carEnginePitch(), 1.4f);
    EXPECT_TRUE(s->carEnginePlaying());
    const float formula = 1.1f * 0.55f * 0.75f;
    EXPECT_FLOAT_EQ(s->audioCarEngine->volume(), formula);

    s->fadeOutCarEngine(0.35f, false);
    seconds(0.2);
    EXPECT_TRUE(s->carEnginePlaying());
    EXPECT_LT(s->audioCarEngine->volume(), formula * 0.2f);  // exponential ease-out: most of it early
    seconds(0.2);
    EXPECT_FALSE(s->carEnginePlaying());
    EXPECT_TRUE(s->audioCarEngine->isPaused());  // pauseMotor, by name, at the end
    const double at = s->audioCarEngine->time();

    s->fadeInCarEngine(0.35f, false);
    EXPECT_TRUE(s->carEnginePlaying());
    EXPECT_EQ(s->audioCarEngine->time(), at);  // resumed, not restarted
    seconds(0.4);
    EXPECT_FLOAT_EQ(s->audioCarEngine->volume(), formula);

    s->stopMotor(false);
    EXPECT_FALSE(s->carEnginePlaying());
    EXPECT_EQ(s->audioCarEngine->volume(), 0.0f);
    s->resetCarEngineSound(false);
    EXPECT_TRUE(s->carEnginePlaying());
    EXPECT_FLOAT_EQ(s->audioCarEngine->volume(), formula);
}

TEST_F(SoundTest, PausingFadesEverythingOutInRealTimeAndTheMusicComesBackWhenItsTweenEnds) {
    SoundManager* s = load("rainy_race");
    s->setCarEngineVolume(0.5f, false);
    s->playCarEngine(false);
    s->fadeInRain(0.1f);
    seconds(2.0);
    engine::AudioSource* music = s->audioSourceInGameMusic.get();
    ASSERT_TRUE(music->isPlaying());
    const float musicLevel = 0.7f * SoundManager::musicVolume;

    // moveIn: fade all out over 0.35 s, then the game pauses (time scale 1e-8).
    s->fadeOutAll(0.35f);
    seconds(0.2);
    engine::Time::setTimeScale(1e-8f);
    seconds(0.3);
    // The music's fade runs in real time and pauses the music at its end.
    EXPECT_TRUE(music->isPaused());
    EXPECT_EQ(music->volume(), 0.0f);
    // The engine's fade is in game time: it holds where it was when the game paused.
    EXPECT_TRUE(s->carEnginePlaying());
    EXPECT_GT(s->audioCarEngine->volume(), 0.0f);
    EXPECT_LT(s->audioCarEngine->volume(), 1.1f * 0.5f * 0.75f);

    // The resume countdown ends: the game runs, and everything fades back in.
    engine::Time::setTimeScale(1.0f);
    s->fadeInAll(0.35f);
    seconds(0.2);
    EXPECT_FALSE(music->isPlaying());  // back only when its tween has finished
    seconds(0.2);
    EXPECT_TRUE(music->isPlaying());
    EXPECT_FLOAT_EQ(music->volume(), musicLevel);
    EXPECT_TRUE(s->audioRain->isPlaying());
    EXPECT_FLOAT_EQ(s->audioRain->volume(), SoundManager::soundVolume);
    EXPECT_FLOAT_EQ(s->audioCarEngine->volume(), 1.1f * 0.5f * 0.75f);
    EXPECT_TRUE(s->carEnginePlaying());
}

TEST_F(SoundTest, TheGroupsReachTheirChannels) {
    SoundManager* s = load("rainy_race");
    s->playCarEngine(false);
    s->playCarHorn();
    s->audioOurAmbulanceSiren->play();
    s->fadeInRain(0.01f);
    frames(2);
    s->fadeOutCarSounds(0.3f);
    seconds(0.4);
    EXPECT_FALSE(s->carEnginePlaying());
    EXPECT_FALSE(s->carHornPlaying());                     // stopCarHorn by name
    EXPECT_FALSE(s->audioOurAmbulanceSiren->isPlaying());  // stopOurAmbulanceSiren by name
    EXPECT_TRUE(s->audioRain->isPlaying());                // not a car sound
    s->fadeOutAllSounds(0.3f);
    seconds(0.4);
    EXPECT_FALSE(s->audioRain->isPlaying());  // stopRain by name

    s->resetOurAmbulanceSiren();
    s->resetCarHornSound();
    EXPECT_FLOAT_EQ(s->audioOurAmbulanceSiren->volume(), 0.7f * 0.75f);
    EXPECT_FLOAT_EQ(s->audioCarHorn->volume(), 0.98f * 0.75f);

    s->fadeInAllSounds(0.3f);
    seconds(0.4);
    EXPECT_TRUE(s->carEnginePlaying());
    EXPECT_TRUE(s->audioRain->isPlaying());
    EXPECT_FALSE(s->carHornPlaying());  // the horn is not started, only faded in
    EXPECT_FALSE(s->audioOurAmbulanceSiren->isPlaying());

    s->stopAllSounds();
    EXPECT_FALSE(s->carEnginePlaying());
    EXPECT_FALSE(s->audioRain->isPlaying());
    EXPECT_TRUE(s->audioSourceInGameMusic->isPlaying());  // the music is not a sound
    s->stopMusic();
    EXPECT_FALSE(s->audioSourceInGameMusic->isPlaying());
}

TEST_F(SoundTest, WithoutRainTheRainOperationsDoNothing) {
    SoundManager* s = load("race");
    EXPECT_FALSE(s->audioRain);
    s->fadeInRain(0.3f);
    s->fadeOutRain(0.3f);
    s->stopRain();
    seconds(0.5);
    EXPECT_FALSE(has(playing(), "audioRain"));
}

TEST_F(SoundTest, PlayingChannelsNamesWhatPlaysForDumps) {
    SoundManager* s = load("race");
    s->playCarEngine(false);
    s->playGUICoin();
    s->playRandomHornType(1);
    const auto p = playing();
    EXPECT_TRUE(has(p, "audioCarEngine"));
    EXPECT_TRUE(has(p, "audioGUICoin"));
    EXPECT_TRUE(has(p, "audioHorns"));
    EXPECT_TRUE(has(p, "audioSourceInGameMusic"));
    EXPECT_FALSE(has(p, "audioCarHorn"));
    s->stopGUICoin();
    EXPECT_FALSE(has(playing(), "audioGUICoin"));
    // Table order: the engine before the music.
    EXPECT_EQ(playing().front(), "audioCarEngine");
    EXPECT_EQ(playing().back(), "audioSourceInGameMusic");
}

TEST_F(SoundTest, ScriptsCallOperationsByName) {
    load("race");
    engine::GameObject* obj = engine_->find("SoundManager");
    std::string error;
    EXPECT_TRUE(engine_->callHandler(obj, "playRandomHornType", engine::HandlerArg::ofText("2"), error))
        << error;
    EXPECT_TRUE(sm()->audioHorns->isPlaying());
    EXPECT_TRUE(engine_->callHandler(obj, "setSoundVolume", engine::HandlerArg::ofText("0.5"), error))
        << error;
    EXPECT_FLOAT_EQ(SoundManager::soundVolume, 0.5f);
    EXPECT_TRUE(engine_->callHandler(obj, "fadeOutAll", engine::HandlerArg::ofText("0.35"), error)) << error;
    EXPECT_TRUE(engine_->callHandler(obj, "pauseMotor", engine::HandlerArg::ofText("false"), error)) << error;
}

TEST_F(SoundTest, ChannelsAreChildrenNamedAfterThemAndDieWithTheScene) {
    SoundManager* s = load("race");
    engine::GameObject* root = engine_->find("SoundManager");
    EXPECT_EQ(root->findDescendant("audioCarEngine"), s->audioCarEngine->gameObject());
    engine::AudioSourceRef engineRef = s->audioCarEngine;
    engine_->registerScene("empty", [](engine::Scene&) {});
    engine_->loadSceneNow("empty");
    EXPECT_FALSE(engineRef);
    EXPECT_EQ(sm(), nullptr);
}

}  // namespace
