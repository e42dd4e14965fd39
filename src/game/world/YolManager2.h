#pragma once
// The endless road. A scene holds a fixed number of pre-built road pieces grouped in road sets;
// every fixed step the piece the camera has left behind goes to the front, so a chain of pieces
// always lies ahead of the car. Each set is laid down yolRepeats[n] times in a row; during its last
// repetition its pieces stay behind and the next set is laid out ahead of it, then takes over.
//
// The same manager keeps two weather emitters (rain or snow) leapfrogging one piece apart over the
// car, plays thunder at random intervals in the rain, and at night shows one random car from each
// of two groups of scene cars.
//
// Contracts: lengths in scene units along z, times in seconds. At most one piece and one emitter
// move per fixed step, so a piece must be longer than the camera travels in one step (top speed
// 289.5 x 3.23 units/s x 0.02 s = 18.7 units). Nothing is created after awake: the two emitters
// are instantiated there, road pieces and night cars are scene objects.

#include <array>
#include <span>
#include <string_view>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "engine/core/Component.h"
#include "engine/routine/Routine.h"

namespace engine {
class GameObject;
class Transform;
}  // namespace engine

namespace game {

class SoundManager;
class YolSet;

class YolManager2 : public engine::Component {
  public:
    // How fast a thunder clap's sky flash fades, full brightness per second.
    static constexpr float THUNDER_FLASH_FADE = 2.5f;
    std::string_view typeName() const override { return "YolManager2"; }

    static constexpr const char* RAIN_RESOURCE = "particles/my_rain";
    static constexpr const char* SNOW_RESOURCE = "particles/snow_low_2";
    static constexpr float FX_HEIGHT = 47.0f;             // emitters hang this high over the road
    static constexpr float NIGHT_CAR_PARK_Z = -10000.0f;  // local z of a night car not on show
    static constexpr float FIRST_THUNDER_INTERVAL = 10.0f;
    static constexpr int MIN_THUNDER_INTERVAL = 4, MAX_THUNDER_INTERVAL = 19;  // whole seconds
    static constexpr double THUNDER_DELAY = 0.75;                              // from the flash to the sound

    // --- configuration, set in the scene ---
    std::vector<int> yolRepeats;      // per road set, how many times in a row it is laid (>= 1)
    std::vector<YolSet*> yolSetleri;  // the road sets in cycle order; at least two
    float yolFarkToPass = 250.0f;     // camera beyond a piece's origin by this -> passed
    float yollarArasiFark = 250.0f;   // length of one piece: z between consecutive origins
    bool snowOn = false;
    bool rainOn = false;
    bool isNight = false;
    std::vector<engine::Transform*> leftCars, rightCars;
    glm::vec3 leftCarPosition{0.0f}, rightCarPosition{0.0f};
    // The rotation the rain resource is authored with (its slant); rain keeps it, snow falls
    // unrotated. Engine::instantiate places a resource at a given pose, so the scene states it.
    glm::quat rainRotation{1.0f, 0.0f, 0.0f, 0.0f};

    // --- live state ---
    int activeYolSetNo = 0;
    std::span<engine::Transform* const> activeYolSet;
    int activeYol = 0;
    int sonYol = 0;
    int curYolRepeat = 1;
    int nextActiveYolSetNo = 0;
    std::span<engine::Transform* const> nextActiveYolSet;
    std::array<engine::GameObject*, 2> fxParticles{nullptr, nullptr};
    int activefxNo = 0;
    engine::Transform* cameraTransform = nullptr;
    SoundManager* soundManager = nullptr;
    float thunderInterval = FIRST_THUNDER_INTERVAL;
    float thunderTimer = 0.0f;
    // Thunders whose sound has been asked for (after the delay); read by dumps and tests.
    int thundersPlayed = 0;

    void awake() override;
    void start() override;
    void fixedUpdate() override;

    virtual void initalizeYolParcalari();
    virtual void initYol(std::span<engine::Transform* const> yollar);
    virtual void setActive(std::span<engine::Transform* const> yollar);
    virtual void initSnow();
    virtual void initRain();
    virtual void initParticlePositions();
    virtual void initNightCars();
    virtual void resetNightCarPositions();
    virtual engine::Routine waitAndPlayThunderSound();

  protected:
    // The fixed step's three parts, in this order: the road's leapfrog, the weather emitters'
    // leapfrog (while it rains or snows), the thunder timer (while it rains).
    virtual void stepRoad(float camZ);
    virtual void stepWeather(float camZ);
    virtual void stepThunder(float dt);

  private:
    int repeatsOf(int setNo) const;
    int followingSet(int setNo) const;
    void createEmitters(const char* resource, const glm::quat& rotation);
};

}  // namespace game
