#pragma once
// The windowed backend: an SDL2 window with an OpenGL 3.3 core context (functions through
// libepoxy), the real clock, and the machine's input moved into engine::Input each frame: fingers
// as touches, the mouse as one touch, keys, game controllers (hot-plugged) and an accelerometer
// where one exists. What a key, a button or a stick does is the game's business: the backend only
// reports them (SdlGamepads for the controllers).
//
// Screen measures are in drawable pixels (high-DPI aware): touches, the viewport and the UI all
// use the same pixels, origin bottom-left as Input wants.

#include <memory>
#include <string>
#include <vector>

#include "engine/platform/ApplicationPause.h"
#include "engine/platform/Platform.h"
#include "engine/platform/SdlGamepads.h"

struct SDL_Window;
union SDL_Event;

namespace engine {

class VirtualPadFeed;

struct SdlWindowOptions {
    int width = 1280, height = 720;  // window size in screen units (not pixels on high-DPI)
    bool fullscreen = false;         // desktop-sized borderless fullscreen
    bool vsync = true;               // adaptive where the driver has it, else plain
    std::string title = "Nearmiss";
    std::string virtualPadFile;  // window tests: a virtual controller driven by this file (VirtualPadFeed.h)
    // Threads of Mesa's software renderer (LP_NUM_THREADS), set before the GL driver loads unless
    // the environment names it already; 0: the driver's default (every core).
    int softwareThreads = 0;
};

class SdlPlatform final : public Platform {
  public:
    // Opens the window and its GL 3.3 core context. On failure (no display, no GL 3.3, no window)
    // returns nullptr with a message for the player in `error`; SDL is left shut down.
    static std::unique_ptr<SdlPlatform> create(const SdlWindowOptions& options, std::string& error);
    ~SdlPlatform() override;
    SdlPlatform(const SdlPlatform&) = delete;
    SdlPlatform& operator=(const SdlPlatform&) = delete;

    bool headless() const override { return false; }
    void beginFrame(double frameSeconds) override;
    void present() override;
    int screenWidth() const override { return drawableW_; }
    int screenHeight() const override { return drawableH_; }
    float screenDpi() const override { return dpi_; }
    double realTime() const override;
    void setKeepScreenOn(bool on) override;
    bool openUrl(const std::string& url) override;
    void setClipboardText(const std::string& text) override;
    std::string systemLanguage() const override;
    bool hasAccelerometer() const override { return accelerometer_ != nullptr; }

    void setFullscreen(bool on);
    bool fullscreen() const { return fullscreen_; }
    bool vsyncOn() const { return swapInterval_ != 0; }
    SDL_Window* window() const { return window_; }
    // Seconds the last frame really took (clamped), for the windowed loop's frame length.
    double measureFrame();
    // Moves the pause causes by a system event (focus, minimise, hide, background) and names the
    // cause; false for the events that concern none of them.
    static bool pauseEvent(const SDL_Event& e, ApplicationPause& causes, ApplicationPause::Cause& cause);

  private:
    SdlPlatform() = default;
    void handle(const SDL_Event& e);
    void trackPause(const SDL_Event& e);
    void openAccelerometer();
    void refreshDrawableSize();
    int fingerSlot(long long touchId, long long fingerId, bool allocate);

    static constexpr int HIDDEN_FRAME_MS = 100;  // a frame's length while the window is out of view
    // Since the window went out of view: when, and how many frames went by undrawn. Logged when
    // it is back, so a test (or a player's log) can see the loop slept rather than spun.
    unsigned long long hiddenSinceMs_ = 0;
    long long hiddenFrames_ = 0;
    SDL_Window* window_ = nullptr;
    void* glContext_ = nullptr;
    int drawableW_ = 0, drawableH_ = 0;
    int windowW_ = 0, windowH_ = 0;
    float dpi_ = 0;
    bool fullscreen_ = false;
    int swapInterval_ = 0;
    unsigned long long counterStart_ = 0, lastFrameCounter_ = 0;
    double counterFreq_ = 1;

    void* accelerometer_ = nullptr;  // SDL_Sensor*
    bool mouseDown_ = false;
    // SDL finger ids are 64-bit and arbitrary; each live finger gets a small slot, its touch id.
    struct FingerSlot {
        long long touchId = 0, fingerId = 0;
        bool used = false;
    };
    FingerSlot fingers_[10];
    ApplicationPause pauseCauses_;
    SdlGamepads gamepads_;
    std::unique_ptr<VirtualPadFeed> virtualPad_;
};

}  // namespace engine
