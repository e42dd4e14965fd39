#pragma once
// An engine with an audio system for the audio tests, and clips made of plain tones.

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/platform/HeadlessPlatform.h"
#include "support/AudioMeasure.h"

namespace nmtest {

// A mono sine of `seconds` at `hz`, amplitude `amp`, sampled at `rate`.
inline std::shared_ptr<engine::AudioClip> sineClip(float hz, double seconds, float amp = 0.5f,
                                                   int rate = 44100) {
    const auto n = static_cast<std::size_t>(seconds * rate);
    std::vector<float> s(n);
    for (std::size_t i = 0; i < n; ++i)
        s[i] =
            amp * static_cast<float>(std::sin(2.0 * 3.14159265358979 * hz * static_cast<double>(i) / rate));
    return engine::AudioClip::fromFloat("sine" + std::to_string(hz), s, 1, rate);
}

class AudioEngineTest : public ::testing::Test {
  protected:
    void SetUp() override {
        engine_ = std::make_unique<engine::Engine>(platform_);
        audio_ = std::make_unique<engine::AudioSystem>();
        engine_->addSystem(audio_.get());
    }
    void TearDown() override {
        engine_.reset();
        audio_.reset();
    }

    engine::AudioSource* makeSource(const std::string& name = "src") {
        engine::GameObject* obj = engine_->activeScene().createObject(name);
        return obj->addComponent<engine::AudioSource>();
    }
    void frames(int n, double seconds = 1.0 / 60.0) {
        for (int i = 0; i < n; ++i) engine_->frame(seconds);
    }
    // The capture so far, one channel (mean of both).
    std::vector<float> mono() const { return channelOf(audio_->captured(), audio_->outputChannels()); }

    engine::HeadlessPlatform platform_;
    std::unique_ptr<engine::Engine> engine_;
    std::unique_ptr<engine::AudioSystem> audio_;
};

}  // namespace nmtest
