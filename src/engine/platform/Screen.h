#pragma once
// Screen measures as components read them, from the running engine's platform.

namespace engine {

class Screen {
  public:
    static int width();
    static int height();
    static float dpi();
    static void setKeepScreenOn(bool on);
};

}  // namespace engine
