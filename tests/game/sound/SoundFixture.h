#pragma once
// A small world for the sound manager's tests: an engine with the audio and tween systems, a
// preference store in a fresh folder, the game's sounds, and two scenes that hold nothing but a
// sound manager ("menu", a menu scene; "race", a race scene).

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "content/sound/Sounds.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/platform/HeadlessPlatform.h"
#include "engine/prefs/PrefStore.h"
#include "engine/tween/TweenSystem.h"
#include "game/race/GameStateManager.h"
#include "game/save/qnStorage.h"
#include "game/sound/SoundManager.h"
#include "support/AudioMeasure.h"
#include "support/TempDir.h"

namespace nmtest {

class SoundTest : public ::testing::Test {
  protected:
    static constexpr double FRAME = 1.0 / 60.0;

    void SetUp() override {
        engine::PrefStore::instance().open(dir_.path());
        game::qnStorage::Reset();  // saved data as this test's fresh store holds it
        engine::Random::seed(1234);
        game::GameStateManager::lastPlayedMusicNo = 0;
        game::SoundManager::soundVolume = 1.0f;
        game::SoundManager::musicVolume = 1.0f;
        content::registerSounds();
        engine_ = std::make_unique<engine::Engine>(platform_);
        audio_ = std::make_unique<engine::AudioSystem>();
        tweens_ = std::make_unique<engine::TweenSystem>();
        engine_->addSystem(tweens_.get());
        engine_->addSystem(audio_.get());
        engine_->registerScene("menu", [](engine::Scene& s) { content::buildSoundManager(s, true); });
        engine_->registerScene("race", [](engine::Scene& s) { content::buildSoundManager(s, false); });
        engine_->registerScene("rainy_race",
                               [](engine::Scene& s) { content::buildSoundManager(s, false, true); });
    }
    void TearDown() override {
        engine::Time::setTimeScale(1.0f);
        engine_.reset();
        tweens_.reset();
        audio_.reset();
        engine::PrefStore::instance().close();
        game::qnStorage::Reset();
    }

    // Loads a scene at once and returns its sound manager.
    game::SoundManager* load(const std::string& scene) {
        engine_->loadSceneNow(scene);
        return sm();
    }
    game::SoundManager* sm() const {
        engine::GameObject* o = engine_->find("SoundManager");
        return o ? o->getComponent<game::SoundManager>() : nullptr;
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) engine_->frame(FRAME);
    }
    void seconds(double s) { frames(static_cast<int>(s / FRAME + 0.5)); }

    // Loopback capture at 48 kHz stereo, no limiter: what is measured is the true mix.
    void listen() {
        engine::AudioSystem::LoopbackOptions o;
        o.capture = true;
        ASSERT_TRUE(audio_->openLoopback({}, o));
    }
    std::vector<float> heard(int channel = -1) const { return channelOf(audio_->captured(), 2, channel); }
    int rate() const { return audio_->outputSampleRate(); }

    std::vector<std::string_view> playing() const {
        std::vector<std::string_view> out;
        sm()->playingChannels(out);
        return out;
    }
    static bool has(const std::vector<std::string_view>& v, std::string_view name) {
        for (auto n : v)
            if (n == name) return true;
        return false;
    }

    TempDir dir_{"sound"};
    engine::HeadlessPlatform platform_;
    std::unique_ptr<engine::Engine> engine_;
    std::unique_ptr<engine::AudioSystem> audio_;
    std::unique_ptr<engine::TweenSystem> tweens_;
};

}  // namespace nmtest
