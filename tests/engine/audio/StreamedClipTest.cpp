// Streamed clips: written part by part on a thread of their own while sources play them. What is
// heard must not depend on how fast the parts come: the device waits for samples it needs, the
// loop point and seeks land where a plain clip's would, and the registry frees generated clips that
// nothing plays.

#include <chrono>
#include <cmath>
#include <stdexcept>
#include <thread>

#include <gtest/gtest.h>

#include "AudioTestSupport.h"

namespace {

using engine::AudioClip;
using engine::AudioSystem;
using nmtest::AudioEngineTest;

constexpr int RATE = 32000;

// A stereo test signal with no period of its own: a slow chirp on the left, a different one on the
// right, so a misplaced sample shows.
std::int16_t testSample(std::size_t frame, int ch) {
    const double t = static_cast<double>(frame) / RATE;
    const double f = ch == 0 ? 220.0 + 90.0 * t : 330.0 - 40.0 * t;
    return static_cast<std::int16_t>(std::lrint(9000.0 * std::sin(2 * 3.14159265358979 * f * t)));
}

std::vector<std::int16_t> testSamples(std::size_t frames) {
    std::vector<std::int16_t> s(frames * 2);
    for (std::size_t i = 0; i < frames; ++i)
        for (int ch = 0; ch < 2; ++ch) s[2 * i + static_cast<std::size_t>(ch)] = testSample(i, ch);
    return s;
}

// Writes the test signal in parts of `part` frames, sleeping between them (a slow machine), and
// throws at `failAt` frames when asked to.
class SlowProducer : public engine::ClipProducer {
  public:
    SlowProducer(std::size_t part, int sleepMs, std::size_t failAt = 0)
        : part_(part), sleepMs_(sleepMs), failAt_(failAt) {}
    std::size_t produce(std::span<std::int16_t> out) override {
        if (sleepMs_ > 0) std::this_thread::sleep_for(std::chrono::milliseconds(sleepMs_));
        if (failAt_ && next_ >= failAt_) throw std::runtime_error("out of ideas");
        const std::size_t n = std::min(part_, out.size() / 2);
        for (std::size_t i = 0; i < n; ++i)
            for (int ch = 0; ch < 2; ++ch)
                out[2 * i + static_cast<std::size_t>(ch)] = testSample(next_ + i, ch);
        next_ += n;
        return n;
    }

  private:
    std::size_t part_;
    int sleepMs_;
    std::size_t failAt_;
    std::size_t next_ = 0;
};

std::shared_ptr<AudioClip> streamedClip(std::size_t frames, int sleepMs, std::size_t failAt = 0) {
    return AudioClip::streamed("streamed", 2, RATE, frames,
                               std::make_unique<SlowProducer>(4000, sleepMs, failAt));
}

TEST(StreamedClip, ItsSamplesArriveInOrderAndWaitingGivesThemAll) {
    const std::size_t frames = 50000;
    auto clip = streamedClip(frames, 1);
    EXPECT_TRUE(clip->isStreamed());
    EXPECT_EQ(clip->frames(), frames);  // known at once
    EXPECT_DOUBLE_EQ(clip->length(), static_cast<double>(frames) / RATE);
    clip->waitFor(9000);
    EXPECT_GE(clip->readyFrames(), 9000u);
    EXPECT_EQ(clip->sample(8999, 1), testSample(8999, 1) / 32768.0f);
    EXPECT_EQ(clip->samples(), testSamples(frames));  // waits for the rest
    EXPECT_EQ(clip->readyFrames(), frames);

    // A producer that fails halfway: a log line, the rest silent, and nobody waits forever.
    auto broken = streamedClip(frames, 0, 20000);
    const auto& s = broken->samples();
    EXPECT_EQ(broken->readyFrames(), frames);
    EXPECT_EQ(s[2 * 19999], testSample(19999, 0));
    EXPECT_EQ(s[2 * 20000], 0);
    EXPECT_EQ(s.back(), 0);

    // Dropped while its producer is still at work: the producer stops, nothing is left running.
    auto dropped = streamedClip(frames * 20, 2);
    dropped.reset();
}

// The same operations on a plain clip and on a streamed clip of the same samples (made slowly)
// give the same logical times and, through the loopback device, the same sound: the start, a
// pause and its resume, a seek, a pitch change and several passes over the loop point.
TEST_F(AudioEngineTest, AStreamedClipSoundsAndMovesAsAPlainClipDoes) {
    const std::size_t length = 3 * RATE + 123;  // longer than the queue; chunks straddle the loop
    auto plain = AudioClip::fromInt16("plain", testSamples(length), 2, RATE);
    struct Run {
        std::vector<float> heard;
        std::vector<double> times;
    };
    auto run = [&](const AudioClip* clip) {
        AudioSystem::LoopbackOptions o;
        o.capture = true;
        EXPECT_TRUE(audio_->openLoopback({}, o));
        engine::AudioSource* src = makeSource();
        src->setClip(clip);
        src->setLoop(true);
        Run r;
        for (int f = 0; f < 900; ++f) {
            if (f == 1) src->play();
            if (f == 100) src->pause();
            if (f == 130) src->unPause();
            if (f == 200) src->setTime(2.9);  // just before the loop point
            if (f == 400) src->setPitch(1.5f);
            frames(1);
            r.times.push_back(src->time());
        }
        r.heard = mono();
        audio_->close();
        engine_->destroy(src->gameObject());
        frames(1);
        return r;
    };
    const Run a = run(plain.get());
    auto streamed = streamedClip(length, 3);
    const Run b = run(streamed.get());
    EXPECT_EQ(a.times, b.times);
    ASSERT_EQ(a.heard.size(), b.heard.size());
    // Sample for sample, but for the one frame after the seek, where the device smooths the jump
    // of a plain clip's voice a little differently.
    const int rate = audio_->outputSampleRate();
    const auto seekFrom = static_cast<std::size_t>(200 * rate / 60), seekTo = seekFrom + rate / 60;
    float worst = 0;
    std::size_t at = 0;
    for (std::size_t i = 0; i < a.heard.size(); ++i)
        if ((i < seekFrom || i >= seekTo) && std::fabs(a.heard[i] - b.heard[i]) > worst) {
            worst = std::fabs(a.heard[i] - b.heard[i]);
            at = i;
        }
    EXPECT_LT(worst, 1e-4f) << "at " << static_cast<double>(at) / rate << " s";
    EXPECT_GT(nmtest::rmsOf(b.heard), 0.05f);  // it was heard, not silence
    // Paused: silent; played on: heard again.
    EXPECT_EQ(nmtest::peakOf(nmtest::slice(b.heard, 105.0 / 60, 128.0 / 60, rate)), 0.0f);
    EXPECT_GT(nmtest::rmsOf(nmtest::slice(b.heard, 140.0 / 60, 190.0 / 60, rate)), 0.05f);
}

// A clip that does not loop plays to its end and stops, on the device as in its logical state.
TEST_F(AudioEngineTest, AStreamedClipThatDoesNotLoopEnds) {
    AudioSystem::LoopbackOptions o;
    o.capture = true;
    ASSERT_TRUE(audio_->openLoopback({}, o));
    auto clip = streamedClip(RATE, 1);  // one second
    engine::AudioSource* src = makeSource();
    src->setClip(clip.get());
    src->play();
    frames(50);
    EXPECT_TRUE(src->isPlaying());
    frames(20);
    EXPECT_FALSE(src->isPlaying());
    audio_->clearCaptured();
    frames(10);
    EXPECT_EQ(nmtest::peakOf(mono()), 0.0f);
}

TEST_F(AudioEngineTest, GeneratedClipsThatNothingPlaysAreFreedAndMadeAgainTheSame) {
    engine::AudioClips::clear();
    int made = 0;
    for (const char* path : {"gen/a", "gen/b"})
        engine::AudioClips::registerGenerator(path, [&made] {
            ++made;
            return AudioClip::streamed("gen", 2, RATE, 20000, std::make_unique<SlowProducer>(4000, 0));
        });
    const auto firstA = engine::AudioClips::get("gen/a")->samples();
    engine::AudioSource* src = makeSource();
    src->setClip(engine::AudioClips::get("gen/a").get());
    // "gen/a" is played: making "gen/b" keeps it.
    engine::AudioClips::get("gen/b");
    EXPECT_EQ(made, 2);
    EXPECT_TRUE(engine::AudioClips::isMade("gen/a"));
    // Nothing plays "gen/b" now: asking for "gen/a" again keeps "gen/a", frees "gen/b".
    EXPECT_EQ(engine::AudioClips::releaseUnused(), 1);
    EXPECT_FALSE(engine::AudioClips::isMade("gen/b"));
    EXPECT_TRUE(engine::AudioClips::isMade("gen/a"));
    // The source lets go: "gen/a" is freed by the next generator and made again, the same.
    src->setClip(nullptr);
    engine::AudioClips::get("gen/b");
    EXPECT_FALSE(engine::AudioClips::isMade("gen/a"));
    EXPECT_EQ(engine::AudioClips::get("gen/a")->samples(), firstA);
    EXPECT_EQ(made, 4);
    // A clip someone holds is kept.
    auto held = engine::AudioClips::get("gen/a");
    EXPECT_EQ(engine::AudioClips::releaseUnused(), 0);
    EXPECT_TRUE(engine::AudioClips::isMade("gen/a"));
    engine::AudioClips::clear();
}

}  // namespace
