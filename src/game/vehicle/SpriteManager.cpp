/*
 * Walks a texture offset over a grid of column by row cells, with curX, curY and nextFrameTime as
 * the shared state. start derives the cell size and shows the first cell, update moves on by at
 * most one cell per call, and Play rewinds without recomputing the cell size.
 */
#include "game/vehicle/SpriteManager.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/render/RenderComponents.h"

namespace game {

void SpriteManager::start() {
    renderer_ = gameObject()->getComponent<engine::Renderer>();
    frameDelay = 1.0f / fps;
    hDist = 1.0f / static_cast<float>(column);
    vDist = 1.0f / static_cast<float>(row);
    curX = 0;
    // The top row has the highest v offset, (row - 1) / row: 0.75 for four rows.
    curY = static_cast<float>(row - 1) / static_cast<float>(row);
    applyOffset();
    playing = true;
    nextFrameTime = static_cast<float>(engine::Time::time()) + frameDelay;
}

void SpriteManager::update() {
    if (!playing || engine::Time::time() < nextFrameTime) return;
    nextFrameTime = static_cast<float>(engine::Time::time()) + frameDelay;
    curX += hDist;
    // Repeated additions of hDist can end a hair under 1, and the tolerance still counts that as
    // the row's end.
    if (curX >= 1.0f - 1e-6f) {
        if (curY <= 1e-6f) {
            if (renderer_) renderer_->setEnabled(false);
            if (destroyable)
                startRoutine(destroyLater());
            else
                playing = false;
        }
        curX -= 1.0f;
        curY -= vDist;
    }
    applyOffset();
}

void SpriteManager::Play() {
    if (renderer_) renderer_->setEnabled(true);
    curX = 0;
    curY = static_cast<float>(row - 1) / static_cast<float>(row);
    applyOffset();
    playing = true;
}

void SpriteManager::applyOffset() {
    if (renderer_) renderer_->textureOffset = {curX, curY};
}

engine::Routine SpriteManager::destroyLater() {
    playing = false;
    co_await engine::waitSeconds(2);
    engine::Engine::get().destroy(gameObject());
}

}  // namespace game
