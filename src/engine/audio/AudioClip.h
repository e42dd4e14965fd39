#pragma once
// Audio clips: PCM sample data (16-bit, interleaved), and the registry that finds them by path
// ("music/4", "sounds/engine3"), as templates are found by path.
//
// A clip is immutable once made. Sources refer to clips by plain pointer; the registry keeps every
// clip it was ever given alive (a replaced clip is retired, not freed) so those pointers stay valid
// for the whole run. A clip made outside the registry must outlive the sources that play it.
//
// A streamed clip (music minutes long) knows its length at once but is written after it is handed
// out, in order, by a ClipProducer on a thread of its own. Its sources play it as any other clip;
// the device takes it in small buffers queued on the source, and whoever needs samples that are
// not written yet waits for them (waitFor), so what is heard never depends on the machine's speed.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace engine {

// Writes a streamed clip's samples, front to back. Runs on the clip's thread: it must not touch
// the engine, and it should allocate nothing once made (a steady frame allocates nothing).
class ClipProducer {
  public:
    virtual ~ClipProducer() = default;
    // Writes the next interleaved samples into the front of `out` (the room left in the clip) and
    // returns how many sample frames it wrote; 0 ends the clip early (the rest stays silent).
    virtual std::size_t produce(std::span<std::int16_t> out) = 0;
};

class AudioClip {
  public:
    // Interleaved samples, `channels` (1 or 2) per frame. Floats are clamped to [-1, 1].
    static std::shared_ptr<AudioClip> fromFloat(std::string name, std::span<const float> interleaved,
                                                int channels, int sampleRate);
    static std::shared_ptr<AudioClip> fromInt16(std::string name, std::vector<std::int16_t> interleaved,
                                                int channels, int sampleRate);

    // A clip of `frames` sample frames that `producer` writes on a thread started now. The clip's
    // length, rate and channels are known at once; its samples arrive as they are made.
    static std::shared_ptr<AudioClip> streamed(std::string name, int channels, int sampleRate,
                                               std::size_t frames, std::unique_ptr<ClipProducer> producer);

    AudioClip(std::string name, std::vector<std::int16_t> interleaved, int channels, int sampleRate);
    // Stops a streamed clip's producer (at its next part) before the samples go.
    ~AudioClip();
    AudioClip(const AudioClip&) = delete;
    AudioClip& operator=(const AudioClip&) = delete;

    const std::string& name() const { return name_; }
    int channels() const { return channels_; }
    int sampleRate() const { return sampleRate_; }
    // Sample frames (one sample per channel each).
    std::size_t frames() const { return frames_; }
    // Seconds at pitch 1.
    double length() const { return static_cast<double>(frames_) / sampleRate_; }
    // Every sample; a streamed clip's are waited for first.
    const std::vector<std::int16_t>& samples() const {
        waitFor(frames_);
        return samples_;
    }
    // The storage as it is, with samples beyond readyFrames() not written yet (the device's
    // streaming reads below what it has waited for).
    const std::int16_t* data() const { return samples_.data(); }
    // One sample as a float in [-1, 1]; a streamed clip's only below readyFrames().
    float sample(std::size_t frame, int channel) const {
        return samples_[frame * static_cast<std::size_t>(channels_) + static_cast<std::size_t>(channel)] /
               32768.0f;
    }
    // Largest absolute sample, 0..1 (a streamed clip's waited for).
    float peak() const;

    bool isStreamed() const { return streamed_; }
    // Sample frames written so far (all of them for a clip that is not streamed).
    std::size_t readyFrames() const { return ready_.load(std::memory_order_acquire); }
    // Blocks until the first `frames` sample frames are written (at most the clip's length).
    void waitFor(std::size_t frames) const;

  private:
    AudioClip(std::string name, int channels, int sampleRate, std::size_t frames);
    void runProducer(std::unique_ptr<ClipProducer> producer);

    std::string name_;
    std::vector<std::int16_t> samples_;
    int channels_;
    int sampleRate_;
    std::size_t frames_;
    bool streamed_ = false;
    std::atomic<std::size_t> ready_{0};
    std::atomic<bool> stop_{false};
    std::thread producer_;
};

// The clip registry. Static; main thread only.
class AudioClips {
  public:
    using Generator = std::function<std::shared_ptr<AudioClip>()>;

    static void registerClip(std::string path, std::shared_ptr<AudioClip> clip);
    // A clip made on first use (music, which is large and not all needed in one run). The
    // generator must be deterministic: the same clip whenever it runs.
    static void registerGenerator(std::string path, Generator generator);
    static bool has(std::string_view path);
    // The clip at that path, generated now if it was registered as a generator. Throws
    // FatalError for an unknown path: a missing clip is a broken build.
    static std::shared_ptr<AudioClip> get(std::string_view path);
    // Whether the clip exists already (registered directly or generated).
    static bool isMade(std::string_view path);
    // Every path, sorted.
    static std::vector<std::string> paths();
    // Forgets every path (tests). Clips already handed out stay alive.
    static void clear();
    // Frees the generated clips that no source plays and no one else holds (they are made again,
    // the same, when next asked for); `keep` stays. Called before a generator runs, so only the
    // pieces of music in use stay in memory. Returns how many it freed.
    static int releaseUnused(const AudioClip* keep = nullptr);
};

}  // namespace engine
