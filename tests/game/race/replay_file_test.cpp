// The replay file: what goes in comes out exactly, it stays small, and what is not a replay we
// wrote (another format, damaged, truncated, edited, another game) is refused with its reason.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/race/ReplayFile.h"

namespace {

using game::ReplayData;
using game::ReplayEvent;
using game::ReplayFrame;

// A race of `frames` frames at a wavering window frame rate (whole microseconds, as the window
// rounds them), with steering that moves in bursts, pedals that change now and then, and a few
// decisions.
ReplayData windowRace(std::size_t frames) {
    // The generator has a fixed seed and its raw output is set by the standard, so the same frame
    // count gives the same race on each run. With 0 frames only the header values are filled in.
    ReplayData d;
    d.gameVersion = "1.2.3";
    d.roster = game::replayRoster();
    d.level = 6;  // FOREST
    d.car = 3;
    d.random = {1, 2, 3, 4};
    d.firstFrameRandom = {5, 6, 7, 8};
    d.realTime = 12.345678;
    d.time = 3.5;
    d.fixedOwed = 0.0123;
    d.frameCount = 777;
    d.results = {1234, 5.678901234, 17, true};
    std::mt19937 rng(7);
    double real = d.realTime;
    float steer = 0;
    for (std::size_t i = 0; i < frames; ++i) {
        ReplayFrame f;
        // Between 15000 and 18999 microseconds, as seconds: 0.015 to 0.018999.
        f.frameTime = static_cast<double>(15000 + rng() % 4000) / 1e6;
        // The clock moves on by the frame time plus 0 to 49 microseconds, then is rounded back to
        // whole microseconds. Because of that jitter it can't be rebuilt by adding up the frame
        // times, so the file has to carry it.
        real = static_cast<double>(std::llround((real + f.frameTime + (rng() % 50) * 1e-6) * 1e6)) / 1e6;
        f.realTime = real;
        // Steering moves during the first 40 of every 200 frames and then holds its value. A step
        // lies between -0.125 and 0.1225, and the clamp keeps the sum within full lock.
        if (i % 200 < 40)
            steer = std::clamp(steer + (static_cast<float>(rng() % 100) - 50.0f) / 400.0f, -1.0f, 1.0f);
        f.horizontal = steer;
        // The pedals change in blocks of 300 frames: gas for three blocks, brake for the fourth.
        // Frames 900 to 1199 are the first braked ones.
        f.gas = (i / 300) % 4 != 3;
        f.brake = (i / 300) % 4 == 3;
        // Taken before this frame's events are added, so it is the index of the first of them. A
        // frame without events gets it too, and sameFrames compares it.
        f.firstEvent = static_cast<std::uint32_t>(d.events.size());
        // Frames 5, 1002, 1999 and so on carry two events each, so even a race of 600 frames has
        // one such frame.
        if (i % 997 == 5) {
            d.events.push_back({ReplayEvent::FLASH, true, false});
            d.events.push_back({ReplayEvent::PAUSE_PRESSED, false, true});
            f.eventCount = 2;
        }
        d.frames.push_back(f);
    }
    return d;
}

// Times and steering are compared by their bytes, not with ==, so a value that is off in its last
// bit, or 0.0 that came back as -0.0, counts as different.
bool sameFrames(const ReplayData& a, const ReplayData& b) {
    if (a.frames.size() != b.frames.size() || a.events.size() != b.events.size()) return false;
    for (std::size_t i = 0; i < a.frames.size(); ++i) {
        const ReplayFrame &x = a.frames[i], &y = b.frames[i];
        if (std::memcmp(&x.frameTime, &y.frameTime, sizeof x.frameTime) != 0 ||
            std::memcmp(&x.realTime, &y.realTime, sizeof x.realTime) != 0 || x.gas != y.gas ||
            x.brake != y.brake || std::memcmp(&x.horizontal, &y.horizontal, sizeof x.horizontal) != 0 ||
            x.eventCount != y.eventCount || x.firstEvent != y.firstEvent)
            return false;
    }
    for (std::size_t i = 0; i < a.events.size(); ++i)
        if (a.events[i].kind != b.events[i].kind || a.events[i].arg != b.events[i].arg ||
            a.events[i].beforeFrame != b.events[i].beforeFrame)
            return false;
    return true;
}

// Decoding must fail here. If it succeeds, the calling test is marked as failed but goes on with
// whatever text the decoder left.
std::string reasonFor(const std::vector<std::uint8_t>& bytes) {
    ReplayData d;
    std::string reason;
    EXPECT_FALSE(game::decodeReplay(bytes.data(), bytes.size(), d, reason));
    return reason;
}

// The checksum made right again after an edit, as a careful hand would.
void resign(std::vector<std::uint8_t>& bytes) {
    // The last four bytes hold the CRC-32 of everything before them, lowest byte first. The data
    // must be at least four bytes long, or the length wraps around.
    const std::uint32_t c = game::crc32(bytes.data(), bytes.size() - 4);
    for (int i = 0; i < 4; ++i)
        bytes[bytes.size() - 4 + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(c >> (8 * i));
}

}  // namespace

TEST(ReplayFile, FiveWindowMinutesComeBackExactlyInUnder200kB) {
    // 18000 frames, five minutes at 60 frames a second. The limit of 102400 bytes leaves about 5.7
    // bytes for a frame, less than one of its two doubles takes.
    const ReplayData in = windowRace(5 * 60 * 60);
    const std::vector<std::uint8_t> bytes = game::encodeReplay(in);
    EXPECT_LT(bytes.size(), 100u * 1024) << "a 5-minute race in a window";
    ReplayData out;
    std::string reason;
    ASSERT_TRUE(game::decodeReplay(bytes.data(), bytes.size(), out, reason)) << reason;
    EXPECT_TRUE(sameFrames(in, out));
    EXPECT_EQ(out.gameVersion, in.gameVersion);
    EXPECT_EQ(out.level, 6);
    EXPECT_EQ(out.car, 3);
    EXPECT_EQ(out.random, in.random);
    EXPECT_EQ(out.firstFrameRandom, in.firstFrameRandom);
    EXPECT_EQ(out.realTime, in.realTime);
    EXPECT_EQ(out.fixedOwed, in.fixedOwed);
    EXPECT_EQ(out.frameCount, 777);
    EXPECT_EQ(out.results.score, 1234);
    EXPECT_EQ(out.results.distanceKm, 5.678901234);
    EXPECT_EQ(out.results.nearMisses, 17);
    EXPECT_TRUE(game::replayMismatch(out, "1.2.3").empty());
}

TEST(ReplayFile, HeadlessFramesOfExactlyASixtiethRunTogether) {
    // Only the header values are wanted from the helper; the frames are made below.
    ReplayData d = windowRace(0);
    double real = d.realTime;
    for (int i = 0; i < 5 * 60 * 60; ++i) {
        ReplayFrame f;
        f.frameTime = 1.0 / 60.0;  // not whole microseconds: kept exactly all the same
        // The clock is the plain running sum of the frame times, so its rounding errors have to
        // come back bit for bit as well.
        real += f.frameTime;
        f.realTime = real;
        f.gas = i > 100;
        f.firstEvent = static_cast<std::uint32_t>(d.events.size());
        d.frames.push_back(f);
    }
    const std::vector<std::uint8_t> bytes = game::encodeReplay(d);
    // 18000 frames in under 512 bytes is possible only if equal frames are stored as a run. The
    // gas pedal changes just once, at frame 101.
    EXPECT_LT(bytes.size(), 512u);
    ReplayData out;
    std::string reason;
    ASSERT_TRUE(game::decodeReplay(bytes.data(), bytes.size(), out, reason)) << reason;
    EXPECT_TRUE(sameFrames(d, out));
}

TEST(ReplayFile, EveryBitChangedIsRefused) {
    // Kept short because the whole file is decoded again for each of its bytes.
    const std::vector<std::uint8_t> good = game::encodeReplay(windowRace(600));
    // Every byte of a short replay, one bit each time (a bit of the magic or the version byte
    // gives their own reasons; everything else fails the checksum).
    for (std::size_t i = 0; i < good.size(); ++i) {
        std::vector<std::uint8_t> bad = good;
        bad[i] ^= static_cast<std::uint8_t>(1u << (i % 8));
        EXPECT_FALSE(reasonFor(bad).empty()) << "byte " << i;
    }
}

TEST(ReplayFile, RefusalsSayWhy) {
    const ReplayData race = windowRace(600);
    const std::vector<std::uint8_t> good = game::encodeReplay(race);
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
        const char* reason;
    };
    std::vector<Case> cases;
    cases.push_back({"empty", {}, "not a replay"});
    cases.push_back({"another kind of file", {'P', 'K', 3, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0}, "not a replay"});
    // The cut keeps the start of the file, so it is still recognised as a replay and fails at the
    // checksum.
    cases.push_back(
        {"truncated", {good.begin(), good.begin() + static_cast<long>(good.size() / 2)}, "checksum"});
    cases.push_back({"cut before its checksum", {good.begin(), good.end() - 4}, "checksum"});
    std::vector<std::uint8_t> v2 = good;
    // Byte 8 holds the format version. With the checksum made right again, the version is the only
    // thing left to object to.
    v2[8] = 2;
    resign(v2);
    cases.push_back({"another format version", v2, "format version 2"});
    std::vector<std::uint8_t> edited = good;
    edited[edited.size() - 10] ^= 0x40;  // a frame of the stream, checksum left as it was
    cases.push_back({"hand-edited", edited, "checksum"});
    std::vector<std::uint8_t> longer = good;
    longer.push_back(0);
    cases.push_back({"a byte more", longer, "checksum"});
    // This case and the next two pass through the encoder, so their checksums are right and the
    // refusal has to come from the decoder's own look at the values. The events go as well, since
    // they belong to frames.
    ReplayData noFrames = race;
    noFrames.frames.clear();
    noFrames.events.clear();
    cases.push_back({"no frames", game::encodeReplay(noFrames), "count"});
    ReplayData badCar = race;
    badCar.car = 9;
    cases.push_back({"a car that does not exist", game::encodeReplay(badCar), "out of range"});
    ReplayData badSteer = race;
    badSteer.frames[10].horizontal = 7.5f;
    cases.push_back({"steering past full lock", game::encodeReplay(badSteer), "out of range"});
    for (const Case& c : cases) {
        const std::string reason = reasonFor(c.bytes);
        // Only a part of the reason is looked for, so its wording may change around that part.
        EXPECT_NE(reason.find(c.reason), std::string::npos) << c.what << ": " << reason;
    }
}

TEST(ReplayFile, AnotherGameOrCarListIsNamed) {
    ReplayData d = windowRace(10);
    EXPECT_NE(game::replayMismatch(d, "1.2.4").find("version 1.2.3"), std::string::npos);
    // The version matches this time, so the difference in the list is what has to be reported.
    d.roster = "cars:8;levels:JAPAN=lvl_son5,";
    EXPECT_NE(game::replayMismatch(d, "1.2.3").find("car and level list"), std::string::npos);
}
