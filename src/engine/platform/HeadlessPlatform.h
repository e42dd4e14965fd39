#pragma once
// No window, no audio device: frames of exactly the length asked for, a simulated clock, and
// input that only the script runner and tests queue.

#include <string>
#include <vector>

#include "engine/platform/Platform.h"

namespace engine {

class HeadlessPlatform final : public Platform {
  public:
    HeadlessPlatform(int width = 1280, int height = 720) : width_(width), height_(height) {}

    bool headless() const override { return true; }
    void beginFrame(double frameSeconds) override { clock_ += frameSeconds; }
    int screenWidth() const override { return width_; }
    int screenHeight() const override { return height_; }
    double realTime() const override { return clock_; }
    // Headless runs open nothing; the address is remembered so tests can see what was asked.
    bool openUrl(const std::string& url) override;
    const std::vector<std::string>& openedUrls() const { return opened_; }
    void setLanguage(std::string lang) { language_ = std::move(lang); }
    std::string systemLanguage() const override { return language_; }
    // A phone has an accelerometer; tests switch it off to stand in for a desktop.
    void setHasAccelerometer(bool on) { accelerometer_ = on; }
    bool hasAccelerometer() const override { return accelerometer_; }
    // The system takes the game away or gives it back (tests stand in for a phone's home button).
    void setApplicationPaused(bool paused) { applicationPaused_ = paused; }
    void setWindowShown(bool shown) { windowShown_ = shown; }

  private:
    int width_, height_;
    double clock_ = 0;
    std::vector<std::string> opened_;
    std::string language_ = "English";
    bool accelerometer_ = true;
};

}  // namespace engine
