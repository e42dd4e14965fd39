// Tiny PNGs whose chunk lengths lie: each made the decoder ask for 2 GiB before the loader walked
// every chunk. They must be refused with a reason, and cheaply.

#include <sys/resource.h>  // wait4's rusage: the child's peak memory
#include <sys/wait.h>
#include <unistd.h>  // fork

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/net/Png.h"
#include "support/PngBomb.h"
#include "support/TempDir.h"

namespace {

// A second image-data chunk claims far more bytes than the file holds.
const std::vector<std::uint8_t> kLyingSecondChunk = {
    0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44, 0x52, 0x00,
    0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x0a, 0x08, 0x06, 0x00, 0x00, 0x00, 0x72, 0xb6, 0x0d, 0x24, 0x00,
    0x00, 0x00, 0x10, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9c, 0x63, 0xf8, 0xcf, 0xc0, 0x21, 0xff, 0xff, 0xff,
    0xff, 0xff, 0xff, 0x00, 0x0f, 0xff, 0x0d, 0x24, 0x00, 0xb6, 0x72, 0x00, 0x00, 0x10, 0x49, 0x44, 0x41,
    0x54, 0x78, 0x9c, 0x44, 0xf8, 0xcf, 0x21, 0xc0, 0xf0, 0x0a, 0x1f, 0x45, 0x14, 0x00, 0x07, 0xcc, 0xf9,
    0x66, 0xcb, 0xff, 0x39, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};

// The file ends inside a chunk header that names a huge length.
const std::vector<std::uint8_t> kCutOffChunk = {
    0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48,
    0x44, 0x52, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x0d, 0x08, 0x06, 0x00, 0x00,
    0x00, 0x72, 0xb6, 0x0d, 0x24, 0x00, 0x00, 0x00, 0x10, 0x49, 0x44, 0x41, 0x54, 0xa2,
    0x9c, 0x5b, 0x63, 0xf8, 0xcf, 0x49, 0x44, 0x41, 0x54, 0xc0, 0xf0, 0x1f, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x46, 0x66, 0xcb, 0xff, 0x49, 0x44, 0x41, 0x54, 0x82};

TEST(PngHostile, ChunkLengthsThatLieAreRefusedBeforeDecoding) {
    for (const auto* bytes : {&kLyingSecondChunk, &kCutOffChunk}) {
        engine::Texture tex;
        std::string error;
        EXPECT_FALSE(engine::decodePng(bytes->data(), bytes->size(), engine::PngLimits{}, tex, error));
        EXPECT_NE(error.find("chunk"), std::string::npos) << error;
        EXPECT_TRUE(tex.rgba.empty());
    }
}

// The image data may inflate to what the header's size needs and no further: one filter byte a
// row and the packed pixels, per interlace pass for interlaced images.
TEST(PngHostile, ImageDataInflatingPastTheDeclaredSizeIsRefused) {
    struct Case {
        const char* what;
        std::uint32_t w, h;
        std::uint8_t colourType, bitDepth;
        bool interlaced;
        std::size_t needed;  // bytes of image data this header needs
    };
    const Case cases[] = {
        {"RGBA 2x2", 2, 2, 6, 8, false, 2 * (1 + 8)},
        {"grey 16-bit 3x1", 3, 1, 0, 16, false, 1 + 6},
        {"grey 3x3 interlaced", 3, 3, 0, 8, true, 2 + 2 + 3 + 4 + 4},  // passes 1, 4, 5, 6, 7
        // Passes of 2x2, 1x2, 3x1, 2x3, 5x2, 4x5 and 9x4 pixels.
        {"RGB 9x9 interlaced", 9, 9, 2, 8, true, 2 * 7 + 2 * 4 + 10 + 3 * 7 + 2 * 16 + 5 * 13 + 4 * 28},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        engine::Texture tex;
        std::string error;
        const std::string exact =
            nmtest::pngFromRaw(c.w, c.h, c.colourType, c.bitDepth, c.interlaced, std::string(c.needed, '\0'));
        EXPECT_TRUE(engine::decodePng(reinterpret_cast<const std::uint8_t*>(exact.data()), exact.size(), {},
                                      tex, error))
            << error;
        EXPECT_EQ(tex.width, int(c.w));
        const std::string over = nmtest::pngFromRaw(c.w, c.h, c.colourType, c.bitDepth, c.interlaced,
                                                    std::string(c.needed + 1, '\0'));
        engine::Texture untouched;
        EXPECT_FALSE(engine::decodePng(reinterpret_cast<const std::uint8_t*>(over.data()), over.size(), {},
                                       untouched, error));
        EXPECT_NE(error.find("inflates past"), std::string::npos) << error;
        EXPECT_TRUE(untouched.rgba.empty());
    }
}

// A cached file of 1 MiB that declares 1x1 pixels and inflates to 1 GiB: refused, and the process
// that loads it stays far below what the decoder alone would have taken. Loaded in a child so that
// its peak memory is its own.
TEST(PngHostile, InflateBombInTheCacheIsRefusedWithinBoundedMemory) {
    const std::string bomb = nmtest::inflateBombPng(1024);
    ASSERT_FALSE(bomb.empty()) << "zlib's output for a run of zeros did not settle";
    ASSERT_LT(bomb.size(), engine::PngLimits{}.maxFileBytes);  // within the file cap: the size alone passes
    nmtest::TempDir dir("png-bomb");
    const auto file = dir / "promo.png";
    std::ofstream(file, std::ios::binary) << bomb;

    long parentKb = 0;
    {
        std::ifstream status("/proc/self/status");
        for (std::string line; std::getline(status, line);)
            if (line.rfind("VmRSS:", 0) == 0) parentKb = std::stol(line.substr(6));
    }
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        engine::Texture tex;
        std::string error;
        const bool loaded = engine::loadPngFile(file, {}, tex, error);
        _exit(!loaded && error.find("inflates past") != std::string::npos ? 0 : 1);
    }
    int status = 0;
    rusage usage{};
    ASSERT_EQ(wait4(child, &status, 0, &usage), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the bomb was not refused for its inflated size";
    EXPECT_LT(usage.ru_maxrss - parentKb, 200 * 1024) << "peak " << usage.ru_maxrss << " KiB";
}

}  // namespace
