#include "engine/audio/AudioClip.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <map>

#include "engine/audio/AudioSystem.h"  // a clip's device buffer is released with it
#include "engine/core/Engine.h"        // FatalError

namespace engine {

std::shared_ptr<AudioClip> AudioClip::fromFloat(std::string name, std::span<const float> interleaved,
                                                int channels, int sampleRate) {
    std::vector<std::int16_t> pcm(interleaved.size());
    for (std::size_t i = 0; i < interleaved.size(); ++i) {
        const float v = std::clamp(interleaved[i], -1.0f, 1.0f);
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
    samples_.resize(samples_.size() - samples_.size() % static_cast<std::size_t>(channels_));
    frames_ = samples_.size() / static_cast<std::size_t>(channels_);
}

AudioClip::~AudioClip() {
    if (AudioSystem* sys = AudioSystem::instance()) sys->forgetClip(this);
}

float AudioClip::peak() const {
    int m = 0;
    for (std::int16_t s : samples_) m = std::max(m, std::abs(static_cast<int>(s)));
    return static_cast<float>(m) / 32768.0f;
}

// ---------------------------------------------------------------- registry

namespace {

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

void AudioClips::clear() {
    for (auto& [k, e] : registry())
        if (e.clip) retired().push_back(std::move(e.clip));
    registry().clear();
}

}  // namespace engine
