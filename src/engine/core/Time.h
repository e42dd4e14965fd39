#pragma once
// Engine time, read by components as a static facade (the engine writes it once per frame and
// once per fixed step). All values in seconds.

namespace engine {

class Time {
  public:
    static constexpr double FIXED_STEP = 0.02;
    static constexpr double TARGET_FRAME = 1.0 / 60.0;

    // Frame time scaled by timeScale; inside fixedUpdate, the fixed step (scaled).
    static float deltaTime() { return static_cast<float>(s_inFixedStep ? s_fixedDelta : s_delta); }
    static float unscaledDeltaTime() { return static_cast<float>(s_unscaledDelta); }
    // The frame's time exactly as the engine was given it.
    static double unscaledDeltaSeconds() { return s_unscaledDelta; }
    static float fixedDeltaTime() { return static_cast<float>(FIXED_STEP); }
    // Game time: the sum of scaled frame times (or fixed steps, inside fixedUpdate).
    static double time() { return s_inFixedStep ? s_fixedTime : s_time; }
    static double unscaledTime() { return s_unscaledTime; }
    // Time since start as the platform's clock tells it (simulated in headless runs).
    static double realtimeSinceStartup() { return s_realTime; }
    static float timeScale() { return static_cast<float>(s_timeScale); }
    static void setTimeScale(float scale) { s_timeScale = scale < 0 ? 0 : scale; }
    static long long frameCount() { return s_frameCount; }
    static bool inFixedStep() { return s_inFixedStep; }

  private:
    friend class Engine;
    static void reset();
    static inline double s_delta = 0, s_unscaledDelta = 0, s_fixedDelta = FIXED_STEP;
    static inline double s_time = 0, s_unscaledTime = 0, s_realTime = 0, s_fixedTime = 0;
    static inline double s_timeScale = 1;
    static inline long long s_frameCount = 0;
    static inline bool s_inFixedStep = false;
};

}  // namespace engine
