/*
 * Turns a race recording into bytes and back. ReplayStreamWriter codes each frame against the one
 * before it, holding back unchanged frames as a pending run; encodeReplay then puts a header
 * before that stream and a checksum after it. decodeReplay walks the same layout with a
 * bounds-checked reader and rebuilds each frame from its predecessor, so both sides must agree on
 * starting state, field order and rounding. A race coded as it runs calls begin, addFrame per
 * frame, flush, then encodeReplay with a header whose realTime is the value given to begin.
 */
#include "game/race/ReplayFile.h"

#include <bit>
#include <cmath>
#include <cstring>

#include "game/race/Enums.h"
#include "game/race/GameStateManager.h"
#include "game/race/Globals.h"

namespace game {

namespace {

constexpr char MAGIC[8] = {'N', 'M', 'R', 'E', 'P', 'L', 'A', 'Y'};
constexpr std::size_t MAX_TEXT = 256;

// Flags byte of a frame.
constexpr std::uint8_t GAS = 1, BRAKE = 2, STEER = 4, EVENTS = 8;
// Bits 4 and 5 of the flags byte hold the frame time's TimeCode, bits 6 and 7 the clock's. Gas
// with changed steering, a MICROS frame time and a SAME clock gives 1 + 4 + 16 = 21.
constexpr int DT_SHIFT = 4, REAL_SHIFT = 6;
// Stored in the file, two bits each, so there is no room for a fifth code. After SAME nothing
// follows, after MICROS a zigzag varint, after RAW the double's eight bytes. RUN is legal in the
// frame time's bits alone and makes the byte the head of a run.
enum TimeCode : std::uint8_t { SAME = 0, MICROS = 1, RAW = 2, RUN = 3 };

// Compares representations, because a replay must give back the exact value: 0.0 and -0.0 differ,
// and a NaN matches another with the same bits.
bool sameBits(double a, double b) {
    return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}
bool sameBits(float a, float b) {
    return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b);
}

// Whole microseconds of a time, and whether the time is exactly that many. Times coded so stay
// under MICROS_RANGE seconds (a game's clock reads far less), so sums of such counts cannot
// overflow; others are kept as they are.
constexpr double MICROS_RANGE = 1e9;  // seconds

// Whole microseconds from a base and a coded difference; false when the difference is absurd.
bool addMicros(long long base, std::uint64_t coded, double& out) {
    // Undoes zigzag: the low bit is the sign. For 5, 5 >> 1 is 2 and 2 ^ -1 is -3.
    const long long delta = static_cast<long long>(coded >> 1) ^ -static_cast<long long>(coded & 1);
    long long sum = 0;
    // The limit is MICROS_RANGE in microseconds, 1e9 * 1e6 = 1e15. The overflow check comes first
    // because the difference is read from the file and can fill 64 bits.
    if (__builtin_add_overflow(base, delta, &sum) || sum > 1'000'000'000'000'000LL ||
        sum < -1'000'000'000'000'000LL)
        return false;
    out = static_cast<double>(sum) / 1e6;
    return true;
}

// Values that are not finite or are too large give 0, since llround has no usable result for a
// number that does not fit.
long long micros(double t) {
    return std::isfinite(t) && std::fabs(t) < MICROS_RANGE ? std::llround(t * 1e6) : 0;
}
// True when coding by microseconds loses nothing: the count divided by 1e6, as addMicros does it,
// must give the same bits. 0.016667 passes; 1.0 / 60 also rounds to 16667 but fails, and so does
// -0.0.
bool isWholeMicros(double t) {
    return std::isfinite(t) && std::fabs(t) < MICROS_RANGE &&
           sameBits(static_cast<double>(micros(t)) / 1e6, t);
}

// Makes small differences of either sign small unsigned numbers, hence short varints: 0, -1, 1, -2
// become 0, 1, 2, 3.
std::uint64_t zigzag(long long v) {
    return (static_cast<std::uint64_t>(v) << 1) ^ static_cast<std::uint64_t>(v >> 63);
}

// Appends to a vector it does not own, which must outlive it. Numbers go out low byte first by
// shifting, whatever the machine's byte order.
class Out {
  public:
    explicit Out(std::vector<std::uint8_t>& b) : b_(b) {}
    void u8(std::uint8_t v) { b_.push_back(v); }
    void u32(std::uint32_t v) {
        for (int i = 0; i < 4; ++i) b_.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    }
    void u64(std::uint64_t v) {
        for (int i = 0; i < 8; ++i) b_.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    }
    void f64(double v) { u64(std::bit_cast<std::uint64_t>(v)); }
    void f32(float v) { u32(std::bit_cast<std::uint32_t>(v)); }
    // Seven bits a byte, lowest first, the top bit set while more follow: 300 becomes 0xAC, 0x02.
    // A full 64-bit value takes ten bytes.
    void varint(std::uint64_t v) {
        while (v >= 0x80) {
            b_.push_back(static_cast<std::uint8_t>(v | 0x80));
            v >>= 7;
        }
        b_.push_back(static_cast<std::uint8_t>(v));
    }
    void text(std::string_view s) {
        varint(s.size());
        b_.insert(b_.end(), s.begin(), s.end());
    }
    void bytes(const std::vector<std::uint8_t>& v) { b_.insert(b_.end(), v.begin(), v.end()); }

  private:
    std::vector<std::uint8_t>& b_;
};

// Reads a range it does not own. Failure sticks: after a read past the end ok() stays false and
// number reads give 0, so callers can read a group of fields and check once. Until that check, a 0
// may be a failed read.
class In {
  public:
    In(const std::uint8_t* p, std::size_t n) : p_(p), end_(p + n) {}
    bool ok() const { return ok_; }
    std::size_t left() const { return static_cast<std::size_t>(end_ - p_); }
    const std::uint8_t* at() const { return p_; }
    std::uint8_t u8() { return need(1) ? *p_++ : 0; }
    std::uint32_t u32() {
        std::uint32_t v = 0;
        if (!need(4)) return 0;
        for (int i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(*p_++) << (8 * i);
        return v;
    }
    std::uint64_t u64() {
        std::uint64_t v = 0;
        if (!need(8)) return 0;
        for (int i = 0; i < 8; ++i) v |= static_cast<std::uint64_t>(*p_++) << (8 * i);
        return v;
    }
    double f64() { return std::bit_cast<double>(u64()); }
    float f32() { return std::bit_cast<float>(u32()); }
    std::uint64_t varint() {
        std::uint64_t v = 0;
        for (int shift = 0; shift < 64; shift += 7) {
            if (!need(1)) return 0;
            const std::uint8_t b = *p_++;
            v |= static_cast<std::uint64_t>(b & 0x7F) << shift;
            if (!(b & 0x80)) return v;
        }
        ok_ = false;  // longer than 64 bits
        return 0;
    }
    std::string text() {
        const std::uint64_t n = varint();
        // The length is compared as 64 bits before it is narrowed or used to allocate, so a
        // damaged one cannot ask for a huge string.
        if (n > MAX_TEXT || !need(static_cast<std::size_t>(n))) {
            ok_ = false;
            return {};
        }
        std::string s(reinterpret_cast<const char*>(p_), static_cast<std::size_t>(n));
        p_ += n;
        return s;
    }
    void skip(std::size_t n) {
        if (need(n)) p_ += n;
    }

  private:
    bool need(std::size_t n) {
        if (!ok_ || left() < n) {
            ok_ = false;
            return false;
        }
        return true;
    }
    const std::uint8_t* p_;
    const std::uint8_t* end_;
    bool ok_ = true;
};

std::uint8_t pedals(const ReplayFrame& f) {
    return static_cast<std::uint8_t>((f.gas ? GAS : 0) | (f.brake ? BRAKE : 0));
}

// Order and widths must match decodeReplay field by field. The counts are passed in because the
// frames may exist only as a coded stream, with d.frames empty.
void writeHeader(Out& o, const ReplayData& d, std::uint32_t frames, std::uint32_t events) {
    for (char c : MAGIC) o.u8(static_cast<std::uint8_t>(c));
    o.u32(ReplayData::FORMAT_VERSION);
    o.text(d.gameVersion);
    o.text(d.roster);
    o.u8(static_cast<std::uint8_t>(d.level));
    o.u8(static_cast<std::uint8_t>(d.car));
    o.u8(static_cast<std::uint8_t>(d.controllerMode));
    o.u8(static_cast<std::uint8_t>(d.accelerationMode));
    // decodeReplay refuses a byte with bits outside these four, so a new switch needs its mask
    // widened too.
    o.u8(static_cast<std::uint8_t>((d.hud ? 1 : 0) | (d.noTraffic ? 2 : 0) | (d.autopilot ? 4 : 0) |
                                   (d.trafficWarmedUp ? 8 : 0)));
    o.text(d.dailyDate);
    o.u32(static_cast<std::uint32_t>(d.timesCrashed));
    o.u32(static_cast<std::uint32_t>(d.timesBrakePressed));
    o.u64(d.seed);
    for (std::uint64_t r : d.random) o.u64(r);
    for (std::uint64_t r : d.firstFrameRandom) o.u64(r);
    for (double v : {d.delta, d.unscaledDelta, d.fixedDelta, d.time, d.unscaledTime, d.realTime, d.fixedTime,
                     d.timeScale, d.fixedOwed})
        o.f64(v);
    o.u64(static_cast<std::uint64_t>(d.frameCount));
    for (double v : {d.buildTime, d.buildUnscaledTime, d.buildRealTime, d.buildFixedTime}) o.f64(v);
    o.u64(static_cast<std::uint64_t>(d.buildFrameCount));
    o.u32(static_cast<std::uint32_t>(d.results.score));
    o.f64(d.results.distanceKm);
    o.u32(static_cast<std::uint32_t>(d.results.nearMisses));
    o.u8(d.results.ended ? 1 : 0);
    o.u32(frames);
    o.u32(events);
}

// The stream's frame count includes a run still pending, so the stream must be flushed first.
// Otherwise its bytes hold fewer frames than the header says and decodeReplay refuses the file.
std::vector<std::uint8_t> finish(const ReplayData& header, const ReplayStreamWriter& stream) {
    std::vector<std::uint8_t> out;
    out.reserve(stream.bytes().size() + 256);
    Out o(out);
    writeHeader(o, header, stream.frames(), stream.events());
    o.u32(static_cast<std::uint32_t>(stream.bytes().size()));
    o.bytes(stream.bytes());
    // The argument is computed before its own four bytes are appended, so the checksum covers just
    // what precedes it.
    o.u32(crc32(out.data(), out.size()));
    return out;
}

}  // namespace

// Gives "cars:N;levels:name=scene,name=scene," with a comma after the last too. replayMismatch
// compares it character by character, so a changed count, name, scene or order makes a recording
// mismatch.
std::string replayRoster() {
    std::string s = "cars:" + std::to_string(Globals::CAR_COUNT) + ";levels:";
    for (Level l : {Level::JAPAN, Level::SUBURB, Level::DESERT, Level::FOREST}) {
        s += toString(l);
        s += '=';
        s += GameStateManager::sceneNameFor(l);
        s += ',';
    }
    return s;
}

// Table-driven CRC-32 with the reflected polynomial, as in zlib: the ASCII digits 123456789 give
// 0xCBF43926, empty input gives 0.
std::uint32_t crc32(const std::uint8_t* bytes, std::size_t size) {
    static const auto table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t i = 0; i < 256; ++i) {
            std::uint32_t c = i;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    std::uint32_t c = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < size; ++i) c = table[(c ^ bytes[i]) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

// ---------------------------------------------------------------- the frame stream

void ReplayStreamWriter::begin(double startRealTime) {
    bytes_.clear();
    frames_ = events_ = 0;
    run_ = 0;
    prev_ = ReplayFrame{};
    // The other fields of prev_ are zero, so a first frame with a nonzero frame time is written in
    // full.
    prev_.realTime = startRealTime;
    havePrev_ = true;
}

// Writes the pending run as a flags byte and a length: gas held over 300 unchanged frames is 0x31,
// 0xAC, 0x02. With no run pending it adds nothing.
void ReplayStreamWriter::flush() {
    if (run_ == 0) return;
    Out o(bytes_);
    o.u8(static_cast<std::uint8_t>(runPedals_ | (RUN << DT_SHIFT)));
    o.varint(run_);
    run_ = 0;
}

void ReplayStreamWriter::addFrame(const ReplayFrame& f, const ReplayEvent* events, std::size_t count) {
    if (!havePrev_) begin(0);
    // Plain means the reader can work the frame out from the previous one and the pedals. The
    // clock test does the reader's own addition, so the rounding agrees.
    const bool plain = count == 0 && sameBits(f.frameTime, prev_.frameTime) &&
                       sameBits(f.realTime, prev_.realTime + f.frameTime) &&
                       sameBits(f.horizontal, prev_.horizontal);
    ++frames_;
    if (plain && (run_ == 0 || runPedals_ == pedals(f))) {
        runPedals_ = pedals(f);
        ++run_;
        prev_.realTime = f.realTime;
        prev_.gas = f.gas;
        prev_.brake = f.brake;
        return;
    }
    // The pending run is earlier in time, so its bytes must precede this frame's.
    flush();
    // Plain, but with other pedals than the run just written: a new run of one starts and nothing
    // is written for it yet.
    if (plain) {
        runPedals_ = pedals(f);
        run_ = 1;
        prev_.realTime = f.realTime;
        prev_.gas = f.gas;
        prev_.brake = f.brake;
        return;
    }
    Out o(bytes_);
    std::uint8_t flags = pedals(f);
    if (!sameBits(f.horizontal, prev_.horizontal)) flags |= STEER;
    if (count > 0) flags |= EVENTS;
    // MICROS needs both values whole, since the reader adds the difference to the rounded previous
    // one. From 0.016667 to 0.0167 is 33, zigzag 66, one byte.
    const TimeCode dtCode =
        sameBits(f.frameTime, prev_.frameTime)
            ? SAME
            : (isWholeMicros(f.frameTime) && isWholeMicros(prev_.frameTime) ? MICROS : RAW);
    // The frame time need not be whole here: the reader rounds the same double the same way, so
    // that term cancels. A clock moving 0.016705 over a frame time of 0.0167 stores 5, zigzag 10.
    const TimeCode realCode =
        sameBits(f.realTime, prev_.realTime + f.frameTime)
            ? SAME
            : (isWholeMicros(f.realTime) && isWholeMicros(prev_.realTime) ? MICROS : RAW);
    flags = static_cast<std::uint8_t>(flags | (dtCode << DT_SHIFT) | (realCode << REAL_SHIFT));
    o.u8(flags);
    if (dtCode == MICROS) o.varint(zigzag(micros(f.frameTime) - micros(prev_.frameTime)));
    if (dtCode == RAW) o.f64(f.frameTime);
    // The clock moves about as far as the frame time: only the difference is kept.
    if (realCode == MICROS)
        o.varint(zigzag(micros(f.realTime) - micros(prev_.realTime) - micros(f.frameTime)));
    if (realCode == RAW) o.f64(f.realTime);
    if (flags & STEER) o.f32(f.horizontal);
    if (count > 0) {
        o.varint(count);
        for (std::size_t i = 0; i < count; ++i) {
            o.u8(events[i].kind);
            o.u8(static_cast<std::uint8_t>((events[i].arg ? 1 : 0) | (events[i].beforeFrame ? 2 : 0)));
        }
        events_ += static_cast<std::uint32_t>(count);
    }
    prev_ = f;
}

std::vector<std::uint8_t> encodeReplay(const ReplayData& header, const ReplayStreamWriter& stream) {
    return finish(header, stream);
}

std::vector<std::uint8_t> encodeReplay(const ReplayData& data) {
    ReplayStreamWriter w;
    w.begin(data.realTime);
    for (const ReplayFrame& f : data.frames) {
        // A frame whose firstEvent lies past the list is coded without decisions.
        const ReplayEvent* ev =
            f.eventCount && f.firstEvent < data.events.size() ? &data.events[f.firstEvent] : nullptr;
        w.addFrame(f, ev, ev ? f.eventCount : 0);
    }
    w.flush();
    return finish(data, w);
}

// ---------------------------------------------------------------- reading

bool decodeReplay(const std::uint8_t* bytes, std::size_t size, ReplayData& out, std::string& reason) {
    // Fields are filled in as they are read, so after a false return out may hold part of a
    // replay.
    out = ReplayData{};
    if (size > ReplayData::MAX_FILE_BYTES) {
        reason = "larger than any replay (" + std::to_string(size) + " bytes)";
        return false;
    }
    if (size < sizeof(MAGIC) + 4 || std::memcmp(bytes, MAGIC, sizeof(MAGIC)) != 0) {
        reason = "not a replay file";
        return false;
    }
    In in(bytes + sizeof(MAGIC), size - sizeof(MAGIC));
    const std::uint32_t version = in.u32();
    // Judged before the checksum, so a file of another format is reported as that and not as
    // damaged.
    if (version != ReplayData::FORMAT_VERSION) {
        reason = "replay format version " + std::to_string(version) + ", this game reads version " +
                 std::to_string(ReplayData::FORMAT_VERSION);
        return false;
    }
    // Magic, version and checksum take 16 bytes; with fewer, the length given to h below would
    // wrap round.
    if (size < sizeof(MAGIC) + 8) {
        reason = "truncated";
        return false;
    }
    const std::size_t body = size - 4;
    std::uint32_t stored = 0;
    for (int i = 0; i < 4; ++i)
        stored |= static_cast<std::uint32_t>(bytes[body + static_cast<std::size_t>(i)]) << (8 * i);
    if (crc32(bytes, body) != stored) {
        reason = "checksum mismatch: the file is truncated, damaged or edited";
        return false;
    }
    // Stops before the checksum, so once the header is read left() is exactly the stream's length.
    In h(bytes + sizeof(MAGIC) + 4, body - sizeof(MAGIC) - 4);
    ReplayData& d = out;
    d.gameVersion = h.text();
    d.roster = h.text();
    d.level = h.u8();
    d.car = h.u8();
    d.controllerMode = h.u8();
    d.accelerationMode = h.u8();
    const std::uint8_t flags = h.u8();
    d.hud = flags & 1;
    d.noTraffic = flags & 2;
    d.autopilot = flags & 4;
    d.trafficWarmedUp = flags & 8;
    d.dailyDate = h.text();
    d.timesCrashed = static_cast<int>(h.u32());
    d.timesBrakePressed = static_cast<int>(h.u32());
    d.seed = h.u64();
    for (std::uint64_t& r : d.random) r = h.u64();
    for (std::uint64_t& r : d.firstFrameRandom) r = h.u64();
    for (double* v : {&d.delta, &d.unscaledDelta, &d.fixedDelta, &d.time, &d.unscaledTime, &d.realTime,
                      &d.fixedTime, &d.timeScale, &d.fixedOwed})
        *v = h.f64();
    d.frameCount = static_cast<long long>(h.u64());
    for (double* v : {&d.buildTime, &d.buildUnscaledTime, &d.buildRealTime, &d.buildFixedTime}) *v = h.f64();
    d.buildFrameCount = static_cast<long long>(h.u64());
    d.results.score = static_cast<int>(h.u32());
    d.results.distanceKm = h.f64();
    d.results.nearMisses = static_cast<int>(h.u32());
    d.results.ended = h.u8() != 0;
    const std::uint32_t frames = h.u32();
    const std::uint32_t events = h.u32();
    const std::uint32_t streamBytes = h.u32();
    if (!h.ok() || streamBytes != h.left()) {
        reason = "damaged header";
        return false;
    }
    if (d.level < 0 || d.level > 6 || raceLevelSlot(static_cast<Level>(d.level)) < 0 || d.car < 0 ||
        d.car >= Globals::CAR_COUNT || d.controllerMode > 2 || d.accelerationMode > 1 ||
        (flags & ~0x0F) != 0) {
        reason = "a car, level or control mode out of range";
        return false;
    }
    // A decision takes two bytes, so the stream cannot hold more than half its length in them.
    // This also bounds the reserve for events.
    if (frames > ReplayData::MAX_FRAMES || events > streamBytes / 2 || frames == 0) {
        reason = "frame or decision count out of range";
        return false;
    }
    for (double v :
         {d.delta, d.unscaledDelta, d.fixedDelta, d.time, d.unscaledTime, d.realTime, d.fixedTime,
          d.timeScale, d.fixedOwed, d.buildTime, d.buildUnscaledTime, d.buildRealTime, d.buildFixedTime})
        if (!std::isfinite(v)) {
            reason = "a clock value that is not a number";
            return false;
        }
    if (d.frameCount < 0 || d.buildFrameCount < 0 || d.timesCrashed < 0 || d.timesBrakePressed < 0) {
        reason = "a negative frame count";
        return false;
    }

    // The stream: every frame time finite and positive, every decision known.
    d.frames.reserve(std::min<std::size_t>(frames, streamBytes * 128u));
    d.events.reserve(events);
    // The same start as ReplayStreamWriter::begin: frame time and steering 0, the clock from the
    // header. Any other would shift the coded differences.
    ReplayFrame prev;
    prev.realTime = d.realTime;
    while (h.left() > 0 && h.ok()) {
        const std::uint8_t f = h.u8();
        const auto dtCode = static_cast<TimeCode>((f >> DT_SHIFT) & 3);
        const auto realCode = static_cast<TimeCode>((f >> REAL_SHIFT) & 3);
        if (dtCode == RUN) {
            const std::uint64_t n = h.varint();
            // A run's byte may carry just the pedals besides its code. The subtraction cannot
            // wrap, because d.frames never grows past frames.
            if ((f & ~(GAS | BRAKE | (3 << DT_SHIFT))) != 0 || n == 0 || n > frames - d.frames.size()) {
                reason = "damaged frame stream";
                return false;
            }
            // The clock is added up frame by frame as the writer compared it; n * frameTime would
            // round differently and lose the exact readings.
            for (std::uint64_t i = 0; i < n; ++i) {
                ReplayFrame fr = prev;
                fr.gas = f & GAS;
                fr.brake = f & BRAKE;
                fr.realTime = prev.realTime + prev.frameTime;
                fr.eventCount = 0;
                fr.firstEvent = static_cast<std::uint32_t>(d.events.size());
                d.frames.push_back(fr);
                prev = fr;
            }
            continue;
        }
        if (realCode == RUN || d.frames.size() >= frames) {
            reason = "damaged frame stream";
            return false;
        }
        // Starts as a copy, so what the flags leave out keeps its previous value. The frame time
        // must be settled before the clock, which is computed from it.
        ReplayFrame fr = prev;
        fr.gas = f & GAS;
        fr.brake = f & BRAKE;
        if (dtCode == MICROS && !addMicros(micros(prev.frameTime), h.varint(), fr.frameTime)) {
            reason = "a frame time out of range";
            return false;
        }
        if (dtCode == RAW) fr.frameTime = h.f64();
        if (realCode == SAME) fr.realTime = prev.realTime + fr.frameTime;
        if (realCode == MICROS &&
            !addMicros(micros(prev.realTime) + micros(fr.frameTime), h.varint(), fr.realTime)) {
            reason = "a clock reading out of range";
            return false;
        }
        if (realCode == RAW) fr.realTime = h.f64();
        if (f & STEER) fr.horizontal = h.f32();
        fr.firstEvent = static_cast<std::uint32_t>(d.events.size());
        fr.eventCount = 0;
        if (f & EVENTS) {
            const std::uint64_t n = h.varint();
            if (n == 0 || n > events - d.events.size()) {
                reason = "damaged frame stream";
                return false;
            }
            for (std::uint64_t i = 0; i < n; ++i) {
                ReplayEvent e;
                const std::uint8_t kind = h.u8();
                const std::uint8_t bits = h.u8();
                if (kind >= ReplayEvent::KIND_COUNT || bits > 3) {
                    reason = "an unknown decision in the frame stream";
                    return false;
                }
                e.kind = static_cast<ReplayEvent::Kind>(kind);
                e.arg = bits & 1;
                e.beforeFrame = bits & 2;
                d.events.push_back(e);
            }
            fr.eventCount = static_cast<std::uint32_t>(n);
        }
        // Failed reads gave zeros, so leave before judging or storing them; the check after the
        // loop reports the truncation.
        if (!h.ok()) break;
        // Frame times from 0 to 3600 seconds and steering from -1 to 1 pass, ends included. Later
        // frames build on prev, so a bad value must not get into it.
        if (!std::isfinite(fr.frameTime) || !(fr.frameTime >= 0) || fr.frameTime > 3600 ||
            !std::isfinite(fr.realTime) || !std::isfinite(fr.horizontal) || std::fabs(fr.horizontal) > 1) {
            reason = "a frame time, clock reading or steering value out of range";
            return false;
        }
        d.frames.push_back(fr);
        prev = fr;
    }
    if (!h.ok()) {
        reason = "truncated frame stream";
        return false;
    }
    if (d.frames.size() != frames || d.events.size() != events) {
        reason = "the frame stream does not hold the frames its header counts";
        return false;
    }
    return true;
}

// The version is compared first, so a replay that differs in both is reported by its version
// alone.
std::string replayMismatch(const ReplayData& data, std::string_view gameVersion) {
    if (data.gameVersion != gameVersion)
        return "recorded by version " + data.gameVersion + " of the game; this is version " +
               std::string(gameVersion);
    if (data.roster != replayRoster())
        return "recorded with another car and level list (" + data.roster + ")";
    return {};
}

}  // namespace game
