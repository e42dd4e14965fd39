#pragma once
// The engine: scenes, the component lifecycle, the frame, routines, resources and handlers.
//
// One frame: platform events -> fixed steps (while the scaled time owed >= 0.02 s, at most
// MAX_FIXED_STEPS: each runs every fixedUpdate, then the systems' fixed-step work such as trigger
// detection) -> update -> routines due -> systems' frame work (tweens) -> lateUpdate -> deferred
// destruction -> pending scene load -> render -> audio.

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "engine/core/Handler.h"
#include "engine/routine/Routine.h"

namespace engine {

class Platform;
class Scene;
class GameObject;
class Component;

// A broken build: a missing resource, scene or required object. Thrown at start, never handled
// by game code; the app reports it and exits.
class FatalError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Engine-wide services that hook into the frame (physics, tweens, audio, rendering). Opt-in.
class EngineSystem {
  public:
    virtual ~EngineSystem() = default;
    // At the start of a frame, once the platform's events are applied to Input and before any
    // component runs: frameSeconds is the frame's real length (what turns input into the game's
    // controls reads it here, so every component of the frame sees the same).
    virtual void frameStart(double /*frameSeconds*/) {}
    virtual void afterFixedStep() {}
    // After routines, before lateUpdate: dt scaled, unscaledDt real.
    virtual void frameStep(float /*dt*/, float /*unscaledDt*/) {}
    virtual void render() {}
    virtual void audio(double /*frameSeconds*/) {}
    // Last in the frame, after the picture is presented and the sound mixed.
    virtual void frameEnd() {}
    virtual void sceneUnloading() {}
    // The system took the application away (true) or gave it back (false).
    virtual void applicationPause(bool /*paused*/) {}
};

class Engine {
  public:
    static constexpr int MAX_FIXED_STEPS = 5;

    explicit Engine(Platform& platform);
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    static Engine& get();
    static Engine* tryGet() { return s_instance; }

    Platform& platform() { return platform_; }

    // --- scenes ---
    using SceneBuilder = std::function<void(Scene&)>;
    void registerScene(std::string name, SceneBuilder builder);
    bool hasScene(std::string_view name) const;
    // Deferred to the end of the current frame; throws FatalError for an unknown scene.
    void loadScene(const std::string& name);
    // At once; for boot and tests, never from inside a frame.
    void loadSceneNow(const std::string& name);
    Scene& activeScene() { return *active_; }
    Scene& survivorScene() { return *survivors_; }
    // Moves a root object (and its subtree) into the scene of survivors.
    void dontDestroyOnLoad(GameObject* obj);

    // First active object with that name or tag, in the active scene then the survivors.
    GameObject* find(std::string_view name) const;
    GameObject* findWithTag(std::string_view tag) const;
    std::vector<GameObject*> findAllWithTag(std::string_view tag) const;

    // --- resources: templates by path ("props/crate3"), instantiated on demand ---
    using TemplateBuilder = std::function<GameObject*(Scene&)>;
    void registerTemplate(std::string path, TemplateBuilder builder);
    bool hasTemplate(std::string_view path) const;
    // Creates an instance in the active scene; throws FatalError for an unknown path.
    GameObject* instantiate(std::string_view path, const glm::vec3& pos = glm::vec3(0.0f),
                            const glm::quat& rot = glm::quat(1, 0, 0, 0), GameObject* parent = nullptr);
    // Deferred to the end of the current step.
    void destroy(GameObject* obj);

    // Groups creations so that every component of a template exists before any gets awake.
    void beginBatch();
    void endBatch();

    // --- the frame ---
    void frame(double frameSeconds);
    // The same, with the real time of this frame given instead of read from the platform's clock
    // (a replay gives the frame times and clock readings that it recorded).
    void frame(double frameSeconds, double realTime);
    // Frames that are simulated but not drawn nor presented (a replay at double speed draws every
    // other one); on by default.
    void setDrawFrames(bool draw) { drawFrames_ = draw; }
    // Events and input, then the last state drawn again, without a frame: nothing moves, no time
    // passes (a replay held by its viewer).
    void redraw();
    // Inside frame(), from the moment the frame's time is taken to its end.
    bool frameUnderWay() const { return timeTaken_; }

    // Everything the clock holds between frames: with the same clock, the same frames give the
    // same fixed steps and the same times. frameCount is that of the next frame to run.
    struct ClockState {
        double delta = 0, unscaledDelta = 0, fixedDelta = 0;
        double time = 0, unscaledTime = 0, realTime = 0, fixedTime = 0;
        double timeScale = 1;
        double fixedOwed = 0;
        long long frameCount = 0;
    };
    ClockState clockState() const;
    void restoreClock(const ClockState& clock);
    void addSystem(EngineSystem* s);
    void removeSystem(EngineSystem* s);
    RoutineScheduler& routines() { return routines_; }
    // Tells every enabled component (onApplicationPause) and every system. The engine calls it at
    // the start of a frame when the platform's applicationPaused() has changed; tests may call it.
    void applicationPause(bool paused);

    // --- handlers by name ---
    // Calls the handler on the first component of obj that has it. False with a reason otherwise.
    bool callHandler(GameObject* obj, std::string_view handler, const HandlerArg& arg, std::string& error);
    // Delivers to every component of obj that has the handler; a missing receiver is no error.
    int sendMessage(GameObject* obj, std::string_view handler, const HandlerArg& arg);

    // Called by objects and components as their state changes.
    void componentAttached(Component* c);
    void componentEnabledChanged(Component* c);
    void objectActivityChanged(GameObject* obj);

    std::size_t liveComponentCount() const { return live_.size(); }
    // The components of the frame in the order they start, update and step; those created since
    // the last round of starts join at the next.
    const std::vector<Component*>& frameComponents() const { return live_; }

  private:
    void runPendingStarts();
    void mergeNewcomers();
    void flushDestroyed();
    void destroyNow(GameObject* obj);
    void destroyComponentNow(Component* c);
    void performSceneLoad(const std::string& name);
    void deliverEnableState(Component* c);
    void runFrame(double frameSeconds, const double* realTime);

    static inline Engine* s_instance = nullptr;
    Platform& platform_;
    std::unique_ptr<Scene> active_;
    std::unique_ptr<Scene> survivors_;
    std::unordered_map<std::string, SceneBuilder> sceneBuilders_;
    std::unordered_map<std::string, TemplateBuilder> templates_;
    std::string pendingScene_;

    std::vector<Component*> live_;        // sorted by execution order, creation order within
    std::vector<Component*> newcomers_;   // created since the last merge
    std::vector<Component*> startQueue_;  // scratch for start ordering
    std::vector<Component*> batch_;       // awaiting awake
    int batchDepth_ = 0;
    std::vector<GameObject*> toDestroy_;
    std::vector<EngineSystem*> systems_;
    RoutineScheduler routines_;
    double fixedOwed_ = 0;
    bool inFrame_ = false;  // inside frame()
    bool drawFrames_ = true;
    bool timeTaken_ = false;          // inside frame(), after its time was taken
    bool applicationPaused_ = false;  // as last told to the components
};

}  // namespace engine
