#pragma once
// AudioSource: a component that plays clips, as sources of engines of this kind do: a clip,
// volume, pitch, loop, play / pause / stop, one-shots layered over the clip, and the playing time.
//
// The source keeps its own logical state (playing, paused, position of every voice, one-shots
// that have finished), advanced by the audio system at the end of every frame by the frame's real
// length x pitch. That state is the same whether a sound device exists or not, so headless runs
// with and without --audio-out behave identically; a device, when there is one, only mirrors it.
//
// Sources play in real time: the game's time scale does not slow them down. Disabling the
// component or deactivating its object stops it; destroying it (with its object) releases it.

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"

namespace engine {

class AudioClip;
class AudioSystem;

class AudioSource : public Component {
  public:
    // One-shot voices layered over the source's own clip; a further one-shot replaces the oldest.
    static constexpr int MAX_ONE_SHOTS = 4;
    static constexpr float MAX_PITCH = 4.0f;

    AudioSource();
    ~AudioSource() override;

    std::string_view typeName() const override { return "AudioSource"; }

    // Changing the clip stops the source's own clip (one-shots play on).
    void setClip(const AudioClip* clip);
    const AudioClip* clip() const { return voices_[0].clip; }
    // 0..1 (clamped), applied to the clip and to one-shots.
    void setVolume(float volume);
    float volume() const { return volume_; }
    // Playback rate: 1 plays as recorded, 2 an octave up. Clamped to [0, MAX_PITCH]; 0 holds still.
    void setPitch(float pitch);
    float pitch() const { return pitch_; }
    void setLoop(bool loop) { loop_ = loop; }
    bool loop() const { return loop_; }
    // Plays the clip when the component is first enabled.
    bool playOnAwake = false;

    // Starts the clip from the start (or from a time set while stopped); resumes it if paused.
    void play();
    // Holds the clip and the one-shots where they are.
    void pause();
    // Resumes a paused source; does nothing otherwise.
    void unPause();
    // Stops the clip and every one-shot; the time goes back to 0.
    void stop();
    // Plays a clip once over whatever plays, at volume x volumeScale and the source's pitch.
    void playOneShot(const AudioClip* clip, float volumeScale = 1.0f);

    // The clip or a one-shot is playing (a paused source is not playing).
    bool isPlaying() const;
    bool isPaused() const { return paused_; }
    // Position of the clip in seconds (clip time, 0..length).
    double time() const { return voices_[0].position; }
    void setTime(double seconds);
    // The number of one-shots playing.
    int oneShotsPlaying() const;
    // The clip of the latest one-shot (for dumps and tests), or nullptr.
    const AudioClip* lastOneShot() const { return lastOneShot_; }
    // Whether the clip is this source's clip or one of its voices' (playing or not).
    bool uses(const AudioClip* clip) const;

    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;

    // Every source alive, in creation order (the audio system walks them each frame).
    static const std::vector<AudioSource*>& all();
    // Advances the logical state by frameSeconds of real time. Called by the audio system.
    void advance(double frameSeconds);

    // Identity for safe references (see AudioSourceRef).
    std::uint32_t slot() const { return slot_; }
    std::uint32_t generation() const { return generation_; }

  private:
    friend class AudioSystem;
    friend class AudioSourceRef;

    enum class VoiceState : std::uint8_t { Stopped, Playing };
    // A streamed clip reaches the device through this many buffers queued in turn on the voice.
    static constexpr int STREAM_BUFFERS = 4;

    struct Voice {
        const AudioClip* clip = nullptr;
        double position = 0;  // seconds into the clip
        float volumeScale = 1;
        VoiceState state = VoiceState::Stopped;
        std::uint32_t startSerial = 0;  // bumped at every (re)start, so the mirror restarts too
        // The device mirror, owned by the audio system.
        unsigned alSource = 0;
        const AudioClip* alClip = nullptr;
        std::uint32_t alStartSerial = 0;
        int alState = 0;  // 0 stopped, 1 playing, 2 paused
        float alGain = -1, alPitch = -1;
        int alLoop = -1;
        // Streaming a streamed clip: the voice's buffers, those not queued now, and the clip frame
        // queued next.
        std::array<unsigned, STREAM_BUFFERS> alStream{};
        std::array<unsigned, STREAM_BUFFERS> alStreamFree{};
        int alStreamFreeCount = 0;
        std::size_t alStreamNext = 0;
    };

    bool canPlay() const;
    void startVoice(Voice& v, const AudioClip* clip, double from);

    std::array<Voice, 1 + MAX_ONE_SHOTS> voices_{};
    float volume_ = 1;
    float pitch_ = 1;
    bool loop_ = false;
    bool paused_ = false;
    const AudioClip* lastOneShot_ = nullptr;
    std::uint32_t serial_ = 0;
    std::uint32_t slot_ = 0;
    std::uint32_t generation_ = 0;
};

// A reference to a source that knows when the source is gone (destroyed with its object), for
// partners that outlive the sources they hold: music that another scene destroys, a siren whose
// object is recycled, a fade that runs while its source is destroyed.
class AudioSourceRef {
  public:
    AudioSourceRef() = default;
    AudioSourceRef(AudioSource* source);  // NOLINT: implicit, so fields assign from plain pointers
    AudioSource* get() const;
    AudioSource* operator->() const { return get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const AudioSource* s) const { return get() == s; }
    void reset() { slot_ = generation_ = 0; }

  private:
    std::uint32_t slot_ = 0;
    std::uint32_t generation_ = 0;  // 0: none
};

}  // namespace engine
