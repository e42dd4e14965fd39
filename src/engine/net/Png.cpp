#include "engine/net/Png.h"

#include <fcntl.h>     // open with O_NOFOLLOW: a cached file that became a link is never read through
#include <sys/stat.h>  // fstat: size and kind of the opened file
#include <unistd.h>    // read, close

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <vector>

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
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        error = "cannot open " + path.string() + ": " + std::strerror(errno);
        return false;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        error = path.string() + " is not a regular file";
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
