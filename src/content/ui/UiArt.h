#pragma once
// The pictures of the menus and the HUD, painted on the CPU at boot (content/ui/Canvas.h): the
// menu background, the four level pictures, the thirteen flags (from assets/ui/flags.json), the
// icons (cash, lock, star, check, red mark, score-up arrow) and the HUD's buttons with their
// pressed and disabled looks. Registered in engine::Textures under the sprite names the scenes
// use, in the window and headless alike (the registry is CPU data; only a window uploads it).
// The car tiles' pictures "car_preview_N" are rendered from the cars' 3D looks once a window
// exists (content/looks/CarPreviews.h) and are absent headless.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace content {

// Paints (once per process) and registers every picture below. A missing or broken flags file is
// a broken build (throws engine::FatalError).
void registerUiArt();
// The same in steps, a picture (or a button's looks, or the flags) a step.
std::vector<std::function<void()>> uiArtSteps();

// Every name registerUiArt provides.
std::vector<std::string> uiArtNames();

// Sprites drawn as the house panels of the UI pass by design, never textured: the plain fill
// "white", and the buttons, round buttons, tiles and dialog backs (with their pressed and
// disabled names), which take the widget's colour.
bool isHousePanelSprite(std::string_view name);

// Where "focus_frame" has its ring, as a share of the picture's half width and height (the rest is
// room for its glow).
inline constexpr float FOCUS_FRAME_RING_X = 116.0f / 128.0f, FOCUS_FRAME_RING_Y = 52.0f / 64.0f;

// The pictures rendered from the cars once a window exists ("car_preview_0" ..).
bool isCarPreviewSprite(std::string_view name);

}  // namespace content
