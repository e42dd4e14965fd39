#pragma once
// The game's sound bank: every clip is synthesized here, seeded, at start-up (music on first use).
// Internal to content/sound; Sounds.h is the public face (paths, registration, scene channels).

#include <memory>

namespace engine {
class AudioClip;
}

namespace content::sound {

inline constexpr int ENGINE_COUNT = 7;  // one character per car index
inline constexpr int CRASH_COUNT = 3;
inline constexpr int HIT_COUNT = 3;
inline constexpr int SKID_COUNT = 3;
inline constexpr int PASS_COUNT = 4;
inline constexpr int BACKFIRE_COUNT = 3;
inline constexpr int BLOWOFF_COUNT = 3;
inline constexpr int THUNDER_COUNT = 3;
inline constexpr int CAR_HORN_COUNT = 3;
inline constexpr int MINIBUS_HORN_COUNT = 2;
inline constexpr int TRUCK_HORN_COUNT = 2;
inline constexpr int SCRAPE_COUNT = 2;
inline constexpr int MUSIC_COUNT = 8;  // 0: the menu piece; 1..7: the race tracks

enum class HornFamily { Car, Minibus, Truck };

// Loops (seamless, starting at a zero crossing).
std::shared_ptr<engine::AudioClip> makeEngineLoop(int car);
std::shared_ptr<engine::AudioClip> makeCarHorn(int car);
std::shared_ptr<engine::AudioClip> makeRain();
std::shared_ptr<engine::AudioClip> makeSiren();
std::shared_ptr<engine::AudioClip> makeCoinTicks();

// One-shots (start and end at silence).
std::shared_ptr<engine::AudioClip> makeTrafficHorn(HornFamily family, int variant);
std::shared_ptr<engine::AudioClip> makeCrash(int variant);
std::shared_ptr<engine::AudioClip> makeHit(int variant);
std::shared_ptr<engine::AudioClip> makeScrape(int variant);
std::shared_ptr<engine::AudioClip> makeSkid(int variant);
std::shared_ptr<engine::AudioClip> makeTrafficPass(int variant);
std::shared_ptr<engine::AudioClip> makeBackfire(int variant);
std::shared_ptr<engine::AudioClip> makeBlowOff(int variant);
std::shared_ptr<engine::AudioClip> makeThunder(int variant);
std::shared_ptr<engine::AudioClip> makePurchaseChime();
std::shared_ptr<engine::AudioClip> makeGuiWhoosh();
std::shared_ptr<engine::AudioClip> makeNearMissSting();

// Stereo music loops: 0 "music/menu1", 1..7 "music/1".."music/7".
std::shared_ptr<engine::AudioClip> makeMusic(int piece);

}  // namespace content::sound
