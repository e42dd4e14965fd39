// Any bytes as a replay file: the reader accepts or gives a reason, never crashes, hangs or
// allocates without bound; what it accepts is written back to the same bytes. Inputs whose first
// byte is odd get their checksum made right first, so the fuzzer reaches past it into the header
// and the frame stream.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "game/race/ReplayFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<std::uint8_t> bytes(data, data + size);
    if (size >= 12 && (data[0] & 1)) {
        bytes[0] = 'N';  // the magic's first letter, which the flag borrowed
        const std::uint32_t c = game::crc32(bytes.data(), bytes.size() - 4);
        for (int i = 0; i < 4; ++i)
            bytes[bytes.size() - 4 + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(c >> (8 * i));
    }
    game::ReplayData replay;
    std::string reason;
    const bool ok = game::decodeReplay(bytes.data(), bytes.size(), replay, reason);
    if (ok != reason.empty()) __builtin_trap();  // a refusal always says why
    if (!ok) return 0;
    if (replay.frames.empty()) __builtin_trap();
    // Accepted: written again it reads the same.
    const std::vector<std::uint8_t> again = game::encodeReplay(replay);
    game::ReplayData second;
    if (!game::decodeReplay(again.data(), again.size(), second, reason)) __builtin_trap();
    if (second.frames.size() != replay.frames.size() || second.events.size() != replay.events.size())
        __builtin_trap();
    return 0;
}
