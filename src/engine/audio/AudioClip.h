#pragma once
// Audio clips: PCM sample data (16-bit, interleaved), and the registry that finds them by path
// ("music/4", "sounds/engine3"), as templates are found by path.
//
// A clip is immutable once made. Sources refer to clips by plain pointer; the registry keeps every
// clip it was ever given alive (a replaced clip is retired, not freed) so those pointers stay valid
// for the whole run. A clip made outside the registry must outlive the sources that play it.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class AudioClip {
  public:
    // Interleaved samples, `channels` (1 or 2) per frame. Floats are clamped to [-1, 1].
    static std::shared_ptr<AudioClip> fromFloat(std::string name, std::span<const float> interleaved,
                                                int channels, int sampleRate);
    static std::shared_ptr<AudioClip> fromInt16(std::string name, std::vector<std::int16_t> interleaved,
                                                int channels, int sampleRate);

    AudioClip(std::string name, std::vector<std::int16_t> interleaved, int channels, int sampleRate);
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
    const std::vector<std::int16_t>& samples() const { return samples_; }
    // One sample as a float in [-1, 1].
    float sample(std::size_t frame, int channel) const {
        return samples_[frame * static_cast<std::size_t>(channels_) + static_cast<std::size_t>(channel)] /
               32768.0f;
    }
    // Largest absolute sample, 0..1.
    float peak() const;

  private:
    std::string name_;
    std::vector<std::int16_t> samples_;
    int channels_;
    int sampleRate_;
    std::size_t frames_;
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
};

}  // namespace engine
