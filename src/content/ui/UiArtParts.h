#pragma once
// The painters behind content/ui/UiArt.h, one per picture, each on a canvas of its own size.

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "content/ui/Canvas.h"

namespace content::art {

// Icons and button faces (UiArtIcons.cpp).
Canvas paintCash();
Canvas paintRedMark();
Canvas paintPremiumStar();
Canvas paintLock();
Canvas paintCheck();
// A gold cup: an unlocked achievement.
Canvas paintTrophy();
// The game-over screen's game-services keys: a podium (leaderboard) and a cup (achievements).
Canvas paintLeaderboardKey(bool pressed);
Canvas paintTrophyKey(bool pressed);
Canvas paintScoreUp();
Canvas paintPedal(bool gas, bool pressed);
Canvas paintArrow(bool right, bool pressed);
Canvas paintPause(bool pressed);
Canvas paintClose(bool pressed);
Canvas paintSelektor(bool pressed);
Canvas paintCameraView(bool pressed);
Canvas paintWheel();
Canvas paintDirtyLens();
Canvas paintWhiteThunder();
Canvas paintSliderFill();
Canvas paintFocusFrame();

// Scenes (UiArtScenes.cpp).
Canvas paintMenuBackground();
enum class Place { JAPAN, SUBURB, DESERT, FOREST };
Canvas paintLevel(Place place);

// The flags of assets/ui/flags.json, by language name ("Turkish" ..). Throws engine::FatalError
// when the file is missing or not what it should be.
std::map<std::string, Canvas> paintFlags(const std::filesystem::path& file);
// The languages the flags file has flags for (none when it cannot be read).
std::vector<std::string> flagLanguages(const std::filesystem::path& file);

}  // namespace content::art
