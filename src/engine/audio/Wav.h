#pragma once
// WAV files: the writer behind --audio-out (16-bit PCM or 32-bit float, header finished on close)
// and a reader for tests and tools.

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <span>
#include <vector>

namespace engine {

class WavWriter {
  public:
    WavWriter() = default;
    ~WavWriter();
    WavWriter(const WavWriter&) = delete;
    WavWriter& operator=(const WavWriter&) = delete;

    // Creates the file with a provisional header. False when it cannot be written.
    bool open(const std::filesystem::path& path, int sampleRate, int channels, bool floatSamples);
    // Appends interleaved frames. Floats outside [-1, 1] are clamped for 16-bit files.
    void write(std::span<const float> interleaved);
    // Writes the final sizes into the header and closes the file.
    void close();
    bool isOpen() const { return file_ != nullptr; }
    std::uint64_t framesWritten() const { return frames_; }

  private:
    void writeHeader();
    std::FILE* file_ = nullptr;
    int sampleRate_ = 0;
    int channels_ = 0;
    bool float_ = false;
    std::uint64_t frames_ = 0;
    std::vector<std::int16_t> scratch_;
};

struct WavData {
    int sampleRate = 0;
    int channels = 0;
    std::vector<float> samples;  // interleaved, -1..1
    std::size_t frames() const { return channels ? samples.size() / static_cast<std::size_t>(channels) : 0; }
};

// Reads a 16-bit PCM or 32-bit float WAV. False when the file is missing or not such a WAV.
bool readWav(const std::filesystem::path& path, WavData& out);

}  // namespace engine
