#pragma once
// The graphics setting: how much the renderer draws, and the controller that sizes the 3D view to
// the machine. The options choose a quality (saved by the game); the renderer reads the choice in
// force every frame. The 3D view is drawn at `scale` of the window's width and height into a
// framebuffer of its own and stretched over the window; the UI is always drawn at full size.
//
// With AUTO the scale follows the measured frame time (DynamicScale): a few fixed steps, changed at
// most every half second, down quickly when frames run long, up slowly when they have room to
// spare, so a busy machine keeps its 60 frames per second without the picture pumping.

#include <array>
#include <optional>
#include <string_view>

namespace engine {

enum class GraphicsQuality { AUTO, LOW, MEDIUM, HIGH };

// "AUTO", "LOW", "MEDIUM", "HIGH": the saved texts, in the options' cycle order.
std::string_view graphicsQualityName(GraphicsQuality q);
// The quality named by a saved text (exact, upper case); nullopt for anything else.
std::optional<GraphicsQuality> parseGraphicsQuality(std::string_view name);
// AUTO -> LOW -> MEDIUM -> HIGH -> AUTO.
GraphicsQuality nextGraphicsQuality(GraphicsQuality q);

struct GraphicsProfile {
    float scale = 1.0f;            // the 3D view's share of the window's width and height
    bool dynamicScale = false;     // the scale follows the frame time (DynamicScale) instead
    float particleDensity = 1.0f;  // share of every emitter's rate and particle cap
    float sceneryReach = 1.0f;     // share of each scenery renderer's draw distance
    bool mirror = true;            // the cockpit's live mirror (its own switch, whatever the quality)
};
GraphicsProfile graphicsProfile(GraphicsQuality q);

// How much MEDIUM and LOW leave of the particles and of the scenery's reach; auto's last steps
// take the same.
struct GraphicsDetail {
    float particleDensity;
    float sceneryReach;
};
inline constexpr GraphicsDetail MEDIUM_DETAIL{0.6f, 0.75f}, LOW_DETAIL{0.35f, 0.5f};

// The choice in force, process-wide (main thread only). The game sets the quality from the saved
// value at boot and from the options; `--set render.scale=S` pins the scale whatever the quality.
class GraphicsSettings {
  public:
    static void setQuality(GraphicsQuality q);
    static GraphicsQuality quality();
    // A fixed scale held within [MIN_SCALE, 1] (logged when it had to be held), or none.
    static void setScaleOverride(std::optional<float> scale);
    static std::optional<float> scaleOverride();
    // The live mirror, switched in the options apart from the quality (on by default).
    static void setMirror(bool on);
    static bool mirror();
    // The profile of the quality, with the override applied (which also turns the dynamic scale off).
    static GraphicsProfile profile();

    static constexpr float MIN_SCALE = 0.5f;
};

// The dynamic scale's rules, fed one measured frame at a time (the renderer's clock, or synthetic
// times in tests). A frame's time is its work on the CPU plus its wait for the rasterizer, without
// the wait for the display.
//
// The steps first shrink the 3D view; a machine that still runs long at half scale (other work
// holds most of its cores, and a frame waits on the rest) then gets fewer particles and a shorter
// scenery reach, MEDIUM's and then LOW's, at half scale. A new load goes down as many steps at
// once as it looks to need; coming back is a step at a time, the detail first.
class DynamicScale {
  public:
    struct Step {
        float scale;
        float particleDensity;  // of every emitter (GraphicsProfile)
        float sceneryReach;     // of every scenery renderer's draw distance
        // A frame's cost at this step as a share of its cost at the first: the estimate of what a
        // step up will cost. The scale steps go by the scale (the frame's cost grows with it
        // between linearly and with the pixels; most of ours is in between); the detail steps by
        // what they were measured to save at half scale on a busy machine.
        float cost;
        // The cost if a frame were all pixels (it grows with the square of the scale): what a step
        // down saves at most, which a sudden load is judged by.
        constexpr float fillCost() const { return scale * cost; }
    };
    static constexpr std::array<Step, 6> STEPS{
        {{1.0f, 1.0f, 1.0f, 1.0f},
         {0.85f, 1.0f, 1.0f, 0.85f},
         {0.7f, 1.0f, 1.0f, 0.7f},
         {0.5f, 1.0f, 1.0f, 0.5f},
         {0.5f, MEDIUM_DETAIL.particleDensity, MEDIUM_DETAIL.sceneryReach, 0.465f},
         {0.5f, LOW_DETAIL.particleDensity, LOW_DETAIL.sceneryReach, 0.435f}}};
    static constexpr double BUDGET = 1.0 / 60.0;
    static constexpr double WINDOW = 0.5;  // seconds of frames judged together; the least spacing of changes
    // A frame over this is slow (what is left of the budget goes to showing it).
    static constexpr double SLOW = 0.9 * BUDGET;
    // Down a step when more than this share of a window's frames is slow, or its mean passes DOWN_MEAN.
    static constexpr double SLOW_SHARE = 0.1;
    static constexpr double DOWN_MEAN = 0.8 * BUDGET;
    // Up a step when the window had no slow frame and its mean, grown by the step's ratio of
    // scales, stays under UP_MEAN, for `calmNeeded` windows in a row.
    static constexpr double UP_MEAN = 0.65 * BUDGET;
    static constexpr int CALM_WINDOWS = 2;
    // A step down this soon after a step up means the step up failed: the next one waits twice as
    // long (up to MAX_CALM_WINDOWS), so a machine on the edge settles instead of pumping.
    static constexpr double FAILED_UP = 2.0;
    static constexpr int MAX_CALM_WINDOWS = 32;
    // A step up that has held this long halves that wait again (down to CALM_WINDOWS).
    static constexpr double TRUSTED_UP = 8.0;
    // Longer frames are stalls (a scene load, a dragged window) and say nothing about the load.
    static constexpr double STALL = 0.25;

    // Back to full scale, the history forgotten.
    void reset();
    // One frame of `seconds` that ended at `now` (seconds on any steady clock). True when the
    // scale changed with it.
    bool addFrame(double now, double seconds);

    int step() const { return step_; }
    static const Step& at(int step) { return STEPS[static_cast<std::size_t>(step)]; }
    const Step& current() const { return at(step_); }
    float scale() const { return current().scale; }
    int calmNeeded() const { return calmNeeded_; }

  private:
    void change(int step, double now);

    int step_ = 0;
    double windowStart_ = -1;
    int frames_ = 0, slow_ = 0;
    double sum_ = 0;
    int calm_ = 0;
    int calmNeeded_ = CALM_WINDOWS;
    double lastUp_ = -1e9;
    bool onTrial_ = false;  // the last change was a step up, not yet trusted
};

}  // namespace engine
