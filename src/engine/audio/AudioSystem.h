#pragma once
// The audio system: owns OpenAL Soft, advances every AudioSource's logical state at the end of the
// frame and mirrors it onto a device when there is one.
//
// Three modes:
//   Silent    the default, and what --headless runs in: no device is opened, nothing is heard;
//             sources still play, finish and loop exactly as they would with a device.
//   Device    the windowed game: openDefaultDevice(). No device available gives a log line and
//             Silent mode; the game runs on unchanged.
//   Loopback  --audio-out FILE.wav: an ALC_SOFT_loopback device renders, in every frame's audio
//             hook, exactly the samples of that frame's length (the fractional remainder carries
//             over), and writes them to a WAV whose header is finished on close. Deterministic:
//             the same run gives the same file, byte for byte.
//
// Create one after the Engine and add it with Engine::addSystem; destroy it after the Engine or
// before, as is convenient (sources it mirrored are released either way). Main thread only.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

#include "engine/core/Engine.h"  // EngineSystem

namespace engine {

class AudioClip;
class AudioSource;

class AudioSystem final : public EngineSystem {
  public:
    enum class Mode { Silent, Device, Loopback };

    struct LoopbackOptions {
        int sampleRate = 48000;
        int channels = 2;       // 1 or 2
        bool floatWav = false;  // 32-bit float samples in the WAV instead of 16-bit
        bool limiter = false;   // OpenAL Soft's output limiter (off: the WAV shows the true mix)
        bool capture = false;   // keep every rendered sample in memory (tests)
    };

    AudioSystem();
    ~AudioSystem() override;
    AudioSystem(const AudioSystem&) = delete;
    AudioSystem& operator=(const AudioSystem&) = delete;

    // The system alive now, or nullptr.
    static AudioSystem* instance() { return s_instance; }

    // Opens the system's default output device. False (and Silent mode, with a log line) when
    // there is none.
    bool openDefaultDevice();
    // Renders frame by frame into a 16-bit stereo 48 kHz WAV. False (Silent mode) when the file
    // cannot be written or OpenAL has no loopback device.
    bool openLoopback(const std::filesystem::path& wav);
    // As above with options; an empty path writes no file (capture only).
    bool openLoopback(const std::filesystem::path& wav, const LoopbackOptions& options);
    // Back to Silent: finishes the WAV, releases the device. Sources keep their logical state.
    void close();

    Mode mode() const;
    int outputSampleRate() const;
    int outputChannels() const;

    // A gain on everything heard (the listener's), 0..1.
    void setMasterVolume(float volume);
    float masterVolume() const;

    // Loopback statistics since open: frames rendered, the largest absolute sample, and how many
    // samples were at or beyond full scale (clipped in a 16-bit file).
    std::uint64_t renderedFrames() const;
    float outputPeak() const;
    std::uint64_t clippedSamples() const;
    // Every rendered sample (interleaved) when capture is on.
    const std::vector<float>& captured() const;
    void clearCaptured();

    // The frame's end: mirror, render (loopback), then advance every source by frameSeconds.
    void audio(double frameSeconds) override;

    // Called by sources and clips as they go.
    void releaseSource(AudioSource& source);
    void forgetClip(const AudioClip* clip);

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    static inline AudioSystem* s_instance = nullptr;
};

}  // namespace engine
