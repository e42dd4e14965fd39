// The capped PNG reader: real PNGs decode; anything else, or anything over the caps, is refused
// with a reason and without decoding; no input crashes it.

#include <unistd.h>  // symlink

#include <cstring>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "engine/net/Png.h"
#include "support/TempDir.h"
#include "support/TestPng.h"

namespace {

using engine::decodePng;
using engine::loadPngFile;
using engine::PngLimits;
using engine::Texture;

// Feeds good, damaged and oversized PNG bytes to the decoder and checks both the verdict and what
// is left in the output. Test images come from makePng, and the refusal cases are made by patching
// bytes at fixed offsets in a good one. In-memory cases pass through decode, which hands a
// string's bytes to decodePng, with default limits unless a test gives its own. File cases go
// through loadPngFile in a temporary folder. The last test applies random edits and checks the
// same promises without knowing the verdict beforehand.
bool decode(const std::string& bytes, Texture& out, std::string& error, PngLimits limits = {}) {
    return decodePng(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), limits, out, error);
}

// Overwrites four bytes in place, highest first, as PNG stores its numbers: 60000 is 0x0000EA60
// and becomes 00 00 EA 60. The string must already hold at least at + 4 bytes.
void putBigEndian(std::string& bytes, std::size_t at, std::uint32_t v) {
    bytes[at] = char(v >> 24);
    bytes[at + 1] = char(v >> 16);
    bytes[at + 2] = char(v >> 8);
    bytes[at + 3] = char(v);
}

TEST(Png, DecodesPixelsRowsTopToBottom) {
    Texture t;
    std::string error;
    ASSERT_TRUE(decode(nmtest::makePng(3, 2, 9), t, error)) << error;
    EXPECT_EQ(t.width, 3);
    EXPECT_EQ(t.height, 2);
    ASSERT_EQ(t.rgba.size(), 3u * 2u * 4u);
    // Pixel (2, 1) is (x, y, seed, 255).
    const std::uint8_t* p = &t.rgba[(1 * 3 + 2) * 4];
    EXPECT_EQ(p[0], 2);
    EXPECT_EQ(p[1], 1);
    EXPECT_EQ(p[2], 9);
    EXPECT_EQ(p[3], 255);
}

TEST(Png, RefusesWhatIsNotAPngWithinTheCaps) {
    const std::string good = nmtest::makePng(4, 4);
    std::string huge = good;  // header claims 60000 x 60000: refused before any decoding
    // After the 8-byte signature, each chunk is a length, a type, data and a checksum. The header
    // chunk's data starts at byte 16, with the width there and the height at 20. The checksum is
    // left stale, yet the case still expects the size to be the reason given.
    putBigEndian(huge, 16, 60000);
    putBigEndian(huge, 20, 60000);
    std::string zeroWide = good;
    putBigEndian(zeroWide, 16, 0);
    std::string badChunk = good;
    // Bytes 12 to 15 hold the first chunk's type, after the signature and the chunk's length.
    std::memcpy(&badChunk[12], "IDAT", 4);
    std::string brokenChunks = good;  // chunk lengths overwritten: they run past the end
    // Byte 33 is where the header chunk ends. The last 12 bytes, the empty end chunk, stay intact,
    // so the refusal can't come from a missing end. The first length read becomes 0x55555555, far
    // more than the file holds.
    for (std::size_t i = 33; i < brokenChunks.size() - 12; ++i) brokenChunks[i] = char(0x55);
    // The image data chunk keeps its length but its compressed bytes are garbage.
    std::string corrupt = good;
    // Each byte goes through uint8_t first, because a plain char may be signed and would spread
    // its sign bit over the higher bytes.
    const std::size_t dataLength = (std::uint8_t(good[33]) << 24) | (std::uint8_t(good[34]) << 16) |
                                   (std::uint8_t(good[35]) << 8) | std::uint8_t(good[36]);
    ASSERT_EQ(good.substr(37, 4), "IDAT");
    // The data begins at 41, after four length bytes at 33 and four type bytes at 37. Keeping both
    // lets the chunk walk pass, so the failure has to come from decoding.
    for (std::size_t i = 0; i < dataLength; ++i) corrupt[41 + i] = char(0x55);
    // The explicit count of 12 is needed because the literal holds zero bytes and would otherwise
    // end at the first one.
    std::string emptyData = good.substr(0, 33) + std::string("\0\0\0\0IDAT\0\0\0\0", 12) + good.substr(33);

    struct Case {
        const char* name;
        std::string bytes;
        const char* reason;
    };
    const Case cases[] = {
        {"empty", "", "not a PNG"},
        {"jpeg",
         std::string("\xFF\xD8\xFF\xE0\x00\x10JFIF\x00\x01\x01\x00\x00\x01\x00\x01\x00\x00", 20) +
             std::string(20, 'x'),
         "not a PNG"},
        {"text", "<html>not an image</html>................", "not a PNG"},
        {"signature only", good.substr(0, 8), "not a PNG"},
        {"header only", good.substr(0, 33), "without image data"},
        {"truncated", good.substr(0, good.size() - 20), "past the end"},
        {"empty first data chunk", emptyData, "empty first image data chunk"},
        {"broken chunk lengths", brokenChunks, "past the end"},
        {"huge dimensions", huge, "outside"},
        {"zero width", zeroWide, "outside"},
        {"first chunk not IHDR", badChunk, "header chunk"},
        {"corrupt data", corrupt, "does not decode"},
    };
    for (const Case& c : cases) {
        Texture t;
        // A marker value that no case would produce, so any write to the output on a refusal shows
        // up.
        t.width = 77;
        std::string error;
        EXPECT_FALSE(decode(c.bytes, t, error)) << c.name;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.name << ": " << error;
        EXPECT_EQ(t.width, 77) << c.name << ": the output is left as it was";
    }

    Texture t;
    std::string error;
    PngLimits small;
    small.maxWidth = 3;
    EXPECT_FALSE(decode(good, t, error, small)) << "4 pixels wide with a cap of 3";
    // The width cap is lifted again, so that only the file size, one byte over, can cause the next
    // refusal.
    small = {};
    small.maxFileBytes = good.size() - 1;
    EXPECT_FALSE(decode(good, t, error, small));
    EXPECT_NE(error.find("over the cap"), std::string::npos) << error;
}

TEST(Png, FileReaderRefusesLinksFoldersAndOversizedFiles) {
    nmtest::TempDir dir("png");
    const std::string good = nmtest::makePng(5, 5);
    nmtest::writeFile(dir / "a.png", good);
    // The link leads to a valid PNG, so its refusal can only come from it being a link.
    ASSERT_EQ(::symlink((dir / "a.png").c_str(), (dir / "link.png").c_str()), 0);
    std::filesystem::create_directory(dir / "folder.png");

    Texture t;
    std::string error;
    ASSERT_TRUE(loadPngFile(dir / "a.png", {}, t, error)) << error;
    EXPECT_EQ(t.width, 5);
    EXPECT_EQ(t.sourcePath, (dir / "a.png").string());

    EXPECT_FALSE(loadPngFile(dir / "link.png", {}, t, error)) << "a link is never read through";
    EXPECT_FALSE(loadPngFile(dir / "folder.png", {}, t, error));
    EXPECT_FALSE(loadPngFile(dir / "missing.png", {}, t, error));
    PngLimits small;
    small.maxFileBytes = 16;
    EXPECT_FALSE(loadPngFile(dir / "a.png", small, t, error));
    EXPECT_NE(error.find("over the cap"), std::string::npos) << error;
}

// Random damage to a valid file, bounded in count: the reader either refuses or gives an image
// within the caps, and never crashes (the sanitizer build checks memory on the way).
TEST(Png, SurvivesBoundedFuzzing) {
    const std::string good = nmtest::makePng(16, 12);
    // A fixed seed repeats the same edits on each run of a build, so a failing round can be
    // reproduced.
    std::mt19937 rng(20261223);
    PngLimits limits;
    limits.maxWidth = 64;
    limits.maxHeight = 64;
    int decoded = 0;
    for (int round = 0; round < 3000; ++round) {
        std::string bytes = good;
        const int edits = 1 + int(rng() % 8);
        // Half the rounds spare the signature and header, so the damage reaches the decoder itself.
        const std::size_t from = round % 2 ? 33 : 0;
        for (int e = 0; e < edits && bytes.size() > from; ++e) {
            const std::size_t at = from + rng() % (bytes.size() - from);
            switch (rng() % 3) {
                case 0:
                    bytes[at] = char(rng());
                    break;
                case 1:
                    // A cut keeps byte at, so at least from + 1 bytes remain and the remainder
                    // taken for the next position never divides by zero.
                    bytes.resize(at + 1);
                    break;
                default:
                    // Inserting 1 to 16 copies of one byte shifts all that follows, so later chunk
                    // headers are no longer where the lengths say.
                    bytes.insert(at, 1 + rng() % 16, char(rng()));
                    break;
            }
        }
        Texture t;
        std::string error;
        if (decode(bytes, t, error, limits)) {
            ++decoded;
            ASSERT_LE(t.width, limits.maxWidth);
            ASSERT_LE(t.height, limits.maxHeight);
            ASSERT_EQ(t.rgba.size(), std::size_t(t.width) * std::size_t(t.height) * 4);
        } else {
            ASSERT_FALSE(error.empty());
        }
    }
    EXPECT_LT(decoded, 3000) << "damage must be noticed at least sometimes";
}

}  // namespace
