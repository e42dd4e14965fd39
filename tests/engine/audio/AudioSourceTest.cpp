// AudioSource's logical state: play, pause, stop, loop, pitch, one-shots, lifetime. Silent mode:
// no device is opened, and sources behave exactly as with one.

#include <gtest/gtest.h>

#include "AudioTestSupport.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Engine.h"
#include "engine/core/Time.h"

namespace {

using nmtest::AudioEngineTest;
using nmtest::sineClip;

// Checks clips and sources by counting engine frames rather than by listening. The clip tests need
// no engine; the AudioEngineTest ones take a source from makeSource(), give it a clip and step it
// with frames(), whose default step is 1/60 s, so an expected time is a frame count divided by 60.
// A source is handed a raw clip pointer, so the test keeps the shared_ptr in a local while frames
// run. The clip registry belongs to no engine, so the test that fills it clears it before and
// after.
TEST(AudioClipTest, MadeFromFloatsOrInt16) {
    const float f[] = {0.0f, 0.5f, -2.0f, 1.0f};
    auto c = engine::AudioClip::fromFloat("f", f, 1, 8000);
    EXPECT_EQ(c->frames(), 4u);
    EXPECT_EQ(c->sampleRate(), 8000);
    EXPECT_DOUBLE_EQ(c->length(), 4.0 / 8000);
    EXPECT_EQ(c->samples()[2], -32767);  // clamped
    EXPECT_NEAR(c->peak(), 1.0f, 1e-3f);

    auto s = engine::AudioClip::fromInt16("s", {1, 2, 3, 4, 5, 6}, 2, 22050);
    EXPECT_EQ(s->channels(), 2);
    EXPECT_EQ(s->frames(), 3u);
    // Samples are interleaved: frame 1, channel 1 of a stereo clip is index 1 * 2 + 1 = 3, which
    // holds the value 4. Reading back divides by 32768, although fromFloat scales by 32767.
    EXPECT_NEAR(s->sample(1, 1), 4 / 32768.0f, 1e-7f);
}

TEST(AudioClipTest, RegistryFindsByPathAndMissingIsABrokenBuild) {
    engine::AudioClips::clear();
    engine::AudioClips::registerClip("sounds/a", sineClip(440, 0.1));
    EXPECT_TRUE(engine::AudioClips::has("sounds/a"));
    EXPECT_EQ(engine::AudioClips::get("sounds/a")->frames(), 4410u);
    EXPECT_THROW(engine::AudioClips::get("sounds/none"), engine::FatalError);

    int made = 0;
    // Registering a generator does not run it. The first get() does, and the clip is kept: made
    // stays 1 and both calls return the same pointer.
    engine::AudioClips::registerGenerator("music/x", [&made] {
        ++made;
        return sineClip(220, 0.05);
    });
    EXPECT_FALSE(engine::AudioClips::isMade("music/x"));
    auto a = engine::AudioClips::get("music/x");
    auto b = engine::AudioClips::get("music/x");
    EXPECT_EQ(made, 1);
    EXPECT_EQ(a, b);

    // A replaced clip stays alive for sources that still point at it.
    const engine::AudioClip* old = engine::AudioClips::get("sounds/a").get();
    // old is a raw pointer and the test holds no shared_ptr to that clip, so reading it afterwards
    // is valid only because the registry itself keeps what it replaced.
    engine::AudioClips::registerClip("sounds/a", sineClip(880, 0.1));
    EXPECT_EQ(old->frames(), 4410u);
    engine::AudioClips::clear();
}

TEST_F(AudioEngineTest, SilentByDefaultAndAOneShotClipEndsAfterItsLength) {
    EXPECT_EQ(audio_->mode(), engine::AudioSystem::Mode::Silent);
    auto clip = sineClip(440, 0.5);
    engine::AudioSource* src = makeSource();
    src->setClip(clip.get());
    src->play();
    EXPECT_TRUE(src->isPlaying());
    frames(29);  // 0.483 s
    EXPECT_TRUE(src->isPlaying());
    EXPECT_NEAR(src->time(), 29.0 / 60.0, 1e-9);
    // The end counts as reached on the very frame that completes the length, and time() then reads
    // 0 rather than 0.5.
    frames(1);  // 0.5 s
    EXPECT_FALSE(src->isPlaying());
    EXPECT_EQ(src->time(), 0.0);
}

TEST_F(AudioEngineTest, PitchScalesTheClipsProgressAndTimeScaleDoesNot) {
    auto clip = sineClip(440, 1.0);
    engine::AudioSource* src = makeSource();
    src->setClip(clip.get());
    src->setPitch(2.0f);
    src->play();
    engine::Time::setTimeScale(1e-8f);  // the game paused: sound plays on in real time
    // 15 frames at pitch 2 cover 15 / 60 * 2 = 0.5 s of the clip; the next 15 reach its full 1.0
    // s.
    frames(15);
    EXPECT_NEAR(src->time(), 0.5, 1e-9);
    frames(15);
    EXPECT_FALSE(src->isPlaying());
    // The time scale is global, so it is put back for whatever runs next.
    engine::Time::setTimeScale(1.0f);

    src->setPitch(99.0f);
    EXPECT_EQ(src->pitch(), engine::AudioSource::MAX_PITCH);
    src->setPitch(0.0f);
    src->play();
    frames(10);
    EXPECT_TRUE(src->isPlaying());
    EXPECT_EQ(src->time(), 0.0);  // pitch 0 holds still
}

TEST_F(AudioEngineTest, ALoopWrapsAndPauseHoldsAndStopRewinds) {
    auto clip = sineClip(441, 0.25);
    engine::AudioSource* src = makeSource();
    src->setClip(clip.get());
    src->setLoop(true);
    src->play();
    frames(20);  // 0.333 s: wrapped once
    EXPECT_TRUE(src->isPlaying());
    EXPECT_NEAR(src->time(), 20.0 / 60.0 - 0.25, 1e-9);
    src->pause();
    EXPECT_FALSE(src->isPlaying());
    EXPECT_TRUE(src->isPaused());
    const double held = src->time();
    frames(10);
    EXPECT_EQ(src->time(), held);
    // play() depends on the state: after pause() it goes on from the held time, but on a source
    // already playing it starts over, as the next test checks.
    src->play();  // resumes where it was
    EXPECT_TRUE(src->isPlaying());
    EXPECT_EQ(src->time(), held);
    frames(1);
    EXPECT_NEAR(src->time(), held + 1.0 / 60.0, 1e-9);
    src->stop();
    EXPECT_FALSE(src->isPlaying());
    EXPECT_EQ(src->time(), 0.0);
}

TEST_F(AudioEngineTest, PlayWhilePlayingRestartsAndTimeSeeks) {
    auto clip = sineClip(441, 1.0);
    engine::AudioSource* src = makeSource();
    src->setClip(clip.get());
    src->play();
    frames(30);
    src->play();
    EXPECT_EQ(src->time(), 0.0);
    src->setTime(0.75);
    frames(6);
    EXPECT_NEAR(src->time(), 0.85, 1e-9);
    src->stop();
    // stop() rewinds to 0, so the seek has to come after it to survive until play().
    src->setTime(0.5);
    src->play();  // a time set while stopped is where play starts
    EXPECT_EQ(src->time(), 0.5);
}

TEST_F(AudioEngineTest, OneShotsLayerOverTheClipAndTheOldestGivesWay) {
    auto longClip = sineClip(220, 2.0);
    auto shot = sineClip(880, 0.2);
    engine::AudioSource* src = makeSource();
    src->setClip(longClip.get());
    src->play();
    // Two more than the limit are started, yet the count stays at the limit.
    for (int i = 0; i < engine::AudioSource::MAX_ONE_SHOTS + 2; ++i) src->playOneShot(shot.get());
    EXPECT_EQ(src->oneShotsPlaying(), engine::AudioSource::MAX_ONE_SHOTS);
    frames(12);  // 0.2 s
    EXPECT_EQ(src->oneShotsPlaying(), 0);
    EXPECT_TRUE(src->isPlaying());  // the clip plays on
    src->stop();
    src->playOneShot(shot.get());
    EXPECT_TRUE(src->isPlaying());  // a one-shot alone counts as playing
    // The clip was already stopped above, so this shows that stop() ends one-shots too.
    src->stop();
    EXPECT_FALSE(src->isPlaying());
}

TEST_F(AudioEngineTest, DisablingStopsAndDestroyingReleasesAndReferencesNotice) {
    auto clip = sineClip(441, 1.0);
    engine::AudioSource* src = makeSource();
    src->setClip(clip.get());
    src->setLoop(true);
    src->play();
    src->setEnabled(false);
    EXPECT_FALSE(src->isPlaying());
    src->play();  // a disabled source does not play
    EXPECT_FALSE(src->isPlaying());
    src->setEnabled(true);
    src->play();
    EXPECT_TRUE(src->isPlaying());

    engine::AudioSourceRef ref(src);
    EXPECT_EQ(ref.get(), src);
    const std::size_t before = engine::AudioSource::all().size();
    engine_->destroy(src->gameObject());
    // The checks wait for a frame after destroy(), so they do not depend on the source being
    // released at once.
    frames(1);
    EXPECT_FALSE(ref);
    EXPECT_EQ(engine::AudioSource::all().size(), before - 1);

    // A new source in the same slot is not the old one.
    engine::AudioSource* other = makeSource("other");
    EXPECT_FALSE(ref);
    EXPECT_TRUE(engine::AudioSourceRef(other));
}

TEST_F(AudioEngineTest, PlayOnAwakeStartsWhenEnabled) {
    auto clip = sineClip(441, 1.0);
    engine::GameObject* obj = engine_->activeScene().createObject("amb");
    // The object is made inactive first, so that adding the component cannot start it before its
    // clip and playOnAwake are set. Activating it is then the only trigger, as the test never
    // calls play().
    obj->setActive(false);
    auto* src = obj->addComponent<engine::AudioSource>();
    src->setClip(clip.get());
    src->playOnAwake = true;
    EXPECT_FALSE(src->isPlaying());
    obj->setActive(true);
    EXPECT_TRUE(src->isPlaying());
    obj->setActive(false);
    EXPECT_FALSE(src->isPlaying());
}

}  // namespace
