#pragma once
// The OpenGL 3.3 core renderer (shaders kept GLES 3.0-compatible for a phone build). An engine
// system: its render() hook draws the active scene (and the survivors) as the camera tagged
// "MainCamera" sees it: the sky, every enabled Renderer with its mesh and material, lit by the
// scene's lights and fogged per its Environment, transparent items sorted back to front, then
// the particle systems, then the UI widgets (UiPass), then any pending screenshot is written. Only created
// with a window: the headless backend never gets one. The graphics setting in force (Graphics.h)
// sizes the 3D view (drawn into a framebuffer of its own when smaller than the window, then
// stretched over it; the UI always at full size), thins the particles and shortens the scenery.
// Before the screen's view, every enabled camera with a target texture (Camera::targetTexture) is
// drawn into that texture, which the screen's view then shows where a Renderer names it.

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Engine.h"

namespace engine {

class GameObject;
class Platform;
struct TextureData;

class GlRenderer final : public EngineSystem {
  public:
    // Needs a current GL 3.3 context. Shader failures are logged; the renderer then clears the
    // screen to the sky colour and draws nothing else, rather than stop the game.
    explicit GlRenderer(Platform& platform);
    ~GlRenderer() override;
    GlRenderer(const GlRenderer&) = delete;
    GlRenderer& operator=(const GlRenderer&) = delete;

    void render() override;
    void sceneUnloading() override;

    // What the last frame drew, for tests and the benchmark.
    struct Stats {
        int drawn = 0;        // mesh draws
        int triangles = 0;    // of those draws
        int culled = 0;       // renderers outside the view, not drawn
        int transparent = 0;  // of which blended
        int lights = 0;       // point and spot lights used
        int particles = 0;    // live particles drawn
        int widgets = 0;      // UI widgets drawn
        int viewWidth = 0;    // pixels of the 3D view (fewer than the window's when scaled down)
        int viewHeight = 0;
        float particleDensity = 1;  // of the emitters' rates and caps, as the graphics setting has it
        float sceneryReach = 1;     // of the scenery's draw distances
        // The views drawn into textures before the screen's (a mirror), and what they drew; not
        // counted in the figures above.
        int targetViews = 0;
        int targetDrawn = 0;
        int targetTriangles = 0;
    };
    const Stats& lastFrame() const;

    // A picture of some objects made away from the screen (a framebuffer), for the UI: the object
    // `root` and its active children as `camera` (an object with a Camera) sees them, lit by the
    // lights and the Environment found under root (the defaults otherwise). No particles, no UI.
    struct OffscreenView {
        const GameObject* root = nullptr;
        const GameObject* camera = nullptr;
        int width = 256, height = 160;  // pixels of the picture handed back
        bool transparent = true;        // a clear background (alpha 0) instead of the sky
        int supersample = 3;            // drawn this many times larger and filtered down: smooth edges
    };
    // The picture as RGBA rows bottom to top, straight alpha, not repeating; width 0 when it could
    // not be made (logged). The screen's next frame is not affected.
    TextureData renderOffscreen(const OffscreenView& view);

    // Uploads these registered textures now (names not registered are skipped, and looked up
    // again when drawn): the first draw of each then costs nothing extra. On a software renderer
    // an upload and its mipmaps build code for the texture's kind, tens of milliseconds, which a
    // loading screen can take instead of the first frame of the screen that shows them.
    void preloadTextures(const std::vector<std::string>& names);

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine
