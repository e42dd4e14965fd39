/*
 * Holds 16-bit sample data and finds it by path. A clip is either filled when constructed or, when
 * streamed, written by its own thread, which publishes its progress through ready_; waitFor sleeps
 * until enough frames are in. The registry maps paths to finished clips or to generators that get
 * runs on first use. Replaced clips move to a retired list because sources hold plain pointers,
 * while generated clips can be dropped by releaseUnused and made again.
 */
#include "engine/audio/AudioClip.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <exception>
#include <map>

#include <spdlog/spdlog.h>

#include "engine/audio/AudioSource.h"  // which clips the sources play
#include "engine/audio/AudioSystem.h"  // a clip's device buffer is released with it
#include "engine/core/Engine.h"        // FatalError

namespace engine {

std::shared_ptr<AudioClip> AudioClip::fromFloat(std::string name, std::span<const float> interleaved,
                                                int channels, int sampleRate) {
    std::vector<std::int16_t> pcm(interleaved.size());
    for (std::size_t i = 0; i < interleaved.size(); ++i) {
        const float v = std::clamp(interleaved[i], -1.0f, 1.0f);
        // Scaling by 32767 keeps both ends within 16 bits: 1.0 gives 32767, -1.0 gives -32767, and
        // 0.25 gives 8191.75, rounded to 8192.
        pcm[i] = static_cast<std::int16_t>(std::lrint(v * 32767.0f));
    }
    return std::make_shared<AudioClip>(std::move(name), std::move(pcm), channels, sampleRate);
}

std::shared_ptr<AudioClip> AudioClip::fromInt16(std::string name, std::vector<std::int16_t> interleaved,
                                                int channels, int sampleRate) {
    return std::make_shared<AudioClip>(std::move(name), std::move(interleaved), channels, sampleRate);
}

AudioClip::AudioClip(std::string name, std::vector<std::int16_t> interleaved, int channels, int sampleRate)
    : name_(std::move(name)), samples_(std::move(interleaved)), channels_(channels), sampleRate_(sampleRate) {
    assert((channels_ == 1 || channels_ == 2) && "clips are mono or stereo");
    assert(sampleRate_ > 0);
    if (channels_ < 1) channels_ = 1;
    if (sampleRate_ <= 0) sampleRate_ = 44100;
    // Drops a trailing partial frame, so that the storage is a whole number of frames: 7 stereo
    // samples become 6, giving 3 frames.
    samples_.resize(samples_.size() - samples_.size() % static_cast<std::size_t>(channels_));
    frames_ = samples_.size() / static_cast<std::size_t>(channels_);
    ready_.store(frames_, std::memory_order_release);
}

// Tests channels == 2 a second time for samples_ because that member is initialised before
// channels_ and can't read it yet.
AudioClip::AudioClip(std::string name, int channels, int sampleRate, std::size_t frames)
    : name_(std::move(name)),
      samples_(frames * static_cast<std::size_t>(channels == 2 ? 2 : 1)),
      channels_(channels == 2 ? 2 : 1),
      sampleRate_(sampleRate > 0 ? sampleRate : 44100),
      frames_(frames),
      streamed_(true) {}

std::shared_ptr<AudioClip> AudioClip::streamed(std::string name, int channels, int sampleRate,
                                               std::size_t frames, std::unique_ptr<ClipProducer> producer) {
    assert((channels == 1 || channels == 2) && "clips are mono or stereo");
    std::shared_ptr<AudioClip> clip(new AudioClip(std::move(name), channels, sampleRate, frames));
    if (!producer || frames == 0) {
        clip->ready_.store(frames, std::memory_order_release);
        return clip;
    }
    // The thread gets a plain pointer: a shared one could make this thread the last owner, and the
    // destructor would then try to join itself. The destructor joins before the members go, so the
    // pointer stays valid.
    clip->producer_ =
        std::thread([c = clip.get(), p = std::move(producer)]() mutable { c->runProducer(std::move(p)); });
    return clip;
}

void AudioClip::runProducer(std::unique_ptr<ClipProducer> producer) {
    const auto ch = static_cast<std::size_t>(channels_);
    std::size_t done = 0;
    // An exception leaving a thread function would end the program, so a failing producer is
    // logged and the clip finished as silence.
    try {
        while (done < frames_ && !stop_.load(std::memory_order_relaxed)) {
            const std::size_t n = producer->produce(std::span<std::int16_t>(samples_).subspan(done * ch));
            if (n == 0) break;
            done = std::min(frames_, done + n);
            // Release pairs with the acquire in waitFor and readyFrames: whoever sees this count
            // also sees the samples below it.
            ready_.store(done, std::memory_order_release);
            ready_.notify_all();
        }
    } catch (const std::exception& e) {
        spdlog::error("audio: making clip '{}' failed at {:.1f} s ({}); the rest is silent", name_,
                      static_cast<double>(done) / sampleRate_, e.what());
    }
    if (done < frames_ && !stop_.load(std::memory_order_relaxed))
        spdlog::error("audio: clip '{}' ended early at {:.1f} s; the rest is silent", name_,
                      static_cast<double>(done) / sampleRate_);
    producer.reset();  // its working buffers go as soon as the clip is whole
    // Whatever was not written stays silent (the storage starts zeroed): waiters never hang.
    ready_.store(frames_, std::memory_order_release);
    ready_.notify_all();
}

void AudioClip::waitFor(std::size_t frames) const {
    // Capped at the clip's length, since ready_ never goes beyond it and a larger request would
    // sleep forever.
    frames = std::min(frames, frames_);
    for (std::size_t r = ready_.load(std::memory_order_acquire); r < frames;
         r = ready_.load(std::memory_order_acquire))
        ready_.wait(r, std::memory_order_acquire);
}

AudioClip::~AudioClip() {
    // The stop flag is read between produce calls, so the join can take as long as one call.
    if (producer_.joinable()) {
        stop_.store(true, std::memory_order_relaxed);
        producer_.join();
    }
    if (AudioSystem* sys = AudioSystem::instance()) sys->forgetClip(this);
}

float AudioClip::peak() const {
    int m = 0;
    // Widened to int because the magnitude of -32768 doesn't fit 16 bits; that sample gives
    // exactly 1.0.
    for (std::int16_t s : samples()) m = std::max(m, std::abs(static_cast<int>(s)));
    return static_cast<float>(m) / 32768.0f;
}

// ---------------------------------------------------------------- registry

namespace {

// With a generator set, clip may be null (not made yet, or released); without one, the clip was
// registered directly and releaseUnused leaves it alone.
struct Entry {
    std::shared_ptr<AudioClip> clip;
    AudioClips::Generator generator;
};

std::map<std::string, Entry, std::less<>>& registry() {
    static std::map<std::string, Entry, std::less<>> r;
    return r;
}

// Clips replaced or forgotten while sources may still point at them.
std::vector<std::shared_ptr<AudioClip>>& retired() {
    static std::vector<std::shared_ptr<AudioClip>> r;
    return r;
}

}  // namespace

void AudioClips::registerClip(std::string path, std::shared_ptr<AudioClip> clip) {
    assert(clip && "registering no clip");
    Entry& e = registry()[std::move(path)];
    if (e.clip && e.clip != clip) retired().push_back(std::move(e.clip));
    e.clip = std::move(clip);
    e.generator = nullptr;
}

void AudioClips::registerGenerator(std::string path, Generator generator) {
    Entry& e = registry()[std::move(path)];
    if (e.clip) retired().push_back(std::move(e.clip));
    e.clip = nullptr;
    e.generator = std::move(generator);
}

bool AudioClips::has(std::string_view path) {
    return registry().find(path) != registry().end();
}

bool AudioClips::isMade(std::string_view path) {
    auto it = registry().find(path);
    return it != registry().end() && it->second.clip;
}

std::shared_ptr<AudioClip> AudioClips::get(std::string_view path) {
    auto it = registry().find(path);
    if (it == registry().end()) throw FatalError("unknown audio clip '" + std::string(path) + "'");
    Entry& e = it->second;
    if (!e.clip && e.generator) {
        // Runs before the generator so that the memory of unused clips is freed before the new
        // clip is allocated.
        releaseUnused();
        e.clip = e.generator();
        if (!e.clip) throw FatalError("audio clip '" + std::string(path) + "' generated nothing");
    }
    return e.clip;
}

std::vector<std::string> AudioClips::paths() {
    std::vector<std::string> out;
    out.reserve(registry().size());
    for (const auto& [k, v] : registry()) out.push_back(k);
    return out;
}

int AudioClips::releaseUnused(const AudioClip* keep) {
    int freed = 0;
    for (auto& [path, e] : registry()) {
        // A count above 1 means someone besides the registry shares the clip. Sources hold plain
        // pointers that the count misses, so they are asked next.
        if (!e.generator || !e.clip || e.clip.get() == keep || e.clip.use_count() > 1) continue;
        bool playedBySource = false;
        for (const AudioSource* src : AudioSource::all())
            playedBySource = playedBySource || src->uses(e.clip.get());
        if (playedBySource) continue;
        e.clip.reset();
        ++freed;
    }
    return freed;
}

void AudioClips::clear() {
    // Retired rather than freed, since clearing the map could otherwise destroy clips that sources
    // still point at.
    for (auto& [k, e] : registry())
        if (e.clip) retired().push_back(std::move(e.clip));
    registry().clear();
}

}  // namespace engine
