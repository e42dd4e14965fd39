#pragma once
// The garage tiles' pictures: each of the seven cars ("car_outside<N>" in its own paint) rendered
// in three-quarter view on a clear background with a soft shadow, by the window's renderer,
// once at boot, and registered as the textures "car_preview_0" .. "car_preview_6". Headless runs
// have no renderer and so no pictures; the tiles then draw their house panel.

namespace engine {
class GlRenderer;
}

namespace content {

// Needs the looks registered (registerLooks) and an engine with an active scene, which lends its
// objects for the moment of each picture. Pictures the renderer cannot make are left out (it logs).
void renderCarPreviews(engine::GlRenderer& renderer);

constexpr int CAR_PREVIEW_WIDTH = 280, CAR_PREVIEW_HEIGHT = 162;  // the tile's picture is 260 x 150 units

}  // namespace content
