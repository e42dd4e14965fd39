#pragma once
// A particle emitter as data. Headless runs keep and change its state (playing or not, what it
// emits) exactly as the windowed game does; the GL renderer reads it to spawn and draw particles.
// Emission happens in a box around the object, particles start along `direction` in the object's
// space (so rotating the object slants the fall) and die after `lifetime` or below `killBelowY`.

#include <string>
#include <string_view>

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "engine/core/Component.h"

namespace engine {

class ParticleSystem : public Component {
  public:
    std::string_view typeName() const override { return "ParticleSystem"; }

    // --- emission ---
    float emissionRate = 100.0f;                   // particles per second while playing
    int maxParticles = 1000;                       // the renderer's pool size; never grows during play
    glm::vec3 boxHalfExtents{50.0f, 1.0f, 50.0f};  // emission volume, object space, scene units
    glm::vec3 direction{0.0f, -1.0f, 0.0f};        // start direction, object space (normalised on use)
    float startSpeed = 60.0f;                      // scene units per second
    float speedJitter = 0.1f;                      // fraction of startSpeed, either way
    float lifetime = 2.0f;                         // seconds
    float killBelowY = -1.0f;                      // world y under which a particle dies at once
    float gravity = 0.0f;                          // extra downward acceleration, units/s^2
    // How far a particle drifts sideways (snow sways, rain does not), scene units.
    float sway = 0.0f;
    // How widely start directions scatter around `direction`: 0 all along it, 1 about a
    // hemisphere, more nearly every way (sparks and debris of a burst).
    float spread = 0.0f;
    // A world velocity added to every particle at its start (an emitter riding on something
    // moving throws its particles along with it).
    glm::vec3 inheritVelocity{0.0f};

    // --- looks: what a renderer needs to draw one particle ---
    std::string texture;       // named texture resource; empty: a plain quad
    glm::vec4 color{1.0f};     // linear RGBA
    float size = 0.5f;         // scene units
    float stretch = 1.0f;      // >1 draws a streak along the velocity (rain)
    bool fadeWithAge = false;  // fades out over its life (embers) instead of vanishing at its end
    // Particles blend over the opaque world (draw order 3000) unless the object carries a
    // MaterialOverride.
    bool playOnAwake = true;

    void awake() override {
        if (playOnAwake) play();
    }
    // Starts emitting. Playing again while playing changes nothing.
    void play() {
        if (!playing_) ++playCount_;
        playing_ = true;
    }
    // Stops emitting; particles already out live their life in the windowed game.
    void stop() { playing_ = false; }
    bool isPlaying() const { return playing_; }
    // How many times emission was (re)started: lets tests tell a steady emitter from a restarted one.
    int playCount() const { return playCount_; }

    // Throws `count` particles at once from where the emitter is now, playing or not (sparks at a
    // contact). The renderer takes each burst once, in its next frame, within maxParticles.
    void emitBurst(int count) {
        if (count <= 0) return;
        ++burstSerial_;
        burstCount_ = count;
    }
    // Bursts asked for so far, and the size of the last one.
    int burstSerial() const { return burstSerial_; }
    int lastBurstCount() const { return burstCount_; }

  private:
    bool playing_ = false;
    int playCount_ = 0;
    int burstSerial_ = 0;
    int burstCount_ = 0;
};

}  // namespace engine
