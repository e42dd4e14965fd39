/*
 * Keeps the playing state of each source in memory, apart from any sound device. Voice 0 plays the
 * source's own clip and the other voices hold one-shots; the transport calls change voice states,
 * and advance moves the positions on and ends finished voices. Each start, or seek while playing,
 * raises a serial number so that the device mirror restarts. A source also takes a numbered slot
 * with a generation count, which AudioSourceRef compares to learn whether its source still lives.
 */
#include "engine/audio/AudioSource.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSystem.h"  // releases the device mirror
#include "engine/core/GameObject.h"

namespace engine {

namespace {

// Slots for AudioSourceRef: a source's slot and generation tell whether it still lives. Slot 0 is
// never used, so a default reference is empty. Leaked on purpose: sources may die after statics.
struct SlotTable {
    std::vector<AudioSource*> source;
    std::vector<std::uint32_t> generation;
    std::vector<std::uint32_t> freeSlots;
};

SlotTable& slots() {
    static SlotTable* t = [] {
        auto* s = new SlotTable;
        s->source.reserve(1024);
        s->generation.reserve(1024);
        s->freeSlots.reserve(1024);
        s->source.push_back(nullptr);
        s->generation.push_back(0);
        return s;
    }();
    return *t;
}

// Creating or destroying a source changes this vector, so a loop over all() must do neither.
std::vector<AudioSource*>& liveList() {
    static auto* v = [] {
        auto* l = new std::vector<AudioSource*>;
        l->reserve(1024);
        return l;
    }();
    return *v;
}

}  // namespace

AudioSource::AudioSource() {
    SlotTable& t = slots();
    if (!t.freeSlots.empty()) {
        slot_ = t.freeSlots.back();
        t.freeSlots.pop_back();
    } else {
        slot_ = static_cast<std::uint32_t>(t.source.size());
        t.source.push_back(nullptr);
        t.generation.push_back(0);
    }
    t.source[slot_] = this;
    // Each life of a slot gets its own number: a fresh slot starts at 1, destruction makes it 2,
    // and the next source there gets 3, so a reference holding 1 no longer matches.
    generation_ = ++t.generation[slot_];
    if (generation_ == 0) generation_ = ++t.generation[slot_];  // never 0 after wrapping
    liveList().push_back(this);
}

AudioSource::~AudioSource() {
    if (AudioSystem* sys = AudioSystem::instance()) sys->releaseSource(*this);
    SlotTable& t = slots();
    t.source[slot_] = nullptr;
    ++t.generation[slot_];
    t.freeSlots.push_back(slot_);
    auto& live = liveList();
    live.erase(std::remove(live.begin(), live.end(), this), live.end());
}

const std::vector<AudioSource*>& AudioSource::all() {
    return liveList();
}

// ---------------------------------------------------------------- properties

void AudioSource::setClip(const AudioClip* clip) {
    Voice& v = voices_[0];
    if (v.clip == clip) return;
    v.clip = clip;
    v.state = VoiceState::Stopped;
    v.position = 0;
}

void AudioSource::setVolume(float volume) {
    volume_ = std::isfinite(volume) ? std::clamp(volume, 0.0f, 1.0f) : 0.0f;
}

void AudioSource::setPitch(float pitch) {
    pitch_ = std::isfinite(pitch) ? std::clamp(pitch, 0.0f, MAX_PITCH) : 1.0f;
}

void AudioSource::setTime(double seconds) {
    Voice& v = voices_[0];
    const double len = v.clip ? v.clip->length() : 0.0;
    v.position = std::clamp(std::isfinite(seconds) ? seconds : 0.0, 0.0, len);
    if (v.state == VoiceState::Playing) v.startSerial = ++serial_;  // a seek: the mirror restarts there
}

// ---------------------------------------------------------------- transport

bool AudioSource::canPlay() const {
    return !destroyed() && isActiveAndEnabled();
}

void AudioSource::startVoice(Voice& v, const AudioClip* clip, double from) {
    v.clip = clip;
    v.position = from;
    v.state = VoiceState::Playing;
    v.startSerial = ++serial_;
}

void AudioSource::play() {
    if (!canPlay()) return;
    if (paused_) {
        unPause();
        Voice& v = voices_[0];
        if (v.state == VoiceState::Playing || !v.clip) return;
        // Paused with only one-shots: Play starts the clip as well.
        startVoice(v, v.clip, 0);
        return;
    }
    Voice& v = voices_[0];
    if (!v.clip) return;
    // Calling play on a running clip restarts it; a stopped one begins at the position setTime
    // left, or at 0 if that is the clip's end.
    const double from = v.state == VoiceState::Playing ? 0.0 : v.position;
    startVoice(v, v.clip, from >= v.clip->length() ? 0.0 : from);
}

void AudioSource::pause() {
    for (const Voice& v : voices_)
        if (v.state == VoiceState::Playing) {
            // Voices stay in the Playing state while held, so unPause only has to clear this flag.
            // With nothing playing the flag stays false, and a later play() takes the normal path.
            paused_ = true;
            return;
        }
}

void AudioSource::unPause() {
    paused_ = false;
}

void AudioSource::stop() {
    for (Voice& v : voices_) {
        v.state = VoiceState::Stopped;
        v.position = 0;
    }
    paused_ = false;
}

void AudioSource::playOneShot(const AudioClip* clip, float volumeScale) {
    if (!clip || !canPlay()) return;
    Voice* chosen = nullptr;
    for (int i = 1; i <= MAX_ONE_SHOTS; ++i) {
        Voice& v = voices_[static_cast<std::size_t>(i)];
        if (v.state != VoiceState::Playing) {
            chosen = &v;
            break;
        }
        // One-shots start at 0 and advance at one shared pitch, so the furthest position is the
        // oldest: with 0.2, 0.9, 0.5 and 0.1 s, the second is replaced.
        if (!chosen || v.position > chosen->position) chosen = &v;  // the oldest gives way
    }
    chosen->volumeScale = std::isfinite(volumeScale) ? std::max(0.0f, volumeScale) : 1.0f;
    startVoice(*chosen, clip, 0);
    lastOneShot_ = clip;
}

bool AudioSource::isPlaying() const {
    if (paused_) return false;
    for (const Voice& v : voices_)
        if (v.state == VoiceState::Playing) return true;
    return false;
}

// Stopped voices count too, and so does a clip the device mirror still holds after the voice moved
// to another; AudioClips::releaseUnused relies on this before freeing a clip.
bool AudioSource::uses(const AudioClip* clip) const {
    for (const Voice& v : voices_)
        if (v.clip == clip || v.alClip == clip) return true;
    return false;
}

int AudioSource::oneShotsPlaying() const {
    int n = 0;
    for (int i = 1; i <= MAX_ONE_SHOTS; ++i)
        if (voices_[static_cast<std::size_t>(i)].state == VoiceState::Playing) ++n;
    return paused_ ? 0 : n;
}

void AudioSource::advance(double frameSeconds) {
    if (paused_) return;
    const double dt = frameSeconds * pitch_;
    for (std::size_t i = 0; i < voices_.size(); ++i) {
        Voice& v = voices_[i];
        if (v.state != VoiceState::Playing) continue;
        const double len = v.clip ? v.clip->length() : 0.0;
        // A millionth of a second of slack: sums of frame times fall a hair short of a clip's end.
        constexpr double kSlack = 1e-6;
        v.position += dt;
        // The fmod below copes with a frame longer than the clip: in a 2 s loop, 1.5 s plus 5 s is
        // 6.5 s, which wraps to 0.5 s. Clips no longer than the slack take the other branch and
        // stop, which avoids a zero divisor.
        if (i == 0 && loop_ && len > kSlack) {
            if (v.position >= len - kSlack) {
                v.position = std::fmod(v.position + kSlack, len) - kSlack;
                // A position just short of the end, such as 1.9999995 of 2 s, wraps to slightly
                // below zero.
                if (v.position < 0) v.position = 0;
            }
        } else if (v.position >= len - kSlack) {
            v.state = VoiceState::Stopped;
            v.position = 0;
        }
    }
}

// ---------------------------------------------------------------- lifecycle

void AudioSource::onEnable() {
    if (playOnAwake && voices_[0].clip) play();
}

void AudioSource::onDisable() {
    stop();
}

// Releases the device side without waiting for the object to be deleted. The destructor asks
// again, so releaseSource must accept a repeated call.
void AudioSource::onDestroy() {
    stop();
    if (AudioSystem* sys = AudioSystem::instance()) sys->releaseSource(*this);
}

// ---------------------------------------------------------------- references

AudioSourceRef::AudioSourceRef(AudioSource* source) {
    if (source) {
        slot_ = source->slot_;
        generation_ = source->generation_;
    }
}

AudioSource* AudioSourceRef::get() const {
    if (generation_ == 0) return nullptr;
    const SlotTable& t = slots();
    if (slot_ >= t.source.size() || t.generation[slot_] != generation_) return nullptr;
    AudioSource* s = t.source[slot_];
    // A source marked destroyed but not yet deleted still has its generation, so the match above
    // isn't enough.
    return s && !s->destroyed() ? s : nullptr;
}

}  // namespace engine
