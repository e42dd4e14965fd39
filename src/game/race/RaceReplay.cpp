/*
 * Records a race's inputs frame by frame together with the clock and random state it started from,
 * and feeds them back so that the race runs again. A race scene being built either begins a
 * recording or receives the replay waiting from startPlaying; beforeFrame then runs ahead of each
 * engine frame, and frameUpdate within it. The current mode decides whether the seam functions
 * store live input, replace it or leave it alone. Recording gathers a frame in one shared record
 * and passes it to the stream when the next frame opens, while playing walks an index through the
 * loaded data. Files are written when the race ends and when its scene goes.
 */
#include "game/race/RaceReplay.h"

#include <array>
#include <cmath>
#include <ctime>

#include <unistd.h>  // close: the file written through its descriptor

#include <spdlog/spdlog.h>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/OwnFile.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"  // the viewer's keys
#include "engine/prefs/PrefStore.h"
#include "game/menu/InitAndGoToMenu.h"
#include "game/race/GameStateManager.h"
#include "game/race/Globals.h"
#include "game/race/HUDManager.h"
#include "game/save/qnStorage.h"
#include "game/vehicle/CarCollisionDetector.h"

namespace game {

namespace {

// The clock a race's first frame begins with, as a replay keeps it (ReplayData) and gives it back
// (engine::Engine::ClockState): the two name its fields alike.
template <class To, class From>
void copyFirstClock(To& to, const From& from) {
    // One field list serves both directions: from the engine's clock into the header when
    // recording, from the replay into the engine's clock when playing. A clock field left out here
    // would be lost on both ways.
    to.delta = from.delta;
    to.unscaledDelta = from.unscaledDelta;
    to.fixedDelta = from.fixedDelta;
    to.time = from.time;
    to.unscaledTime = from.unscaledTime;
    to.realTime = from.realTime;
    to.fixedTime = from.fixedTime;
    to.timeScale = from.timeScale;
    to.fixedOwed = from.fixedOwed;
    to.frameCount = from.frameCount;
}

using GSM = GameStateManager;

// Room for a long race's stream from the start, so that recording does not allocate in a frame.
constexpr std::size_t STREAM_RESERVE = 256u << 10;
// findEvent marks used events in a 64-bit mask, so raising this limit needs a wider mask there as
// well.
constexpr std::size_t MAX_FRAME_EVENTS = 64;
// Must not exceed MAX_FRAME_EVENTS: ensureFrame copies all pending events into a newly opened
// frame without checking for room.
constexpr std::size_t MAX_PENDING_EVENTS = 16;

// What recording needs between calls, plus a few values that playing borrows. The options and the
// folder outlive a race; raceSceneBuilding starts the header, stream, frame and results afresh for
// each recording.
struct Recording {
    std::filesystem::path folder;
    bool hud = true, noTraffic = false, autopilot = false;
    std::uint64_t seed = 0;
    std::string gameVersion;
    std::string dailyDate;

    ReplayData header;
    ReplayStreamWriter stream;
    bool open = false;  // a frame is being recorded
    // The engine's frame count for the open frame. A different count tells ensureFrame that a new
    // frame has begun; -1 stands for no frame.
    long long openKey = -1;
    ReplayFrame cur;
    std::array<ReplayEvent, MAX_FRAME_EVENTS> events{};
    std::size_t eventCount = 0;
    // Events that arrive between engine frames, kept until the next frame opens and takes them as
    // its first events.
    std::array<ReplayEvent, MAX_PENDING_EVENTS> pending{};
    std::size_t pendingCount = 0;
    bool warnedFull = false;
    // Found by frameUpdate and kept so that the lookup is not repeated. It points into the scene,
    // so it has to be cleared whenever a scene goes or another takes over.
    HUDManager* hud_ = nullptr;
    bool startTaken = false;  // the first frame's clock and generator are in the header
    // Refreshed every recorded frame, so the last standing is still known in raceSceneGone, when
    // the HUD may no longer be there to ask.
    ReplayResults results;
    // Tells a replay that is merely prepared from one whose scene exists. Until it is true,
    // beforeFrame feeds no frames and raceSceneGone does not end the replay.
    bool playSceneBuilt = false;
    // The session's counts before a replay, which counts its own crashes and brakes.
    int timesCrashedBefore = 0, timesBrakePressedBefore = 0;
};

Recording& rec() {
    static Recording r;
    return r;
}

// Gives the name under which dispatch calls the HUD's handler. The strings have to match the
// handlers' names exactly, since the call is made by name. Kinds that end in the default are
// fetched through findEvent by pressed and answer instead.
const char* handlerFor(ReplayEvent::Kind k) {
    switch (k) {
        case ReplayEvent::PAUSE_PRESSED:
            return "pausePressed";
        case ReplayEvent::OPTIONS_PRESSED:
            return "optionsPressed";
        case ReplayEvent::OPTIONS_OK_PRESSED:
            return "optionsOKPressed";
        case ReplayEvent::STEERING_TYPE:
            return "steeringTypePressed";
        case ReplayEvent::ACCELERATION_TYPE:
            return "accelerationTypePressed";
        case ReplayEvent::WATCH_VIDEO_CONTINUE:
            return "watchVideoContinuePressed";
        case ReplayEvent::CONTINUE_REJECTED:
            return "dailyContinueRejected";
        case ReplayEvent::FLASH:
            return "selektorPressed";
        case ReplayEvent::VIDEO_COMPLETED:
            return "DidCompleteRewardedVideoEvent";
        case ReplayEvent::APPLICATION_PAUSE:
            return "applicationPaused";
        default:
            return nullptr;  // read where they are consumed, not sent
    }
}

// The kinds whose handler is called with the recorded argument; the other handlers are called with
// none.
bool takesBool(ReplayEvent::Kind k) {
    return k == ReplayEvent::FLASH || k == ReplayEvent::APPLICATION_PAUSE;
}

// Writes to a temporary file beside the target and renames it only once complete, so a failed
// write leaves the earlier replay as it was. An error in creating the folder is not reported here;
// it shows when the file is opened.
bool writeFile(const std::filesystem::path& file, const std::vector<std::uint8_t>& bytes) {
    std::error_code ec;
    std::filesystem::create_directories(file.parent_path(), ec);
    const std::filesystem::path temp = file.string() + ".tmp";
    std::string error;
    const int fd = engine::openOwnFile(temp, engine::OwnFileMode::Overwrite, error);
    if (fd < 0) {
        spdlog::warn("replay: cannot write {}: {}", temp.string(), error);
        return false;
    }
    const bool ok = engine::writeAll(
        fd, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), error);
    ::close(fd);
    if (!ok) {
        spdlog::warn("replay: cannot write {}: {}", temp.string(), error);
        std::filesystem::remove(temp, ec);
        return false;
    }
    std::filesystem::rename(temp, file, ec);
    if (ec) {
        spdlog::warn("replay: cannot put {} in place: {}", file.string(), ec.message());
        std::filesystem::remove(temp, ec);
        return false;
    }
    return true;
}

}  // namespace

// ---------------------------------------------------------------- set-up

void RaceReplay::setFolder(const std::filesystem::path& dataFolder) {
    // An empty data folder must stay empty rather than become a relative "replays": the other
    // functions take an empty path as the sign that nothing is kept.
    rec().folder = dataFolder.empty() ? std::filesystem::path() : dataFolder / "replays";
}

std::filesystem::path RaceReplay::folder() {
    return rec().folder;
}

std::filesystem::path RaceReplay::lastReplayFile() {
    return rec().folder.empty() ? std::filesystem::path() : rec().folder / "last.nmreplay";
}

std::filesystem::path RaceReplay::bestReplayFile(int level, int car) {
    if (rec().folder.empty()) return {};
    return rec().folder / ("best-" + std::string(toString(static_cast<Level>(level))) + "-car" +
                           std::to_string(car) + ".nmreplay");
}

void RaceReplay::setRaceOptions(bool hud, bool noTraffic, bool autopilot, std::uint64_t seed,
                                std::string gameVersion) {
    Recording& r = rec();
    r.hud = hud;
    r.noTraffic = noTraffic;
    r.autopilot = autopilot;
    r.seed = seed;
    r.gameVersion = std::move(gameVersion);
}

void RaceReplay::setDailyDate(std::string date) {
    rec().dailyDate = std::move(date);
}

const std::string& RaceReplay::dailyDate() {
    return rec().dailyDate;
}

void RaceReplay::reset() {
    // Has to come before the mode is set to OFF, because playing() reads the mode and the hold
    // would otherwise stay on.
    if (playing()) engine::PrefStore::instance().holdWrites(false);
    s_mode = Mode::OFF;
    s_internal = 0;
    s_dispatching = false;
    s_play = ReplayData{};
    s_next = 0;
    s_cur = nullptr;
    Recording& r = rec();
    r.open = false;
    r.eventCount = r.pendingCount = 0;
    r.hud_ = nullptr;
    r.dailyDate.clear();
    r.playSceneBuilt = false;
}

double RaceReplay::toMicros(double seconds) {
    // Beyond this bound the product could leave the range of long long: 9e12 s gives 9e18
    // microseconds, just under its limit of about 9.22e18. Such values and non-finite ones are
    // returned unrounded. An ordinary one, 0.0166667 s, becomes 16666.7, then 16667, and returns
    // as 0.016667.
    if (!std::isfinite(seconds) || std::fabs(seconds) > 9e12) return seconds;
    return static_cast<double>(std::llround(seconds * 1e6)) / 1e6;
}

// ---------------------------------------------------------------- files

bool RaceReplay::load(const std::filesystem::path& file, ReplayData& out, std::string& reason) {
    std::string bytes, error;
    if (!engine::readOwnFile(file, ReplayData::MAX_FILE_BYTES, bytes, error, engine::LinkPolicy::Follow)) {
        reason = error;
        return false;
    }
    if (!decodeReplay(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), out, reason))
        return false;
    // An empty text means that nothing differs. On a mismatch the function returns false although
    // out has already been filled, so callers must go by the result and not by the data.
    reason = replayMismatch(out, rec().gameVersion);
    return reason.empty();
}

void RaceReplay::writeRecording() {
    Recording& r = rec();
    if (r.folder.empty()) return;
    ReplayStreamWriter stream = r.stream;  // the frame under way goes in too, the live stream goes on
    if (r.open) stream.addFrame(r.cur, r.events.data(), r.eventCount);
    stream.flush();
    r.header.results = r.results;
    const std::vector<std::uint8_t> bytes = encodeReplay(r.header, stream);
    writeFile(lastReplayFile(), bytes);
    // A race left before its end replaces only the last replay and never competes for the best
    // one.
    if (!r.results.ended) return;
    const std::filesystem::path best = bestReplayFile(r.header.level, r.header.car);
    ReplayData old;
    std::string reason;
    // The old best stays only if it can still be loaded, ended, and scored at least as much; a tie
    // therefore keeps the older file. One that no longer loads, for instance because this build
    // does not match it, gives way to the new race whatever its score.
    if (std::filesystem::exists(best) && load(best, old, reason) && old.results.ended &&
        old.results.score >= r.results.score)
        return;
    writeFile(best, bytes);
}

std::string RaceReplay::keepForScore(long long score) {
    const std::filesystem::path last = lastReplayFile();
    ReplayData data;
    std::string reason;
    // Relies on the race having been written already, which raceEnded does. The score is compared
    // so that a file left by another race is not kept under this one.
    if (last.empty() || !load(last, data, reason) || !data.results.ended || data.results.score != score) {
        spdlog::warn("replay: no replay of the score {} to keep{}{}", score, reason.empty() ? "" : ": ",
                     reason);
        return {};
    }
    const long long now = static_cast<long long>(std::time(nullptr));
    // Tries free names so that an earlier entry is not overwritten. At time 1000 with score 4200
    // the first is score-1000-4200.nmreplay, the next score-1000-4200-1.nmreplay. When all hundred
    // are taken the result is empty, as it is when writing fails.
    for (int n = 0; n < 100; ++n) {
        // Appended piece by piece: GCC 12 at -O3 warns (wrongly) on "-" + std::to_string(n).
        std::string name = "score-" + std::to_string(now);
        name += '-';
        name += std::to_string(score);
        if (n) {
            name += '-';
            name += std::to_string(n);
        }
        name += ".nmreplay";
        std::error_code ec;
        if (std::filesystem::exists(rec().folder / name, ec)) continue;
        if (!writeFile(rec().folder / name, encodeReplay(data))) return {};
        return name;
    }
    return {};
}

bool RaceReplay::scoreReplayVerifies(std::string_view name, long long score) {
    // The name comes from the services' file: only a plain name of ours, never a path.
    if (rec().folder.empty() || name.empty() || name.size() > 128 ||
        name.find('/') != std::string_view::npos || name.find('\\') != std::string_view::npos ||
        name.front() == '.' || !name.ends_with(".nmreplay"))
        return false;
    ReplayData data;
    std::string reason;
    if (!load(rec().folder / std::string(name), data, reason)) {
        spdlog::info("replay: the leaderboard's {} does not verify: {}", std::string(name), reason);
        return false;
    }
    // A file that loads is not enough: a race left early also has a score, but it was never final.
    return data.results.ended && data.results.score == score;
}

// ---------------------------------------------------------------- playing

std::string RaceReplay::sceneFor(const ReplayData& data) {
    return std::string(GSM::sceneNameFor(static_cast<Level>(data.level)));
}

void RaceReplay::startPlaying(ReplayData data) {
    if (s_mode == Mode::RECORDING) {
        // The race on screen is kept before the replay takes its place.
        closeFrame();
        writeRecording();
    }
    // Starting a replay while another plays must not take this branch: the counters then hold the
    // first replay's values, and saving them would lose the session's own.
    if (!playing()) {
        engine::PrefStore::instance().holdWrites(true);
        rec().timesCrashedBefore = GSM::timesCrashed;
        rec().timesBrakePressedBefore = GSM::timesBrakePressed;
    }
    s_play = std::move(data);
    s_mode = Mode::PLAYING;
    s_next = 0;
    // s_cur points into the frames of s_play, which have just been replaced, so the old pointer
    // must not be used again. beforeFrame sets it anew with the first frame.
    s_cur = nullptr;
    s_held = false;
    s_speed = 1;
    rec().playSceneBuilt = false;
    rec().hud_ = nullptr;
    const auto car = static_cast<std::size_t>(s_play.car);
    Globals::selectedCar = s_play.car;
    GSM::selectedLevel = static_cast<Level>(s_play.level);
    // The replay stores only the car's index; its multiplier and speed are looked up in this
    // build's tables, so the index must be valid for them.
    GSM::scoreMultiplier = Globals::scoreMultipliers[car];
    GSM::carSpeed = Globals::carSpeeds[car];
    GSM::controllerMode = static_cast<ControllerMode>(s_play.controllerMode);
    GSM::accelerationMode = static_cast<AccelerationMode>(s_play.accelerationMode);
    Globals::trafficWarmedUp = s_play.trafficWarmedUp;
    GSM::timesCrashed = s_play.timesCrashed;
    GSM::timesBrakePressed = s_play.timesBrakePressed;
    rec().dailyDate = s_play.dailyDate;
    spdlog::info("replay: playing {} frames of {} with car {}", s_play.frames.size(),
                 toString(static_cast<Level>(s_play.level)), s_play.car);
}

void RaceReplay::readViewerControls() {
    using engine::Input;
    using engine::Key;
    // After the last frame the keys and clicks do nothing here, which leaves them to the results
    // screen.
    if (s_mode != Mode::PLAYING) return;
    bool click = false;
    for (int i = 0; i < Input::touchCount(); ++i) {
        const engine::Touch& t = Input::getTouch(i);
        // The mouse or a finger; the desktop pedals' own fingers (1000 and up) are no click.
        if (t.phase == engine::TouchPhase::Began && t.fingerId < 1000) click = true;
    }
    // All the ways to hold are joined into one condition, so Escape and a click in the same window
    // frame toggle once instead of cancelling each other.
    if (Input::getKeyDown(Key::Escape) || Input::getKeyDown(Key::Space) || click) s_held = !s_held;
    if (Input::getKeyDown(Key::F) || Input::getKeyDown(Key::Return)) s_speed = s_speed == 1 ? 2 : 1;
}

void RaceReplay::stopPlaying() {
    if (!playing()) return;
    // The hook hears false only if raceSceneBuilding has told it true. The test must precede the
    // clearing of playSceneBuilt below.
    if (s_cameraHook && rec().playSceneBuilt) s_cameraHook(false);
    s_held = false;
    s_speed = 1;
    s_mode = Mode::OFF;
    s_cur = nullptr;
    rec().playSceneBuilt = false;
    rec().hud_ = nullptr;
    rec().dailyDate.clear();
    // What the replay paid and recorded was never written: the saved values come back.
    engine::PrefStore::instance().holdWrites(false);
    GSM::timesCrashed = rec().timesCrashedBefore;
    GSM::timesBrakePressed = rec().timesBrakePressedBefore;
    qnStorage::Reset();
    InitAndGoToMenu::loadSavedStateIntoGlobals();
    spdlog::info("replay: ended");
}

void RaceReplay::beforeFrame(double& frameTime, double& realTime, bool& useRealTime) {
    useRealTime = false;
    if (s_mode == Mode::RECORDING && !rec().startTaken) {
        // The race's first frame is about to run: where its clock and generator start.
        Recording& r = rec();
        const engine::Engine::ClockState c = engine::Engine::get().clockState();
        ReplayData& h = r.header;
        h.firstFrameRandom = engine::Random::state();
        copyFirstClock(h, c);
        r.stream.begin(c.realTime);
        r.startTaken = true;
    }
    // A prepared replay waits here until its scene is built; frames before that run on the live
    // time, and no recorded frame is used up.
    if (s_mode != Mode::PLAYING || !rec().playSceneBuilt) return;
    // Overrides what happened between the building of the scene and its first frame: the generator
    // and the clock are set to the values recorded at that same point, before any event is
    // dispatched.
    if (s_next == 0) {
        engine::Random::setState(s_play.firstFrameRandom);
        engine::Engine::ClockState c;
        copyFirstClock(c, s_play);
        engine::Engine::get().restoreClock(c);
    }
    // Reached on the call after the last frame. With 3 frames, three calls play indices 0, 1 and
    // 2, and the fourth finds s_next at 3 and finishes.
    if (s_next >= s_play.frames.size()) {
        s_mode = Mode::FINISHED;
        s_cur = nullptr;
        // A race recorded up to its end stands on its results; one left earlier stops where it was.
        if (!s_play.results.ended) engine::Time::setTimeScale(0.00000001f);
        spdlog::info("replay: all {} frames played", s_play.frames.size());
        return;
    }
    s_cur = &s_play.frames[s_next++];
    // The mask belongs to one frame, so it is cleared with each new one; otherwise answers used
    // before would hide events at the same positions.
    s_usedEvents = 0;
    frameTime = s_cur->frameTime;
    realTime = s_cur->realTime;
    useRealTime = true;
    for (std::uint32_t i = 0; i < s_cur->eventCount; ++i) {
        const ReplayEvent& e = s_play.events[s_cur->firstEvent + i];
        // Only decisions made between frames are sent here. Those made inside the frame wait for
        // frameUpdate, so both reach the HUD on the side of the frame start where they were
        // recorded.
        if (e.beforeFrame) dispatch(e);
    }
}

void RaceReplay::dispatch(const ReplayEvent& e) {
    const char* handler = handlerFor(e.kind);
    if (!handler) return;
    engine::GameObject* hud = engine::Engine::get().find("HUDManager");
    if (!hud) return;
    // While this is set, decide lets the handler through, which is how it tells a replayed
    // decision from a live one. It must be cleared after the call, or live input would pass too.
    s_dispatching = true;
    std::string error;
    const engine::HandlerArg arg =
        takesBool(e.kind) ? engine::HandlerArg::ofBool(e.arg) : engine::HandlerArg::none();
    if (!engine::Engine::get().callHandler(hud, handler, arg, error)) spdlog::warn("replay: {}", error);
    s_dispatching = false;
}

// Finds the current frame's first unused event of the kind and marks it used, so that two
// questions of one kind in a frame get their answers in recorded order. Using event 2 sets bit 2,
// adding 4 to the mask. With matchArg the recorded argument must be equal as well; without it the
// caller reads the argument as the answer.
const ReplayEvent* RaceReplay::findEvent(ReplayEvent::Kind kind, bool matchArg, bool arg) {
    if (!s_cur) return nullptr;
    for (std::uint32_t i = 0; i < s_cur->eventCount && i < 64; ++i) {
        const ReplayEvent& e = s_play.events[s_cur->firstEvent + i];
        if (e.kind != kind || (matchArg && e.arg != arg) || (s_usedEvents & (1ull << i))) continue;
        s_usedEvents |= 1ull << i;
        return &e;
    }
    return nullptr;
}

// ---------------------------------------------------------------- recording

void RaceReplay::raceSceneBuilding() {
    Recording& r = rec();
    if (s_mode == Mode::PLAYING && !r.playSceneBuilt) {
        r.playSceneBuilt = true;
        // The generator is set before the scene's objects exist, because they may draw from it
        // while being made. beforeFrame sets it a second time for the first frame.
        engine::Random::setState(s_play.random);
        // The scene's objects read the clock as they are made: the one they were made with.
        engine::Engine::ClockState c = engine::Engine::get().clockState();
        c.time = s_play.buildTime;
        c.unscaledTime = s_play.buildUnscaledTime;
        c.realTime = s_play.buildRealTime;
        c.fixedTime = s_play.buildFixedTime;
        c.frameCount = s_play.buildFrameCount;
        engine::Engine::get().restoreClock(c);
        if (s_cameraHook) s_cameraHook(true);
        return;
    }
    // Must come before the header is filled below, since stopPlaying brings back the saved state
    // and the counters that the header then copies.
    if (playing()) stopPlaying();  // another race takes the replay's place
    if (r.folder.empty()) return;
    const engine::Engine::ClockState c = engine::Engine::get().clockState();
    ReplayData& h = r.header;
    h = ReplayData{};
    h.gameVersion = r.gameVersion;
    h.roster = replayRoster();
    h.level = static_cast<int>(GSM::selectedLevel);
    h.car = Globals::selectedCar;
    h.controllerMode = static_cast<int>(GSM::controllerMode);
    h.accelerationMode = static_cast<int>(GSM::accelerationMode);
    h.hud = r.hud;
    h.noTraffic = r.noTraffic;
    h.autopilot = r.autopilot;
    h.trafficWarmedUp = Globals::trafficWarmedUp;
    h.dailyDate = r.dailyDate;
    h.timesCrashed = GSM::timesCrashed;
    h.timesBrakePressed = GSM::timesBrakePressed;
    h.seed = r.seed;
    h.random = engine::Random::state();
    h.firstFrameRandom = h.random;  // until the first frame says otherwise
    copyFirstClock(h, c);
    h.buildTime = c.time;
    h.buildUnscaledTime = c.unscaledTime;
    h.buildRealTime = c.realTime;
    h.buildFixedTime = c.fixedTime;
    h.buildFrameCount = engine::Time::frameCount();
    r.stream.reserve(STREAM_RESERVE);
    r.stream.begin(c.realTime);
    // Makes beforeFrame replace the provisional clock and generator in the header, and begin the
    // stream again from the first frame's clock reading.
    r.startTaken = false;
    r.open = false;
    r.openKey = -1;
    r.eventCount = r.pendingCount = 0;
    r.cur = ReplayFrame{};
    r.hud_ = nullptr;
    r.results = ReplayResults{};
    s_mode = Mode::RECORDING;
}

// Opens the record for the engine's current frame, closing the previous one. It is called from
// every place that records something, so whichever comes first in a frame opens it and later calls
// return at once. Outside a frame it does nothing.
void RaceReplay::ensureFrame() {
    Recording& r = rec();
    if (!engine::Engine::tryGet() || !engine::Engine::get().frameUnderWay()) return;
    const long long key = engine::Time::frameCount();
    if (r.open && r.openKey == key) return;
    closeFrame();
    r.open = true;
    r.openKey = key;
    r.cur.frameTime = engine::Time::unscaledDeltaSeconds();
    r.cur.realTime = engine::Time::realtimeSinceStartup();  // pedals and steering carry over
    r.eventCount = 0;
    // Pending events go in first, ahead of anything recorded during the frame, which keeps the
    // order in which they were made.
    for (std::size_t i = 0; i < r.pendingCount; ++i) r.events[r.eventCount++] = r.pending[i];
    r.pendingCount = 0;
}

void RaceReplay::closeFrame() {
    Recording& r = rec();
    if (!r.open) return;
    r.stream.addFrame(r.cur, r.events.data(), r.eventCount);
    r.open = false;
    r.eventCount = 0;
}

void RaceReplay::record(ReplayEvent::Kind kind, bool arg) {
    Recording& r = rec();
    ReplayEvent e;
    e.kind = kind;
    e.arg = arg;
    const bool inFrame = engine::Engine::tryGet() && engine::Engine::get().frameUnderWay();
    e.beforeFrame = !inFrame;
    if (!inFrame) {
        if (r.pendingCount < r.pending.size()) {
            r.pending[r.pendingCount++] = e;
            return;
        }
    } else {
        // Has to run before the event is stored: opening a frame resets the event count, and
        // without it the event would land in the previous frame.
        ensureFrame();
        if (r.eventCount < r.events.size()) {
            r.events[r.eventCount++] = e;
            return;
        }
    }
    // The event is dropped here, and the flag keeps the warning from repeating.
    if (!r.warnedFull) spdlog::warn("replay: too many decisions in one frame; the replay will differ");
    r.warnedFull = true;
}

void RaceReplay::frameUpdate() {
    Recording& r = rec();
    if (!r.hud_)
        if (engine::GameObject* o = engine::Engine::get().find("HUDManager"))
            r.hud_ = o->getComponent<HUDManager>();
    if (s_mode == Mode::RECORDING) {
        ensureFrame();
        // Once final, the results are frozen, so later frames of the game-over screen cannot
        // change what is written.
        if (!r.results.ended) r.results = currentResults();
        return;
    }
    if (s_mode != Mode::PLAYING || !s_cur) return;
    for (std::uint32_t i = 0; i < s_cur->eventCount; ++i) {
        const ReplayEvent& e = s_play.events[s_cur->firstEvent + i];
        if (!e.beforeFrame) dispatch(e);
    }
}

void RaceReplay::raceEnded() {
    if (s_mode != Mode::RECORDING) return;
    rec().results = currentResults();
    writeRecording();
}

void RaceReplay::raceSceneGone() {
    Recording& r = rec();
    // Writes again even if raceEnded already did, so that the last replay also holds the frames
    // after the game-over screen appeared.
    if (s_mode == Mode::RECORDING) {
        closeFrame();
        writeRecording();
        s_mode = Mode::OFF;
    } else if (playing() && r.playSceneBuilt) {
        // Reached only for the replay's own scene. When startPlaying has prepared a replay and the
        // scene before it is torn down, playSceneBuilt is still false and the new replay survives.
        stopPlaying();
    }
    r.hud_ = nullptr;
}

ReplayResults RaceReplay::currentResults() {
    ReplayResults out;
    const HUDManager* hud = rec().hud_;
    if (hud && hud->results.ended) {
        out.score = hud->results.score;
        out.distanceKm = hud->results.distanceKm;
        out.nearMisses = hud->results.nearMisses;
        out.ended = true;
        return out;
    }
    // Before the HUD's results are final, the standing is put together from the running counters,
    // and ended stays false.
    out.score = HUDManager::roundHalfToEven(HUDManager::curScore);
    out.distanceKm = hud ? hud->results.distanceKm : 0.0;
    out.nearMisses = CarCollisionDetector::nearMisses;
    return out;
}

// ---------------------------------------------------------------- the seam

void RaceReplay::carInputs(bool& gas, bool& brake, float& horizontal) {
    // Recording stores the live values and leaves them unchanged; playing overwrites them. If
    // called more than once in a recorded frame, the last values count. After the last recorded
    // frame the car gets no input at all, so live controls cannot drive it.
    switch (s_mode) {
        case Mode::RECORDING:
            ensureFrame();
            rec().cur.gas = gas;
            rec().cur.brake = brake;
            rec().cur.horizontal = horizontal;
            return;
        case Mode::PLAYING:
            if (!s_cur) return;
            gas = s_cur->gas;
            brake = s_cur->brake;
            horizontal = s_cur->horizontal;
            return;
        case Mode::FINISHED:
            gas = brake = false;
            horizontal = 0;
            return;
        case Mode::OFF:
            return;
    }
}

bool RaceReplay::fixedStepPedals(bool& gas, bool& brake) {
    // True tells the caller that the pedals have been replaced. The fixed step reads the same
    // frame record as carInputs. While recording the answer is false and nothing is stored, as
    // carInputs does that.
    if (s_mode == Mode::PLAYING && s_cur) {
        gas = s_cur->gas;
        brake = s_cur->brake;
        return true;
    }
    if (s_mode == Mode::FINISHED) {
        gas = brake = false;
        return true;
    }
    return false;
}

bool RaceReplay::decide(ReplayEvent::Kind kind, bool arg) {
    // Checked before the mode: a decision made inside another is a consequence of the recorded
    // one, so it is neither recorded nor blocked. Recording it too would make the replay carry it
    // out twice.
    if (s_internal > 0) return true;
    switch (s_mode) {
        case Mode::RECORDING:
            record(kind, arg);
            return true;
        case Mode::PLAYING:
        case Mode::FINISHED:
            return s_dispatching;
        case Mode::OFF:
            return true;
    }
    return true;
}

bool RaceReplay::pressed(ReplayEvent::Kind kind, bool arg, bool live) {
    switch (s_mode) {
        case Mode::RECORDING:
            // Only real presses are stored; in a replay, finding no event means that the key was
            // not pressed.
            if (live) record(kind, arg);
            return live;
        case Mode::PLAYING:
            return findEvent(kind, true, arg) != nullptr;
        case Mode::FINISHED:
            return false;
        case Mode::OFF:
            return live;
    }
    return live;
}

bool RaceReplay::answer(ReplayEvent::Kind kind, bool live) {
    switch (s_mode) {
        case Mode::RECORDING:
            // Unlike a press, an answer is stored even when it is false, since the replay must
            // tell "no" from a question that was never recorded.
            record(kind, live);
            return live;
        case Mode::PLAYING:
            if (const ReplayEvent* e = findEvent(kind, false, false)) return e->arg;
            spdlog::warn("replay: the recording holds no answer where the race asks one");
            return false;
        case Mode::FINISHED:
            return false;
        case Mode::OFF:
            return live;
    }
    return live;
}

// ---------------------------------------------------------------- the director

void ReplayDirector::update() {
    RaceReplay::frameUpdate();
}

void ReplayDirector::onDestroy() {
    RaceReplay::raceSceneGone();
}

}  // namespace game
