#pragma once
// PNG files built from raw image data, for tests of what the data inflates to: exact sizes, one
// byte too many, and bombs (a few MiB that inflate to gigabytes behind a 1x1 header).

#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

namespace nmtest {

inline void appendBigEndian(std::string& out, std::uint32_t v) {
    out += char(v >> 24);
    out += char(v >> 16);
    out += char(v >> 8);
    out += char(v);
}

inline void appendChunk(std::string& out, const char* type, const std::string& payload) {
    appendBigEndian(out, static_cast<std::uint32_t>(payload.size()));
    const std::string typed = std::string(type, 4) + payload;
    out += typed;
    appendBigEndian(out, static_cast<std::uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(typed.data()),
                                                          static_cast<uInt>(typed.size()))));
}

// A PNG with the given header whose image data chunk holds zlibStream as it stands.
inline std::string pngAround(std::uint32_t w, std::uint32_t h, std::uint8_t colourType, std::uint8_t bitDepth,
                             bool interlaced, const std::string& zlibStream) {
    std::string png("\x89PNG\r\n\x1a\n", 8);
    std::string header;
    appendBigEndian(header, w);
    appendBigEndian(header, h);
    header += char(bitDepth);
    header += char(colourType);
    header += '\0';  // deflate
    header += '\0';  // adaptive filtering
    header += char(interlaced ? 1 : 0);
    appendChunk(png, "IHDR", header);
    appendChunk(png, "IDAT", zlibStream);
    appendChunk(png, "IEND", "");
    return png;
}

// A PNG whose image data is `raw` (filter bytes included), compressed as it stands.
inline std::string pngFromRaw(std::uint32_t w, std::uint32_t h, std::uint8_t colourType,
                              std::uint8_t bitDepth, bool interlaced, const std::string& raw) {
    uLongf size = compressBound(static_cast<uLong>(raw.size()));
    std::string packed(size, '\0');
    compress(reinterpret_cast<Bytef*>(packed.data()), &size, reinterpret_cast<const Bytef*>(raw.data()),
             static_cast<uLong>(raw.size()));
    packed.resize(size);
    return pngAround(w, h, colourType, bitDepth, interlaced, packed);
}

// A 1x1 RGBA PNG whose image data inflates to `mebibytes` MiB of zeros. The deflate blocks of a
// run of zeros settle into one repeating pattern, so the stream is built by repeating it rather
// than by compressing gigabytes. Empty when zlib's output does not settle (the test then fails).
inline std::string inflateBombPng(std::uint32_t mebibytes) {
    const std::vector<Bytef> zeros(1u << 20, 0);
    z_stream z{};
    deflateInit(&z, Z_BEST_COMPRESSION);
    auto compressOne = [&] {
        std::string out;
        Bytef buffer[16384];
        z.next_in = const_cast<Bytef*>(zeros.data());
        z.avail_in = static_cast<uInt>(zeros.size());
        do {
            z.next_out = buffer;
            z.avail_out = sizeof buffer;
            deflate(&z, Z_SYNC_FLUSH);
            out.append(reinterpret_cast<const char*>(buffer), sizeof buffer - z.avail_out);
        } while (z.avail_out == 0 || z.avail_in > 0);
        return out;
    };
    const std::string first = compressOne();  // carries the zlib header
    const std::string second = compressOne();
    const std::string steady = compressOne();
    deflateEnd(&z);
    if (mebibytes < 3 || second != steady) return {};
    std::string stream = first + second;
    stream.reserve(first.size() + steady.size() * mebibytes + 8);
    for (std::uint32_t i = 2; i < mebibytes; ++i) stream += steady;
    stream += std::string("\x03\x00", 2);  // an empty final block
    const uLong oneAdler = adler32(adler32(0, nullptr, 0), zeros.data(), static_cast<uInt>(zeros.size()));
    uLong total = adler32(0, nullptr, 0);
    for (std::uint32_t i = 0; i < mebibytes; ++i)
        total = adler32_combine(total, oneAdler, static_cast<z_off_t>(zeros.size()));
    appendBigEndian(stream, static_cast<std::uint32_t>(total));
    return pngAround(1, 1, 6, 8, false, stream);
}

}  // namespace nmtest
