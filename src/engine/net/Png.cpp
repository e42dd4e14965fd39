#include "engine/net/Png.h"

#include <sys/stat.h>  // fstat: size of the opened file
#include <unistd.h>    // read, close
#include <zlib.h>      // inflate: the image data is measured before the decoder allocates for it

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/core/OwnFile.h"  // the cache is a folder of ours

// The decoder's functions stay private to this file, so other users of stb_image in the program
// cannot clash with it; only the PNG decoder is compiled in.
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#define STBI_NO_HDR
#define STBI_NO_LINEAR
#define STBI_MAX_DIMENSIONS 8192
#include <stb/stb_image.h>

namespace engine {

namespace {

constexpr std::array<std::uint8_t, 8> PNG_SIGNATURE{0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
// Signature, then the first chunk: length (4), type "IHDR" (4), width (4), height (4), ...
constexpr std::size_t IHDR_END = 8 + 4 + 4 + 13;

std::uint32_t readBigEndian32(const std::uint8_t* p) {
    return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) |
           std::uint32_t(p[3]);
}

// Walks the chunks up to the image data. The decoder copies the first data chunk into a buffer it
// has not allocated yet when that chunk is empty (a null pointer to memcpy), so such files are
// refused here; every chunk must also fit in the file.
// Walks every chunk up to IEND: each must lie inside the file, so that no length field can make
// the decoder reserve more than the file holds (a 100-byte file once asked it for 2 GiB), and the
// first image data chunk must not be empty.
bool checkChunks(const std::uint8_t* data, std::size_t size, std::string& error) {
    std::size_t at = PNG_SIGNATURE.size();
    bool sawData = false;
    while (at < size) {
        if (size - at < 12) {  // a cut-off chunk header still names a length the decoder believes
            error = "PNG ends inside a chunk";
            return false;
        }
        const std::uint32_t length = readBigEndian32(data + at);
        if (length > size - at - 12) {
            error = "PNG chunk runs past the end of the file";
            return false;
        }
        if (std::memcmp(data + at + 4, "IDAT", 4) == 0) {
            if (!sawData && length == 0) {
                error = "PNG with an empty first image data chunk";
                return false;
            }
            sawData = true;
        }
        if (std::memcmp(data + at + 4, "IEND", 4) == 0) break;
        at += 12 + std::size_t(length);
    }
    if (!sawData) {
        error = "PNG without image data";
        return false;
    }
    return true;
}

// The most bytes the image data may inflate to: one filter byte and the packed pixels of every
// row, for each of the seven interlace passes when the image is interlaced. The decoder grows its
// buffer for as long as the data keeps inflating, so a file of a few MiB declaring 1x1 pixels
// could make it ask for gigabytes; the header's own dimensions bound what a sound file needs.
std::uint64_t inflatedBound(std::uint32_t w, std::uint32_t h, std::uint8_t bitDepth, std::uint8_t colourType,
                            bool interlaced) {
    std::uint64_t channels = 4;  // an unknown colour type: the widest, the decoder refuses it anyway
    switch (colourType) {
        case 0:
            channels = 1;
            break;  // grey
        case 2:
            channels = 3;
            break;  // RGB
        case 3:
            channels = 1;
            break;  // palette index
        case 4:
            channels = 2;
            break;  // grey and alpha
        case 6:
            channels = 4;
            break;  // RGBA
        default:
            break;
    }
    const std::uint64_t bits = channels * (bitDepth == 0 || bitDepth > 16 ? 16 : bitDepth);
    auto rowsBytes = [bits](std::uint64_t pw, std::uint64_t ph) {
        return pw == 0 || ph == 0 ? 0 : ph * (1 + (pw * bits + 7) / 8);
    };
    if (!interlaced) return rowsBytes(w, h);
    // Adam7: first column, first row, column step and row step of each pass.
    constexpr int PASS[7][4] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
    std::uint64_t total = 0;
    for (const auto& p : PASS) {
        const std::uint64_t pw = w > std::uint32_t(p[0]) ? (w - p[0] + p[2] - 1) / p[2] : 0;
        const std::uint64_t ph = h > std::uint32_t(p[1]) ? (h - p[1] + p[3] - 1) / p[3] : 0;
        total += rowsBytes(pw, ph);
    }
    return total;
}

// Inflates the image data chunks into a small scratch buffer that is thrown away, counting the
// bytes, and stops as soon as they pass the bound. Chunks must have been checked to lie inside
// the file.
bool checkInflatedSize(const std::uint8_t* data, std::size_t size, std::uint64_t bound, std::string& error) {
    z_stream z{};
    if (inflateInit(&z) != Z_OK) {
        error = "PNG image data cannot be measured";
        return false;
    }
    std::array<std::uint8_t, 16384> scratch{};
    std::uint64_t produced = 0;
    int rc = Z_OK;
    std::size_t at = PNG_SIGNATURE.size();
    while (at + 12 <= size && rc != Z_STREAM_END) {
        const std::uint32_t length = readBigEndian32(data + at);
        const bool imageData = std::memcmp(data + at + 4, "IDAT", 4) == 0;
        if (std::memcmp(data + at + 4, "IEND", 4) == 0) break;
        if (imageData) {
            z.next_in = const_cast<Bytef*>(data + at + 8);
            z.avail_in = length;
            while (z.avail_in > 0 && rc == Z_OK) {
                z.next_out = scratch.data();
                z.avail_out = static_cast<uInt>(scratch.size());
                rc = inflate(&z, Z_NO_FLUSH);
                produced += scratch.size() - z.avail_out;
                if (produced > bound) break;
                if (rc == Z_BUF_ERROR && z.avail_in == 0) rc = Z_OK;  // wants the next chunk
            }
            if (produced > bound || (rc != Z_OK && rc != Z_STREAM_END)) break;
        }
        at += 12 + std::size_t(length);
    }
    inflateEnd(&z);
    if (produced > bound) {
        error = "PNG image data inflates past the " + std::to_string(bound) + " bytes its size needs";
        return false;
    }
    if (rc != Z_OK && rc != Z_STREAM_END) {
        error = "PNG does not decode: its image data is not a valid zlib stream";
        return false;
    }
    return true;
}

}  // namespace

bool decodePng(const std::uint8_t* data, std::size_t size, const PngLimits& limits, Texture& out,
               std::string& error) {
    if (size > limits.maxFileBytes) {
        error = "image of " + std::to_string(size) + " bytes is over the cap of " +
                std::to_string(limits.maxFileBytes);
        return false;
    }
    if (size < IHDR_END || std::memcmp(data, PNG_SIGNATURE.data(), PNG_SIGNATURE.size()) != 0) {
        error = "not a PNG file";
        return false;
    }
    if (readBigEndian32(data + 8) != 13 || std::memcmp(data + 12, "IHDR", 4) != 0) {
        error = "PNG without a valid header chunk";
        return false;
    }
    const std::uint32_t w = readBigEndian32(data + 16);
    const std::uint32_t h = readBigEndian32(data + 20);
    if (w == 0 || h == 0 || w > std::uint32_t(limits.maxWidth) || h > std::uint32_t(limits.maxHeight)) {
        error = "PNG of " + std::to_string(w) + "x" + std::to_string(h) + " pixels is outside 1x1.." +
                std::to_string(limits.maxWidth) + "x" + std::to_string(limits.maxHeight);
        return false;
    }
    if (!checkChunks(data, size, error)) return false;
    if (!checkInflatedSize(data, size, inflatedBound(w, h, data[24], data[25], data[28] != 0), error))
        return false;
    if (size > std::size_t(INT32_MAX)) {
        error = "image too large";
        return false;
    }
    int dw = 0, dh = 0, channels = 0;
    stbi_uc* pixels = stbi_load_from_memory(data, static_cast<int>(size), &dw, &dh, &channels, 4);
    if (!pixels) {
        error = std::string("PNG does not decode: ") + stbi_failure_reason();
        return false;
    }
    if (dw != int(w) || dh != int(h)) {  // the decoder read other dimensions than the header said
        stbi_image_free(pixels);
        error = "PNG header and image data disagree";
        return false;
    }
    out.width = dw;
    out.height = dh;
    out.rgba.assign(pixels, pixels + std::size_t(dw) * std::size_t(dh) * 4);
    stbi_image_free(pixels);
    return true;
}

bool loadPngFile(const std::filesystem::path& path, const PngLimits& limits, Texture& out,
                 std::string& error) {
    // A cached file that became a link is never read through; a FIFO is refused at once.
    const int fd = openOwnFile(path, OwnFileMode::Read, error);
    if (fd < 0) return false;
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        ::close(fd);
        error = path.string() + ": " + std::strerror(errno);
        return false;
    }
    if (std::uint64_t(st.st_size) > limits.maxFileBytes) {
        ::close(fd);
        error = path.string() + " has " + std::to_string(st.st_size) + " bytes, over the cap of " +
                std::to_string(limits.maxFileBytes);
        return false;
    }
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(st.st_size));
    std::size_t got = 0;
    while (got < bytes.size()) {
        const ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += static_cast<std::size_t>(n);
    }
    ::close(fd);
    if (got != bytes.size()) {
        error = "short read of " + path.string();
        return false;
    }
    Texture decoded;
    if (!decodePng(bytes.data(), bytes.size(), limits, decoded, error)) {
        error = path.string() + ": " + error;
        return false;
    }
    decoded.sourcePath = path.string();
    out = std::move(decoded);
    return true;
}

}  // namespace engine
