#pragma once
// Replays: every race is recorded, and a recorded race can be run again exactly.
//
// This is the one place where recorded inputs replace live ones. The race reads its inputs
// through it where it consumes them:
// - CarMover, each frame after reading its controls: the pedals and the steering value
//   (carInputs), and in its fixed step the pedals it samples (fixedStepPedals);
// - the HUD's handlers of the player's decisions (pause, options, steering and acceleration
//   switches, the continue answer, the flash, a video watched, the system taking the game away):
//   decide() at their top; recorded when live, and while a replay plays, only the replay's own
//   reach them (live ones are ignored);
// - the HUD's Back key, CarMover's developer keys and the end of a run's question whether a video
//   is available: pressed()/answer() where they are read.
// The app gives every frame's time and clock reading through beforeFrame, so a replay is fed the
// frame times it was recorded with.
//
// A replay runs with the preference store's writes held (nothing it pays or records reaches the
// disk, and the values before it come back when it ends) and posts no score. Files:
// replays/last.nmreplay (the last race) and replays/best-LEVEL-carN.nmreplay (the best of each car
// and level) in the data folder.

#include <filesystem>
#include <string>
#include <string_view>

#include "engine/core/Component.h"
#include "game/race/ReplayFile.h"

namespace game {

class RaceReplay {
  public:
    enum class Mode { OFF, RECORDING, PLAYING, FINISHED };

    // --- set-up (boot) ---
    // Where replays are kept (the data folder's "replays"); empty: races are not recorded.
    static void setFolder(const std::filesystem::path& dataFolder);
    static std::filesystem::path folder();
    static std::filesystem::path lastReplayFile();
    static std::filesystem::path bestReplayFile(int level, int car);
    // What a recorded race was built with (the race options and the game's version).
    static void setRaceOptions(bool hud, bool noTraffic, bool autopilot, std::uint64_t seed,
                               std::string gameVersion);
    // The day a daily run is for, or empty for a race of the garage's choice.
    static void setDailyDate(std::string date);
    static const std::string& dailyDate();

    // --- leaderboard entries ---
    // Keeps the last race's replay for a score being posted (replays/score-TIME-SCORE.nmreplay)
    // and gives its file name, or empty when there is none to keep.
    static std::string keepForScore(long long score);
    // Whether the replay a leaderboard entry names is one this game reads, of a race that ended
    // with that score. A name that is not a plain file name of the replays folder never is.
    static bool scoreReplayVerifies(std::string_view name, long long score);

    // --- reading a file ---
    // False with the reason for a file that cannot be replayed by this build.
    static bool load(const std::filesystem::path& file, ReplayData& out, std::string& reason);

    // --- playing ---
    // Prepares the game for the replay: the run-wide values it was recorded with, and the store's
    // writes held. The next race scene built plays it (startScene gives its name).
    static void startPlaying(ReplayData data);
    static std::string sceneFor(const ReplayData& data);
    static Mode mode() { return s_mode; }
    static bool playing() { return s_mode == Mode::PLAYING || s_mode == Mode::FINISHED; }
    static bool finished() { return s_mode == Mode::FINISHED; }
    static const ReplayData& replay() { return s_play; }
    static std::size_t framesPlayed() { return s_next; }
    // The replay is over (its scene gone, or the player left it): the store's values come back.
    static void stopPlaying();

    // --- watching (the window) ---
    // Escape or Space (a gamepad's Start or Y) or a click holds the replay and lets it go on; F or
    // Return (a gamepad's A) switches between normal and double speed. Read once per window
    // frame, while frames remain.
    static void readViewerControls();
    static bool viewerHeld() { return s_mode == Mode::PLAYING && s_held; }
    static int viewerSpeed() { return s_mode == Mode::PLAYING ? s_speed : 1; }
    // The view a replay is watched through: called with true when a replay's race scene has been
    // built and with false when it ends (the race's own cameras until a camera choice exists).
    using CameraHook = void (*)(bool watching);
    static void setCameraHook(CameraHook hook) { s_cameraHook = hook; }

    // --- every frame ---
    // Before the engine's frame: the frame time and clock reading to run it with. While a replay
    // plays they are the recorded ones (useRealTime then true), and its decisions that came
    // before the frame are made now.
    static void beforeFrame(double& frameTime, double& realTime, bool& useRealTime);
    // Rounds a live frame time or clock reading to whole microseconds (the window's, so that
    // replays keep them in a few bytes).
    static double toMicros(double seconds);

    // --- the seam (see above) ---
    static void carInputs(bool& gas, bool& brake, float& horizontal);
    static bool fixedStepPedals(bool& gas, bool& brake);
    static bool decide(ReplayEvent::Kind kind, bool arg = false);
    static bool pressed(ReplayEvent::Kind kind, bool arg, bool live);
    static bool answer(ReplayEvent::Kind kind, bool live);
    // Decisions the code makes itself while answering another (the Back key's): not recorded,
    // and let through while a replay plays.
    class Internal {
      public:
        Internal() { ++s_internal; }
        ~Internal() { --s_internal; }
        Internal(const Internal&) = delete;
        Internal& operator=(const Internal&) = delete;
    };

    // --- the race's course ---
    // A race scene is being built (before any of its objects: they may draw random numbers).
    static void raceSceneBuilding();
    // The race's results are final (its game-over screen): the recording is written.
    static void raceEnded();
    // Once per frame, early in the update (ReplayDirector).
    static void frameUpdate();
    // The race scene goes: a recording is written with all its frames; a replay ends.
    static void raceSceneGone();
    // The results the race stands at now (final once its game-over screen has paid).
    static ReplayResults currentResults();

    // Tests: back to no recording and no replay.
    static void reset();

  private:
    static void ensureFrame();
    static void record(ReplayEvent::Kind kind, bool arg);
    static void closeFrame();
    static void writeRecording();
    static void dispatch(const ReplayEvent& e);
    static const ReplayEvent* findEvent(ReplayEvent::Kind kind, bool matchArg, bool arg);

    static inline Mode s_mode = Mode::OFF;
    static inline int s_internal = 0;
    static inline bool s_dispatching = false;
    static inline ReplayData s_play;
    static inline std::size_t s_next = 0;  // frames of s_play begun
    static inline const ReplayFrame* s_cur = nullptr;
    static inline std::uint64_t s_usedEvents = 0;  // bit i: the current frame's event i answered
    static inline bool s_held = false;
    static inline int s_speed = 1;
    static inline CameraHook s_cameraHook = nullptr;
};

// The race scene's per-frame hook of RaceReplay, first in every update.
class ReplayDirector : public engine::Component {
  public:
    std::string_view typeName() const override { return "ReplayDirector"; }
    void update() override;
    void onDestroy() override;
};

}  // namespace game
