#pragma once
// What one run adds up to, for the results on the game-over screen and for dumps: kept by the HUD
// while the car is driven (RUNNING and not crashed), completed when the game-over screen pays.
//
// Units: speeds in the speedometer's unit, km/h; the distance is their integral over the time
// driven, so a car holding 100 for 36 s has driven 1 km. Times are seconds of game time (a pause
// adds nothing). Plain data: tracking a step allocates nothing.

namespace game {

struct RaceResults {
    int score = 0;  // the rounded score paid, one coin per point
    int coins = 0;
    double distanceKm = 0;
    float topSpeed = 0;
    double seconds = 0;
    int nearMisses = 0;
    int bestStreak = 0;
    // The best score of this car on this level after the run, and whether the run raised it.
    int best = 0;
    bool newBest = false;
    // The run has ended and the fields above are final.
    bool ended = false;

    // One step of driving at speed for dt seconds.
    void track(float speed, double dt) {
        if (!(dt > 0) || !(speed == speed)) return;  // a NaN speed adds nothing
        seconds += dt;
        distanceKm += static_cast<double>(speed) * dt / 3600.0;
        if (speed > topSpeed) topSpeed = speed;
    }
};

}  // namespace game
