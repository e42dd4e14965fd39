/*
 * Writes interleaved float samples to a WAV file as 16-bit integers or floats, and reads both
 * kinds back as floats. The writer produces its header twice with the same function: open()
 * reserves the space with a frame count of zero, write() appends samples and counts frames, and
 * close() overwrites the header with the final sizes. Until close() runs, the header therefore
 * claims an empty file. The reader walks the chunks in order and needs the format chunk before the
 * data.
 */
#include "engine/audio/Wav.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>

namespace engine {

namespace {

// WAV fields are little-endian. Shifting out the low byte first gives that on any host: 0x1234 is
// stored as 34 12.
void put16(std::uint8_t* p, std::uint16_t v) {
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}
void put32(std::uint8_t* p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}
std::uint16_t get16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}
std::uint32_t get32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

// Header sizes: PCM 44 bytes; float adds a cbSize field and a 'fact' chunk (58 bytes).
constexpr long kPcmHeader = 44;
constexpr long kFloatHeader = 58;

}  // namespace

// A writer that is dropped while open still gets its final header.
WavWriter::~WavWriter() {
    close();
}

bool WavWriter::open(const std::filesystem::path& path, int sampleRate, int channels, bool floatSamples) {
    close();
    file_ = std::fopen(path.string().c_str(), "wb");
    if (!file_) return false;
    sampleRate_ = sampleRate;
    channels_ = channels;
    float_ = floatSamples;
    frames_ = 0;
    writeHeader();
    return true;
}

void WavWriter::writeHeader() {
    // Sized for the larger header; only headerSize bytes of it are written.
    std::uint8_t h[kFloatHeader] = {};
    const std::uint32_t bytesPerSample = float_ ? 4 : 2;
    const std::uint64_t dataBytes64 = frames_ * static_cast<std::uint64_t>(channels_) * bytesPerSample;
    // The size fields hold 32 bits. The cap stays a little below the maximum so that adding the
    // header's share for the RIFF size cannot wrap around.
    const std::uint32_t dataBytes =
        dataBytes64 > 0xFFFFFF00ull ? 0xFFFFFF00u : static_cast<std::uint32_t>(dataBytes64);
    const long headerSize = float_ ? kFloatHeader : kPcmHeader;
    std::memcpy(h, "RIFF", 4);
    // The RIFF size leaves out its own first 8 bytes: 100 stereo 16-bit frames make 400 data bytes
    // and a RIFF size of 436.
    put32(h + 4, static_cast<std::uint32_t>(headerSize - 8) + dataBytes);
    std::memcpy(h + 8, "WAVE", 4);
    std::memcpy(h + 12, "fmt ", 4);
    put32(h + 16, float_ ? 18 : 16);
    put16(h + 20, float_ ? 3 : 1);  // IEEE float / PCM
    put16(h + 22, static_cast<std::uint16_t>(channels_));
    put32(h + 24, static_cast<std::uint32_t>(sampleRate_));
    put32(h + 28,
          static_cast<std::uint32_t>(sampleRate_) * static_cast<std::uint32_t>(channels_) * bytesPerSample);
    put16(h + 32, static_cast<std::uint16_t>(static_cast<std::uint32_t>(channels_) * bytesPerSample));
    put16(h + 34, static_cast<std::uint16_t>(bytesPerSample * 8));
    std::uint8_t* d = h + 36;
    if (float_) {
        put16(h + 36, 0);  // cbSize
        std::memcpy(h + 38, "fact", 4);
        put32(h + 42, 4);
        put32(h + 46, static_cast<std::uint32_t>(std::min<std::uint64_t>(frames_, 0xFFFFFFFFull)));
        d = h + 50;
    }
    std::memcpy(d, "data", 4);
    put32(d + 4, dataBytes);
    // Overwrites the start of the file, then returns to the end so that the samples that follow
    // are appended.
    std::fseek(file_, 0, SEEK_SET);
    std::fwrite(h, 1, static_cast<std::size_t>(headerSize), file_);
    std::fseek(file_, 0, SEEK_END);
}

void WavWriter::write(std::span<const float> interleaved) {
    if (!file_ || channels_ <= 0) return;
    // Expects whole frames: the division drops a remainder from the count, although its samples
    // would still be written.
    frames_ += interleaved.size() / static_cast<std::size_t>(channels_);
    if (float_) {
        // Little-endian hosts only (x86-64, ARM64): the floats go out as they are.
        std::fwrite(interleaved.data(), sizeof(float), interleaved.size(), file_);
        return;
    }
    scratch_.resize(interleaved.size());
    for (std::size_t i = 0; i < interleaved.size(); ++i) {
        // Without the clamp, a loud sample would not fit into 16 bits. Full scale maps to 32767
        // and -32767.
        const float v = std::clamp(interleaved[i], -1.0f, 1.0f);
        scratch_[i] = static_cast<std::int16_t>(std::lrint(v * 32767.0f));
    }
    std::fwrite(scratch_.data(), sizeof(std::int16_t), scratch_.size(), file_);
}

void WavWriter::close() {
    // Makes a second call harmless, which open() and the destructor rely on.
    if (!file_) return;
    writeHeader();
    std::fclose(file_);
    file_ = nullptr;
}

bool readWav(const std::filesystem::path& path, WavData& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A file rejected here leaves out untouched; after this point it has been reset, even if the
    // result is false.
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 ||
        std::memcmp(bytes.data() + 8, "WAVE", 4) != 0)
        return false;
    int format = 0, bits = 0;
    out = {};
    std::size_t p = 12;
    while (p + 8 <= bytes.size()) {
        const std::uint32_t size = get32(bytes.data() + p + 4);
        const std::uint8_t* body = bytes.data() + p + 8;
        // When a chunk claims more bytes than the file has, only those present are read.
        const std::size_t avail = std::min<std::size_t>(size, bytes.size() - (p + 8));
        if (std::memcmp(bytes.data() + p, "fmt ", 4) == 0 && avail >= 16) {
            format = get16(body);
            out.channels = get16(body + 2);
            out.sampleRate = static_cast<int>(get32(body + 4));
            bits = get16(body + 14);
        } else if (std::memcmp(bytes.data() + p, "data", 4) == 0) {
            // Both values are still 0 if no format chunk came before the data, so such a file is
            // refused.
            if (format == 1 && bits == 16) {
                out.samples.resize(avail / 2);
                for (std::size_t i = 0; i < out.samples.size(); ++i)
                    out.samples[i] = static_cast<std::int16_t>(get16(body + 2 * i)) / 32768.0f;
            } else if (format == 3 && bits == 32) {
                out.samples.resize(avail / 4);
                std::memcpy(out.samples.data(), body, out.samples.size() * 4);
            } else {
                return false;
            }
            return out.channels > 0 && out.sampleRate > 0;
        }
        // Chunks are padded to an even length: one of 5 bytes takes up 8 + 5 + 1 = 14.
        p += 8 + size + (size & 1);
    }
    return false;
}

}  // namespace engine
