#pragma once
// A race's replay: what the race needs to be run again exactly (the set-up, the generator's and
// the clock's state at its start, and per frame the frame time, the clock, the pedals, the
// steering value and the player's decisions), and the results it reached, as a file.
//
// File (little-endian): "NMREPLAY", format version (u32), then the header fields in the order of
// ReplayData, the frame stream (its length in bytes first) and a CRC-32 of everything before it.
// The frame stream is coded per frame: a flags byte (gas, brake, steering follows, decisions
// follow, how the frame time and the clock are coded) and only what changed; a run of frames
// that change nothing but repeat the same pedals is one flags byte and a count. Frame times and
// clock readings that are whole microseconds (the window's, rounded so) take a few bytes each;
// the headless runner's exact 1/60 s repeats for free. A 5-minute race takes a few kB headless
// and under 100 kB in a window at a varying frame rate.
//
// Reading refuses, with its reason, a file that is not a replay, of another format version,
// truncated, damaged or edited (the checksum), or whose counts or fields are out of range;
// whether its game version and its car and level list are this game's is for the caller to say
// (replayMismatch).

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace game {

// One decision of the player (or of the outside world the race asks), in the frame it came in.
struct ReplayEvent {
    enum Kind : std::uint8_t {
        PAUSE_PRESSED,         // the pause button or the pause screen's resume
        OPTIONS_PRESSED,       // the pause screen's options
        OPTIONS_OK_PRESSED,    // back from the options
        STEERING_TYPE,         // the options' steering switch
        ACCELERATION_TYPE,     // the options' acceleration switch
        WATCH_VIDEO_CONTINUE,  // the continue offer taken (the video asked for)
        CONTINUE_REJECTED,     // the continue offer turned down
        FLASH,                 // the headlight flash on (arg) or off
        VIDEO_COMPLETED,       // a rewarded video watched to the end
        APPLICATION_PAUSE,     // the system took the game away (arg) or gave it back
        BACK_KEY,              // the Back key, as the HUD reads it
        FREEZE_KEY,            // the developer keys P (arg) and O
        VIDEO_AVAILABLE,       // the answer to "is a video available?" at the end of a run (arg)
        AUTO_ACCELERATION,     // the saved acceleration mode a race starts with: automatic (arg)
        KIND_COUNT
    };
    Kind kind = PAUSE_PRESSED;
    bool arg = false;
    // Came before the frame's time was taken (between frames, or as the frame began): replayed
    // before the frame; otherwise during its update, before the HUD's.
    bool beforeFrame = false;
};

struct ReplayFrame {
    double frameTime = 0;  // seconds, as the engine was given them
    double realTime = 0;   // the clock's reading in this frame
    bool gas = false, brake = false;
    float horizontal = 0;  // the steering value the car used
    std::uint32_t firstEvent = 0;
    std::uint32_t eventCount = 0;
};

struct ReplayResults {
    int score = 0;
    double distanceKm = 0;
    int nearMisses = 0;
    bool ended = false;  // the run reached its game-over screen
};

struct ReplayData {
    static constexpr std::uint32_t FORMAT_VERSION = 1;
    static constexpr std::size_t MAX_FILE_BYTES = 32u << 20;
    static constexpr std::uint32_t MAX_FRAMES = 20'000'000;  // over 3 days at 60 frames a second

    std::string gameVersion;
    std::string roster;  // the car and level list the race was chosen from (replayRoster())
    int level = 0;       // Level's value (a race level)
    int car = 0;
    int controllerMode = 0, accelerationMode = 0;
    bool hud = true, noTraffic = false, autopilot = false, trafficWarmedUp = false;
    std::string dailyDate;  // the day of a daily run ("2026-12-25"), or empty
    // The session's counts the race started with (its brake reminder reads them).
    int timesCrashed = 0, timesBrakePressed = 0;
    std::uint64_t seed = 0;
    // The generator as the race's scene began to be built, and as its first frame began (what
    // ran between the two, the boot's or the last scene's, is not the race's).
    std::array<std::uint64_t, 4> random{};
    std::array<std::uint64_t, 4> firstFrameRandom{};
    // The engine's clock as the race's first frame found it.
    double delta = 0, unscaledDelta = 0, fixedDelta = 0, time = 0, unscaledTime = 0, realTime = 0,
           fixedTime = 0, timeScale = 1, fixedOwed = 0;
    long long frameCount = 0;
    // The clock as the scene was built (what its objects read as they are made).
    double buildTime = 0, buildUnscaledTime = 0, buildRealTime = 0, buildFixedTime = 0;
    long long buildFrameCount = 0;
    ReplayResults results;
    std::vector<ReplayFrame> frames;
    std::vector<ReplayEvent> events;
};

// The car and level list of this build, as replays name it.
std::string replayRoster();

// Codes frames one by one into the stream, as a race goes (no allocation while the reserve lasts).
class ReplayStreamWriter {
  public:
    void reserve(std::size_t bytes) { bytes_.reserve(bytes); }
    // Starts an empty stream whose first frame follows the clock reading startRealTime.
    void begin(double startRealTime);
    // One frame with its decisions (events[0..count)).
    void addFrame(const ReplayFrame& f, const ReplayEvent* events, std::size_t count);
    // Ends a pending run; the stream is then complete for the frames added so far.
    void flush();
    const std::vector<std::uint8_t>& bytes() const { return bytes_; }
    std::uint32_t frames() const { return frames_; }
    std::uint32_t events() const { return events_; }

  private:
    std::vector<std::uint8_t> bytes_;
    std::uint32_t frames_ = 0, events_ = 0;
    bool havePrev_ = false;
    ReplayFrame prev_;
    std::uint32_t run_ = 0;
    std::uint8_t runPedals_ = 0;
};

// The whole file for a header and a finished stream (its frame and event counts with it).
std::vector<std::uint8_t> encodeReplay(const ReplayData& header, const ReplayStreamWriter& stream);
// For data whose frames and events are filled in (tests, re-saving).
std::vector<std::uint8_t> encodeReplay(const ReplayData& data);
// False with the reason when the bytes are no replay this reader can trust.
bool decodeReplay(const std::uint8_t* bytes, std::size_t size, ReplayData& out, std::string& reason);
// Why a decoded replay cannot be replayed by this build (another game version or car and level
// list), or empty when it can.
std::string replayMismatch(const ReplayData& data, std::string_view gameVersion);

std::uint32_t crc32(const std::uint8_t* bytes, std::size_t size);

}  // namespace game
