// Rendering through OpenAL Soft's loopback device: exact sample counts per frame, what is heard
// follows volume and pitch, WAV files are complete, and two identical runs give identical files.

#include <cmath>
#include <fstream>
#include <iterator>

#include <gtest/gtest.h>

#include "AudioTestSupport.h"
#include "engine/audio/Wav.h"
#include "support/AudioMeasure.h"
#include "support/TempDir.h"

namespace {

using engine::AudioSystem;
using nmtest::AudioEngineTest;
using nmtest::sineClip;

// Renders the engine's sound through a loopback and measures the result. A test opens the
// loopback, steps frames, then either reads the in-memory capture through mono() or closes the
// device and reads the WAV file back. Captures pile up until clearCaptured(), so tests clear
// between phases to measure one setting at a time. The last tests cover a file that cannot be
// opened and the default device, where only the sources' logical state is checked.
AudioSystem::LoopbackOptions captureOnly(int rate = 48000) {
    AudioSystem::LoopbackOptions o;
    o.sampleRate = rate;
    o.capture = true;
    return o;
}

TEST_F(AudioEngineTest, EachFrameRendersExactlyItsLengthInSamples) {
    ASSERT_TRUE(audio_->openLoopback({}, captureOnly(48000)));
    frames(60);
    EXPECT_EQ(audio_->renderedFrames(), 48000u);  // 800 per frame
    audio_->close();

    // Reopening starts the count again from zero, so this expects 44100 and not the sum of both
    // runs.
    ASSERT_TRUE(audio_->openLoopback({}, captureOnly(44100)));
    frames(60);
    EXPECT_EQ(audio_->renderedFrames(), 44100u);  // 735 per frame
    audio_->close();

    // Frames that are not a whole number of samples: the remainder carries over.
    ASSERT_TRUE(audio_->openLoopback({}, captureOnly(44100)));
    // A frame is 44100 / 61 = 722.95 samples. Rounding each one to 723 would give 44103 after 61
    // frames, outside the tolerance of one.
    frames(61, 1.0 / 61.0);
    EXPECT_NEAR(static_cast<double>(audio_->renderedFrames()), 44100.0, 1.0);
    // The count runs on to 8 s in all with the same tolerance, so the error must not grow with
    // time.
    frames(7 * 61, 1.0 / 61.0);
    EXPECT_NEAR(static_cast<double>(audio_->renderedFrames()), 8 * 44100.0, 1.0);
}

TEST_F(AudioEngineTest, WhatIsHeardFollowsPitchAndVolume) {
    ASSERT_TRUE(audio_->openLoopback({}, captureOnly()));
    // One second at 441 Hz is a whole number of cycles, so the loop joins smoothly. That matters
    // for b: the clip is at 0.5 s when it begins and moves on 0.75 s, so it wraps inside the
    // measured stretch.
    auto clip = sineClip(441, 1.0, 0.5f);
    engine::AudioSource* src = makeSource();
    src->setClip(clip.get());
    src->setLoop(true);
    src->play();
    frames(30);
    const auto a = mono();
    audio_->clearCaptured();
    src->setPitch(1.5f);
    frames(30);
    const auto b = mono();
    audio_->clearCaptured();
    src->setVolume(0.25f);
    frames(30);
    const auto c = mono();
    audio_->clearCaptured();
    src->setVolume(0.0f);
    frames(3);  // the device ramps gain changes over a few milliseconds
    audio_->clearCaptured();
    frames(30);
    const auto d = mono();

    const int rate = audio_->outputSampleRate();
    // Measuring starts 0.05 s in, past the short ramps that follow a change of pitch or volume.
    auto steady = [rate](const std::vector<float>& x) { return nmtest::slice(x, 0.05, 0.5, rate); };
    EXPECT_NEAR(nmtest::pitchOf(steady(a), rate, 100, 2000), 441.0f, 2.0f);
    EXPECT_NEAR(nmtest::pitchOf(steady(b), rate, 100, 2000), 661.5f, 3.0f);
    EXPECT_NEAR(nmtest::zeroCrossingHz(steady(b), rate), 661.5f, 5.0f);
    const float ra = nmtest::rmsOf(steady(a)), rc = nmtest::rmsOf(steady(c));
    // Guards the ratio below, which would mean nothing if a were close to silence. c still plays
    // at pitch 1.5, but a sine's RMS does not depend on its frequency.
    EXPECT_GT(ra, 0.05f);
    EXPECT_NEAR(rc / ra, 0.25f, 0.01f);
    EXPECT_EQ(nmtest::peakOf(d), 0.0f);  // volume 0 is silence
}

TEST_F(AudioEngineTest, APausedSourceIsSilentAndResumesWhereItWas) {
    ASSERT_TRUE(audio_->openLoopback({}, captureOnly()));
    auto clip = sineClip(441, 2.0, 0.5f);
    engine::AudioSource* src = makeSource();
    src->setClip(clip.get());
    src->play();
    frames(10);
    src->pause();
    // Two frames let the tail of the sound run out before the capture is cleared; the check after
    // it asks for exact zeros.
    frames(2);
    audio_->clearCaptured();
    frames(20);
    EXPECT_EQ(nmtest::peakOf(mono()), 0.0f);
    src->unPause();
    audio_->clearCaptured();
    frames(20);
    EXPECT_GT(nmtest::rmsOf(nmtest::slice(mono(), 0.02, 0.3, audio_->outputSampleRate())), 0.1f);
}

TEST_F(AudioEngineTest, OneShotsEndAndTheDeviceFallsSilentWithThem) {
    ASSERT_TRUE(audio_->openLoopback({}, captureOnly()));
    auto shot = sineClip(441, 0.1, 0.5f);
    engine::AudioSource* src = makeSource();
    // No clip is set: a one-shot plays on a source without one.
    src->playOneShot(shot.get());
    frames(6);  // 0.1 s
    EXPECT_FALSE(src->isPlaying());
    const auto heard = mono();
    const int rate = audio_->outputSampleRate();
    EXPECT_GT(nmtest::rmsOf(nmtest::slice(heard, 0.0, 0.09, rate)), 0.1f);
    audio_->clearCaptured();
    frames(10);
    EXPECT_EQ(nmtest::peakOf(mono()), 0.0f);
}

TEST_F(AudioEngineTest, LogicalStateIsTheSameWithAndWithoutADevice) {
    auto clip = sineClip(441, 0.3);
    auto run = [&](bool device) {
        if (device) {
            EXPECT_TRUE(audio_->openLoopback({}, captureOnly()));
        } else {
            audio_->close();
        }
        engine::AudioSource* src = makeSource();
        src->setClip(clip.get());
        std::vector<double> trace;
        for (int i = 0; i < 40; ++i) {
            if (i == 3) src->play();
            if (i == 10) src->setPitch(1.7f);
            if (i == 14) src->playOneShot(clip.get());
            if (i == 20) src->pause();
            if (i == 24) src->play();
            frames(1);
            // Packs three states into one number: the time is below 1, playing adds 100 and each
            // one-shot 1000. After step 14, 7 frames at pitch 1 and 5 at 1.7 give 15.5 / 60 =
            // 0.258 s, so the entry is about 1100.258.
            trace.push_back(src->time() + (src->isPlaying() ? 100 : 0) + 1000 * src->oneShotsPlaying());
        }
        // Removes the source so that the second run starts without it.
        engine_->destroy(src->gameObject());
        frames(1);
        return trace;
    };
    const auto silent = run(false);
    const auto heard = run(true);
    // Compared without tolerance: a device must not shift a source's time even by a rounding
    // error.
    EXPECT_EQ(silent, heard);
}

TEST_F(AudioEngineTest, TheWavIsCompleteAndTwoRunsAreIdentical) {
    nmtest::TempDir dir("loopback");
    auto clip = sineClip(300, 0.7, 0.4f);
    auto render = [&](const std::filesystem::path& path) {
        EXPECT_TRUE(audio_->openLoopback(path));
        engine::AudioSource* src = makeSource();
        src->setClip(clip.get());
        src->setLoop(true);
        src->play();
        for (int i = 0; i < 90; ++i) {
            // Pitch climbs from 1 to 1.89 and volume falls from 1 to 0.555, changing on every
            // frame while the 0.7 s clip loops, so the two files match only if these changes
            // render the same way each time.
            src->setPitch(1.0f + 0.01f * static_cast<float>(i));
            src->setVolume(1.0f - 0.005f * static_cast<float>(i));
            frames(1);
        }
        // The file is read only after close(), which completes it.
        audio_->close();
        engine_->destroy(src->gameObject());
        frames(1);
    };
    render(dir / "a.wav");
    render(dir / "b.wav");
    engine::WavData wav;
    ASSERT_TRUE(engine::readWav(dir / "a.wav", wav));
    EXPECT_EQ(wav.sampleRate, 48000);
    EXPECT_EQ(wav.channels, 2);
    EXPECT_EQ(wav.frames(), 72000u);  // 1.5 s
    EXPECT_GT(nmtest::rmsOf(wav.samples), 0.05f);
    EXPECT_LT(nmtest::peakOf(wav.samples), 1.0f);

    auto bytes = [](const std::filesystem::path& p) {
        std::ifstream in(p, std::ios::binary);
        return std::vector<char>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    };
    EXPECT_EQ(bytes(dir / "a.wav"), bytes(dir / "b.wav"));
}

TEST_F(AudioEngineTest, FloatWavAndMonoOutput) {
    nmtest::TempDir dir("loopback-float");
    AudioSystem::LoopbackOptions o;
    o.sampleRate = 44100;
    o.channels = 1;
    o.floatWav = true;
    ASSERT_TRUE(audio_->openLoopback(dir / "f.wav", o));
    auto clip = sineClip(441, 1.0, 0.5f);
    engine::AudioSource* src = makeSource();
    src->setClip(clip.get());
    src->play();
    frames(30);
    audio_->close();
    engine::WavData wav;
    ASSERT_TRUE(engine::readWav(dir / "f.wav", wav));
    EXPECT_EQ(wav.channels, 1);
    // 30 frames are 0.5 s, and 0.5 * 44100 = 22050.
    EXPECT_EQ(wav.frames(), 22050u);
    // With one channel the samples go straight to pitchOf; interleaved stereo would first have to
    // be split, as mono() does.
    EXPECT_NEAR(nmtest::pitchOf(nmtest::slice(wav.samples, 0.05, 0.45, 44100), 44100, 100, 2000), 441.0f,
                2.0f);
}

TEST_F(AudioEngineTest, AnUnwritableWavLeavesTheGameSilent) {
    EXPECT_FALSE(audio_->openLoopback("/nonexistent-dir/x/out.wav"));
    EXPECT_EQ(audio_->mode(), AudioSystem::Mode::Silent);
    auto clip = sineClip(441, 0.2);
    engine::AudioSource* src = makeSource();
    src->setClip(clip.get());
    src->play();
    // 12 frames are the clip's 0.2 s: it ends on time although the open failed.
    frames(12);
    EXPECT_FALSE(src->isPlaying());
}

// The windowed game's device: present or not, the game goes on and sources behave the same.
TEST_F(AudioEngineTest, TheDefaultDeviceOpensOrTheGamePlaysSilently) {
    // Either result passes, so the test runs on machines with and without sound hardware; the mode
    // only has to agree with what was returned.
    const bool opened = audio_->openDefaultDevice();
    EXPECT_EQ(audio_->mode(), opened ? engine::AudioSystem::Mode::Device : engine::AudioSystem::Mode::Silent);
    auto clip = nmtest::sineClip(441, 0.25);
    engine::AudioSource* src = makeSource();
    src->setClip(clip.get());
    src->play();
    frames(10);
    EXPECT_TRUE(src->isPlaying());
    // 10 frames are 0.167 s of the 0.25 s clip; 5 more complete it exactly.
    frames(5);
    EXPECT_FALSE(src->isPlaying());
    audio_->close();
    EXPECT_EQ(audio_->mode(), engine::AudioSystem::Mode::Silent);
}

}  // namespace
