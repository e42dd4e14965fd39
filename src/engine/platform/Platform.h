#pragma once
// What the engine needs of the machine it runs on. The headless backend serves tests and the
// autopilot demo; the SDL2 backend (window, GL, real input) implements the same interface.

#include <filesystem>
#include <string>

namespace engine {

class Platform {
  public:
    virtual ~Platform() = default;

    virtual bool headless() const = 0;
    // Called at the start of every frame with the frame's length: moves OS events into Input.
    virtual void beginFrame(double frameSeconds) = 0;
    // Shows the finished frame (swap buffers); nothing headless. While the window is not shown
    // it waits a little instead, for the next system event at most: frames go on, slowly.
    virtual void present() {}
    virtual int screenWidth() const = 0;
    virtual int screenHeight() const = 0;
    // Dots per inch when the screen reports it, else 0.
    virtual float screenDpi() const { return 0.0f; }
    // Seconds since start on the platform's clock (simulated headless).
    virtual double realTime() const = 0;

    virtual bool quitRequested() const { return quit_; }
    virtual void requestQuit() { quit_ = true; }
    // false lets the screen sleep as the system decides; true keeps it awake.
    virtual void setKeepScreenOn(bool on) { keepScreenOn_ = on; }
    bool keepScreenOn() const { return keepScreenOn_; }
    // Opens an address in the user's browser or store; false when it cannot. The setting
    // platform.openUrl=log opens nothing on any platform: the address is logged ("would open …")
    // and the call reports that no browser came up, as window tests and kiosks want.
    virtual bool openUrl(const std::string& url) = 0;
    // Puts text on the system clipboard (the player can paste an address that did not open).
    virtual void setClipboardText(const std::string& text) { clipboard_ = text; }
    const std::string& clipboardText() const { return clipboard_; }
    // The user's preferred language as an English name ("English", "Turkish"), or "".
    virtual std::string systemLanguage() const { return {}; }
    virtual void setTargetFrameRate(int fps) { targetFps_ = fps; }
    int targetFrameRate() const { return targetFps_; }
    // Whether the machine has an accelerometer. The headless machine is a phone: scripts tilt it.
    virtual bool hasAccelerometer() const { return true; }
    // Whether the system has taken the game away (focus lost, minimised, sent to the background).
    // The engine tells its components and systems of each change at the start of a frame
    // (onApplicationPause), so the game can pause itself and hold its music.
    bool applicationPaused() const { return applicationPaused_; }
    // Whether a drawn frame can be seen: false while the window is minimised or hidden or the
    // application is in the background. The engine draws nothing then.
    bool windowShown() const { return windowShown_; }

  protected:
    bool quit_ = false;
    bool keepScreenOn_ = false;
    int targetFps_ = 60;
    bool applicationPaused_ = false;
    std::string clipboard_;
    bool windowShown_ = true;
};

}  // namespace engine
