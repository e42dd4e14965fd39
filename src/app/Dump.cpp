// The state as scripts and tests read it: one JSON object on one line. Fields exist only where the
// current scene has what they describe; names never change once printed.

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>

#include <nlohmann/json.hpp>

#include "app/Game.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/JsonText.h"  // dumps survive texts that are not UTF-8
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/platform/Platform.h"
#include "engine/platform/Screen.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderComponents.h"
#include "engine/ui/Localization.h"
#include "engine/ui/Notice.h"
#include "engine/ui/UIRoot.h"
#include "engine/ui/Widgets.h"
#include "game/ads/LocalAdService.h"
#include "game/ads/MyVideoAdManager.h"
#include "game/gameservices/MyGameCenterManagerGlobal.h"
#include "game/gameservices/ServiceScreens.h"
#include "game/input/Controls.h"
#include "game/input/GUIButton.h"
#include "game/menu/MManager.h"
#include "game/menu/MenuButton.h"
#include "game/menu/MenuFocus.h"
#include "game/race/Autopilot.h"
#include "game/race/DailyRun.h"
#include "game/race/FirstRaceHint.h"
#include "game/race/GameStateManager.h"
#include "game/race/Globals.h"
#include "game/race/HUDManager.h"
#include "game/race/RaceReplay.h"
#include "game/race/RaceResults.h"
#include "game/save/SaveGameManager.h"
#include "game/save/SecureSaveGameManager.h"
#include "game/sound/SoundManager.h"
#include "game/traffic/RandomCarSpawner.h"
#include "game/traffic/TrafficMover.h"
#include "game/vehicle/CameraShakerMover.h"
#include "game/vehicle/CarCollisionDetector.h"
#include "game/vehicle/CarMover.h"
#include "game/vehicle/CrashEffects.h"
#include "game/vehicle/RearViewMirror.h"
#include "game/vehicle/SpeedStreaks.h"

namespace app {

namespace {

using json = nlohmann::ordered_json;
using GSM = game::GameStateManager;

// Numbers print exactly, as the shortest text that reads back as the same value of their own
// type: a float's text is the float's (0.4, not the 0.4000000059604645 of its double), so the
// pause's time scale of 1e-8 prints as 1e-08. JSON numbers are doubles: a float goes through the
// double nearest to its shortest text, which prints as that text again.
double exact(float v) {
    // NaN and the infinities have no shortest decimal text to go through, so they are only widened
    // to double.
    if (!std::isfinite(v)) return v;
    // A float's shortest text needs at most nine digits plus sign, point and exponent, about 15
    // characters as in -1.2345678e-38, so 32 bytes always hold it and the result's error code need
    // not be looked at.
    char text[32];
    // to_chars writes no terminator. The capacity is given one byte short so that the '\0' strtod
    // needs has room after the longest text.
    const auto end = std::to_chars(text, text + sizeof text - 1, v).ptr;
    *end = '\0';
    // For 0.4f the text is "0.4", and strtod gives the double nearest to 0.4, whose own shortest
    // text is "0.4" again. strtod takes its decimal sign from the C locale, so this holds while
    // that sign is a point.
    return std::strtod(text, nullptr);
}
// Doubles already are what JSON numbers hold. Without this overload a double argument would be
// narrowed to float without a word and lose digits, so callers can wrap any floating value in
// exact() whatever its type.
double exact(double v) {
    return v;
}

// Makes an owned copy of a view, for use as a JSON value or as an object key, so the document does
// not depend on how long the viewed text lives.
std::string str(std::string_view s) {
    return std::string(s);
}

// The buttons and sliders a finger could press now (the topmost at their centre), each with its
// centre in pixels, origin bottom-left as touches are given: where a player, or a window test's
// mouse, would press them.
json reachableButtons() {
    // Started as an object rather than a default json, so that a screen without buttons prints {}
    // and not null.
    json buttons = json::object();
    // The hit test and the pixel conversion below both go through UIRoot; without one there is
    // nothing to press.
    if (!engine::UIRoot::instance()) return buttons;
    for (const engine::UICollider* c : engine::UICollider::all()) {
        engine::GameObject* o = c->gameObject();
        // The name becomes the key, so a nameless object cannot be listed. Two reachable buttons
        // of the same name share one key, and the later one in the collider list wins.
        if (!c->hitTestable() || o->name().empty()) continue;
        // Only these three kinds are listed. Colliders of other kinds are skipped as entries, yet
        // the hit test below may still return one of them, which is how a panel lying over a
        // button keeps it out of the list.
        if (!o->getComponent<game::MenuButton>() && !o->getComponent<game::GUIButton>() &&
            !o->getComponent<engine::UISlider>())
            continue;
        // The object's own position serves as the centre, both for the hit test and for the point
        // printed.
        const glm::vec3 at = o->transform()->position();
        // A button counts only if it is itself what a press at its centre would hit. One whose
        // centre is covered is left out even when its edges still show.
        if (engine::UIRoot::hitTest({at.x, at.y}) != o) continue;
        const glm::vec2 px = engine::UIRoot::uiToPixels({at.x, at.y});
        // Two numbers in braces become a JSON array, so an entry reads "name": [x, y].
        buttons[o->name()] = {exact(px.x), exact(px.y)};
    }
    return buttons;
}

// The shown labels that the renderer could not fit into their boxes, or whose text it drew past
// the edge of the screen (window only: headless, nothing is drawn). Panels on their way in are
// partly off screen by nature; a label wholly off screen is waiting, not clipped.
json labelsNotFitting() {
    // An array from the start, so that "everything fits" prints as [] and not null.
    json out = json::array();
    // UI positions are measured from the middle of the screen, so the x of its right edge is half
    // its width. The 0 passed as y plays no part, since only x is taken.
    const float halfW = engine::UIRoot::pixelsToUi({static_cast<float>(engine::Screen::width()), 0}).x;
    const float halfH = engine::UIRoot::UI_HEIGHT * 0.5f;
    // Labels can live in either scene, and the player sees both at once, so both are walked.
    for (engine::Scene* scene :
         {&engine::Engine::get().activeScene(), &engine::Engine::get().survivorScene()})
        for (const auto& obj : scene->objects())
            for (const auto& c : obj->components()) {
                const auto* l = dynamic_cast<const engine::UILabel*>(c.get());
                // Without a valid drawn size there is nothing to measure, and an empty or almost
                // fully transparent label cannot look wrong to the player. Alpha is the final one,
                // so a label faded out through its parents should not raise a report.
                if (!l || !l->visible() || !l->drawn.valid || l->text.empty() || l->finalAlpha() <= 0.002f)
                    continue;
                // The box is the size the renderer really drew, centred on the label's position,
                // not the size the label was given.
                const glm::vec2 at = l->uiPosition(), half = l->drawn.size * 0.5f;
                // Wholly outside means past one edge with the near side too. With halfW at 640, a
                // label at x 700 and 100 wide starts at 650 and is off screen; at x 620 it starts
                // at 570 and is not.
                const bool offScreen = at.x - half.x > halfW || at.x + half.x < -halfW ||
                                       at.y - half.y > halfH || at.y + half.y < -halfH;
                // Half a unit of slack keeps rounding at the edge from being reported. With halfW
                // at 640, the label at x 620 and 100 wide ends at 670, past 640.5, and is clipped;
                // one ending at 640.4 is not.
                const bool clipped =
                    !offScreen && (at.x - half.x < -halfW - 0.5f || at.x + half.x > halfW + 0.5f ||
                                   at.y - half.y < -halfH - 0.5f || at.y + half.y > halfH + 0.5f);
                // Text that does not fit its box is reported even when the label is off screen;
                // only the clipping test excuses those. The object's name is added once per
                // failing label, so a name can appear twice.
                if (!l->drawn.fits || clipped) out.push_back(obj->name());
            }
    return out;
}

}  // namespace

// Builds the dump section by section. Keys print in the order they are assigned here, because the
// json type is the ordered one. A section tied to an object is guarded by a lookup of that object
// and its component, so a missing key means that the object is not there, while sections fed from
// statics print in any scene. replayJson() parses this text back, so it must stay one valid JSON
// value.
std::string Game::dumpJson() const {
    auto& eng = *engine_;
    json j;
    j["frame"] = engine::Time::frameCount();
    j["time"] = exact(engine::Time::time());
    j["realTime"] = exact(engine::Time::realtimeSinceStartup());
    j["timeScale"] = exact(engine::Time::timeScale());
    j["scene"] = eng.activeScene().name();
    // A daily run (or its replay): its day, the day's best and the last seven days' bests.
    if (const std::string day = game::DailyRun::currentDate(); !day.empty())
        j["daily"] = {{"date", str(day)},
                      {"best", game::DailyRun::bestOf(day)},
                      {"lastDays", game::DailyRun::lastDays(day, 7)}};
    j["gameState"] = str(game::toString(GSM::gameState));
    j["carState"] = str(game::toString(GSM::carState));
    j["carHitState"] = str(game::toString(GSM::carHitState));
    j["controllerMode"] = str(game::toString(GSM::controllerMode));
    j["accelerationMode"] = str(game::toString(GSM::accelerationMode));

    // The car is found by tag, not by name; in scenes without a tagged body carrying a CarMover
    // the "car" key is absent.
    if (engine::GameObject* body = eng.findWithTag("body")) {
        if (auto* car = body->getComponent<game::CarMover>()) {
            j["car"] = {{"speed", exact(car->getSpeed())},
                        {"gear", car->curGear},
                        {"rpm", exact(car->curRpm)},
                        {"horizontal", exact(car->getHorizontal())},
                        {"x", exact(car->getPosX())},
                        {"z", exact(car->getPosZ())},
                        {"enabled", car->enabled()},
                        {"changingGear", car->changingGear},
                        {"maxSpeed", exact(car->getMaxSpeed())},
                        // The pedals as the car drives by them: the touch controls' or the keys'.
                        {"gasPressed", car->gasPressed || car->gasOn},
                        {"brakePressed", car->brakePressed || car->brakeOn},
                        {"spotlight", car->spotLight && car->spotLight->enabled()}};
        }
    }
    if (engine::GameObject* s = eng.find("RandomCarSpawner")) {
        if (auto* spawner = s->getComponent<game::RandomCarSpawner>()) {
            json active = json::array();
            for (const game::TrafficMover* tm : spawner->activeTrafficList)
                active.push_back({{"lane", tm->getLaneNo()},
                                  {"x", exact(tm->getPosX())},
                                  {"z", exact(tm->getPosZ())},
                                  {"speed", exact(tm->getSpeed())},
                                  {"big", tm->isBig},
                                  {"speedy", tm->isSpeedy},
                                  {"ambulance", tm->isAmbulance}});
            // Active vehicles are listed one by one, parked ones only counted.
            j["traffic"] = {{"maxActive", spawner->maxActiveTrafficNo},
                            {"parked", spawner->passiveTrafficList.size()},
                            {"active", active}};
        }
    }
    json hasCar = json::array();
    for (bool b : game::Globals::hasCar) hasCar.push_back(b);
    j["globals"] = {{"totalCoins", game::Globals::totalCoins},
                    {"hasCar", hasCar},
                    {"hasLevel1", game::Globals::hasLevel1},
                    {"hasLevel2", game::Globals::hasLevel2},
                    {"hasLevel3", game::Globals::hasLevel3},
                    {"selectedCar", game::Globals::selectedCar},
                    {"selectedLevel", str(game::toString(GSM::selectedLevel))},
                    {"trafficWarmedUp", game::Globals::trafficWarmedUp}};
    // What the preference store holds for the player's progress and choices (in a fresh process:
    // what the last run confirmed to disk).
    using SGM = game::SaveGameManager;
    // These values are read through the save managers, whereas "globals" above shows the variables
    // in memory. The two can differ, so a test can tell a changed value from a saved one.
    j["saved"] = {{"totalCoins", game::SecureSaveGameManager::getTotalCoins()},
                  {"bestScore", exact(SGM::getBestSprintScoreNormal())},
                  {"steering", SGM::getSteeringMode()},
                  {"acceleration", SGM::getAccelerationMode()},
                  {"language", SGM::getLanguage()},
                  {"graphics", SGM::getGraphicsQuality()},
                  {"soundVolume", exact(SGM::getSoundVolume())},
                  {"musicVolume", exact(SGM::getMusicVolume())},
                  {"motionEffects", SGM::getMotionEffects()},
                  {"cameraView", SGM::getCameraView()},
                  {"mirror", SGM::getMirror()},
                  {"firstRaceHintSeen", SGM::getFirstRaceHintSeen()},
                  {"keyBindings", SGM::getKeyBindings()}};
    j["motionEffects"] = game::Globals::motionEffects;
    // The race's view and whether the door mirror is live.
    j["cameraView"] = game::Globals::cameraView == game::Globals::CameraView::CHASE ? "CHASE" : "COCKPIT";
    j["mirror"] = game::RearViewMirror::wanted();
    // What the speed effects show: the main camera's field of view and eye offset, and the streaks.
    if (engine::GameObject* cam = eng.findWithTag("MainCamera")) {
        if (auto* follow = cam->getComponent<game::CameraShakerMover>()) {
            json camera = {
                {"fieldOfView", exact(follow->shownFieldOfView)},
                {"vibration",
                 {exact(follow->vibration.x), exact(follow->vibration.y), exact(follow->vibration.z)}}};
            // The streaks are an extra of the camera section: without their object only this key
            // is missing, the rest of "camera" still prints.
            if (engine::GameObject* so = eng.find("SpeedStreaks"))
                if (auto* streaks = so->getComponent<game::SpeedStreaks>())
                    camera["streaks"] = exact(streaks->strength);
            j["camera"] = camera;
        }
    }
    // Static counters, printed whether or not a race is loaded, so outside a race they show
    // whatever was last left in them.
    j["stats"] = {{"timesCrashed", GSM::timesCrashed},
                  {"timesBrakePressed", GSM::timesBrakePressed},
                  {"nearMisses", game::CarCollisionDetector::nearMisses}};
    if (engine::GameObject* s = eng.find("SoundManager")) {
        if (auto* sm = s->getComponent<game::SoundManager>()) {
            std::vector<std::string_view> names;
            // The names arrive as views and are copied into strings as they go into the array.
            sm->playingChannels(names);
            json playing = json::array();
            for (std::string_view n : names) playing.push_back(std::string(n));
            j["sound"] = {{"soundVolume", exact(game::SoundManager::soundVolume)},
                          {"musicVolume", exact(game::SoundManager::musicVolume)},
                          {"enginePitch", exact(sm->carEnginePitch())},
                          {"playing", playing}};
        }
    }
    if (engine::GameObject* fx = eng.find("CrashEffects")) {
        if (auto* e = fx->getComponent<game::CrashEffects>()) {
            // The jolt, sparks and debris are optional parts; a missing one reads as 0, the same
            // as one that has not fired yet.
            j["effects"] = {{"flash", exact(e->flashAlpha())},
                            {"jolt", exact(e->jolt ? e->jolt->amount() : 0.0f)},
                            {"crashes", e->crashes()},
                            {"scrapes", e->scrapes()},
                            {"sparkBursts", e->sparks ? e->sparks->burstSerial() : 0},
                            {"debrisBursts", e->debris ? e->debris->burstSerial() : 0}};
        }
    }
    if (engine::GameObject* h = eng.find("HUDManager")) {
        if (auto* hud = h->getComponent<game::HUDManager>()) {
            // Labels may be unset, and then print as an empty text.
            auto text = [](const engine::UILabel* l) { return l ? l->text : std::string(); };
            json panels = json::object();
            // Each entry holds the address of a panel pointer, so the pointer is read at the
            // moment of the dump. A panel that was not created prints false and keeps its key,
            // unlike the menu's panels below, where a null one is left out.
            for (const auto& p : hud->dumpedPanels())
                panels[str(p.name)] = *p.obj && (*p.obj)->activeInHierarchy();
            // The countdown and the near-miss callout print their text only while their objects
            // are active in the hierarchy, since a hidden label can still hold its last text. For
            // openPanel both branches are wrapped in json because the conditional needs one common
            // type for a name and a null.
            j["hud"] = {{"curScore", exact(game::HUDManager::curScore)},
                        {"scoreText", text(hud->scoreText)},
                        {"speedText", text(hud->speedText)},
                        {"countdownText", hud->countdown && hud->countdown->gameObject()->activeInHierarchy()
                                              ? hud->countdown->text
                                              : std::string()},
                        {"paused", hud->paused},
                        {"curMenu", hud->curMenu},
                        {"finalizedScore", hud->finalizedScore},
                        {"streak", game::HUDManager::nearMissStreak},
                        {"bestStreak", game::HUDManager::bestNearMissStreak},
                        {"nearMissCallout", hud->nearMissCallout && hud->nearMissCallout->activeInHierarchy()
                                                ? hud->nearMissStreakLabel->text
                                                : std::string()},
                        {"closeDialogCallback", game::HUDManager::closeDialogCallback},
                        {"openPanel", hud->openPanel() ? json(hud->openPanel()->name()) : json(nullptr)},
                        {"panels", panels}};
            // The keyboard's focus on the race's screens, as the menu reports its own.
            if (hud->menuFocus && hud->menuFocus->enabled())
                j["hud"]["focused"] =
                    hud->menuFocus->focused() ? hud->menuFocus->focused()->name() : std::string();
            // Once the run has ended: what the game-over screen shows, its numbers as they are.
            if (const game::RaceResults& r = hud->results; r.ended)
                j["results"] = {
                    {"score", r.score},           {"coins", r.coins},     {"distanceKm", r.distanceKm},
                    {"topSpeed", r.topSpeed},     {"seconds", r.seconds}, {"nearMisses", r.nearMisses},
                    {"bestStreak", r.bestStreak}, {"best", r.best},       {"newBest", r.newBest}};
            // The first race's hint: its text while it is on screen, else null.
            j["hud"]["hint"] = nullptr;
            // The key was set to null just above, so "hint" exists whenever the HUD does; the text
            // replaces the null only when a label is being shown.
            if (engine::GameObject* ho = eng.find("FirstRaceHint"))
                if (auto* hint = ho->getComponent<game::FirstRaceHint>())
                    if (const engine::UILabel* l = hint->shownLabel()) j["hud"]["hint"] = l->text;
        }
    }
    if (engine::GameObject* mo = eng.find("MManager")) {
        if (auto* m = mo->getComponent<game::MManager>()) {
            json panels = json::object();
            // Keys here are the objects' own names, so renaming one of these objects renames its
            // key in the dump.
            for (const engine::GameObject* p :
                 {m->carsDialog, m->levelsDialog, m->freeCoinsDialog, m->noVidDialog, m->congratsRewardDialog,
                  m->confirmExitDialog, m->optionsDialog, m->rateOnlyDialog, m->crossMainDialog,
                  m->agreementPanel})
                if (p) panels[p->name()] = p->activeInHierarchy();
            j["menu"] = {
                {"currentMenu", m->currentMenu},
                {"takesInput", m->menuTakesInput()},
                {"totalCoinsText", m->totalCoinsLabelMenu ? m->totalCoinsLabelMenu->text : std::string()},
                {"panels", panels}};
            // An empty text means that the focus object exists but nothing is focused; no key at
            // all means that there is no MenuFocus.
            if (engine::GameObject* f = eng.find("MenuFocus"))
                if (auto* focus = f->getComponent<game::MenuFocus>())
                    j["menu"]["focused"] = focus->focused() ? focus->focused()->name() : std::string();
        }
    }
    // The notice on screen: what the player is told right now.
    j["notice"] = engine::Notice::showing() ? json(engine::Notice::text()) : json(nullptr);
    j["noticeDetail"] = engine::Notice::showing() ? json(engine::Notice::detail()) : json(nullptr);
    // The game services' own screen, when one is open, with what it lists.
    if (engine::GameObject* so = eng.find("ServiceScreens")) {
        // Three outcomes: no ServiceScreens object leaves the key out, an object with no screen
        // open gives null, and an open screen gives the object built here.
        if (auto* screens = so->getComponent<game::ServiceScreens>();
            screens && screens->openScreen() != game::ServiceScreens::Screen::None) {
            json rows = json::array();
            if (screens->openScreen() == game::ServiceScreens::Screen::Leaderboard) {
                // The count comes from the scores shown, not from the row widgets, so rows without
                // a score are not listed. It needs scoreRows to have at least as many entries as
                // there are shown scores.
                for (std::size_t i = 0; i < screens->shownScores().size(); ++i) {
                    const auto& r = screens->scoreRows[i];
                    auto text = [](const engine::UILabel* l) { return l ? l->text : std::string(); };
                    rows.push_back({{"rank", text(r.rank)},
                                    {"score", text(r.score)},
                                    {"car", text(r.car)},
                                    {"level", text(r.level)},
                                    {"date", text(r.date)},
                                    {"highlighted", r.highlight && r.highlight->activeInHierarchy()}});
                }
            } else {
                // Any open screen other than the leaderboard is read from the trophy rows, and all
                // of them are listed.
                for (const auto& r : screens->trophyRows)
                    rows.push_back({{"name", r.name ? r.name->text : std::string()},
                                    {"state", r.state ? r.state->text : std::string()},
                                    {"date", r.date ? r.date->text : std::string()}});
            }
            j["serviceScreen"] = {
                {"screen", str(game::ServiceScreens::screenName(screens->openScreen()))},
                {"empty", screens->noScoresLabel && screens->noScoresLabel->activeInHierarchy()},
                {"rows", rows}};
        } else {
            j["serviceScreen"] = nullptr;
        }
    }
    j["language"] = engine::Localization::language();
    j["videoAvailable"] = game::MyVideoAdManager::IsVideoAvailable();
    {
        // The rewarded video on screen: whether one is, the seconds its countdown has left, and
        // whether it has played to its end (closing it now collects).
        const auto& ads = game::LocalAdService::instance();
        j["video"] = {{"onScreen", ads.videoOnScreen()},
                      {"secondsLeft", exact(ads.videoSecondsLeft())},
                      {"ended", ads.videoEnded()}};
    }
    j["signedIn"] = game::MyGameCenterManagerGlobal::IsSignedIn();
    j["clipboard"] = platform_->clipboardText();
    j["keepScreenOn"] = platform_->keepScreenOn();
    j["drivingControls"] = game::Controls::drive().driving();
    // Computed at the moment of the dump from the colliders as they then stand, so a script should
    // take a fresh dump after a panel has opened or moved before it presses anything.
    j["buttons"] = reachableButtons();
    j["labelsNotFitting"] = labelsNotFitting();
    // Texts from outside, such as the clipboard's, may hold bytes that are not UTF-8, on which the
    // JSON library's plain dump() throws by default; hence the project's own writer.
    return engine::jsonText(j);
}

// Compares what the replay has produced so far with the results stored in its file, and prints
// both along with a full dump. The verdict goes out twice, through the parameter for the caller
// and as a key for the reader.
std::string Game::replayJson(bool& verified) const {
    const game::ReplayData& data = game::RaceReplay::replay();
    const game::ReplayResults now = game::RaceReplay::currentResults();
    const game::ReplayResults& then = data.results;
    // Every recorded frame must have been played, so a replay stopped early fails even if its
    // score agrees. Distance is compared exactly, without tolerance: the same frames must lead to
    // the same value, and the smallest drift counts as a difference.
    verified = game::RaceReplay::framesPlayed() == data.frames.size() && now.score == then.score &&
               now.distanceKm == then.distanceKm && now.nearMisses == then.nearMisses &&
               now.ended == then.ended;
    json j;
    j["verified"] = verified;
    j["score"] = now.score;
    j["distanceKm"] = exact(now.distanceKm);
    j["nearMisses"] = now.nearMisses;
    j["ended"] = now.ended;
    j["recorded"] = {{"score", then.score},
                     {"distanceKm", exact(then.distanceKm)},
                     {"nearMisses", then.nearMisses},
                     {"ended", then.ended}};
    j["frames"] = game::RaceReplay::framesPlayed();
    // 0 stands for "no frame seen yet" in shortest, so the first frame sets it. Frame times 0.016,
    // 0.008, 0.033 give 0.016, then 0.008, which stays, and longest ends at 0.033. Without frames
    // both print 0.
    double shortest = 0, longest = 0;
    for (const game::ReplayFrame& f : data.frames) {
        if (shortest == 0 || f.frameTime < shortest) shortest = f.frameTime;
        longest = std::max(longest, f.frameTime);
    }
    j["frameTimes"] = {{"shortest", exact(shortest)}, {"longest", exact(longest)}};
    // The file keeps the level as a plain number; it is turned back into the enum to print its
    // name.
    j["level"] = str(game::toString(static_cast<game::Level>(data.level)));
    j["car"] = data.car;
    if (!data.dailyDate.empty()) j["daily"] = data.dailyDate;
    // Parsed back so that the state nests as an object instead of one long escaped string. Nothing
    // is lost on the way, as numbers were printed as texts that read back the same and the ordered
    // type keeps the keys in place.
    j["state"] = json::parse(dumpJson());
    return engine::jsonText(j);
}

// The short report of an autopilot run. Parts whose objects are gone from the scene are left out,
// while the counters and the game state always print.
std::string Game::summaryJson() const {
    json j;
    j["autopilot"] = true;
    j["level"] = str(game::toString(GSM::selectedLevel));
    j["car"] = game::Globals::selectedCar;
    j["frames"] = frames_;
    // Simulated time is the frame count times the fixed step, not time measured on a clock. The
    // cast keeps the product in double.
    j["simulatedSeconds"] = exact(static_cast<double>(frames_) * FRAME);
    if (engine::GameObject* a = engine_->find("Autopilot")) {
        if (auto* pilot = a->getComponent<game::Autopilot>()) {
            j["distance"] = exact(pilot->distance);
            j["topSpeed"] = exact(pilot->topSpeed);
            j["laneChanges"] = pilot->laneChanges;
            j["flashes"] = pilot->flashes;
        }
    }
    if (engine::GameObject* body = engine_->findWithTag("body"))
        if (auto* car = body->getComponent<game::CarMover>()) {
            // The speed and gear at the moment of this call, unlike topSpeed, which the autopilot
            // keeps itself.
            j["finalSpeed"] = exact(car->getSpeed());
            j["gear"] = car->curGear;
        }
    j["gameState"] = str(game::toString(GSM::gameState));
    // The score is static and would print a leftover value without a race, so the HUD's presence
    // decides whether it is shown.
    if (engine_->find("HUDManager")) j["score"] = exact(game::HUDManager::curScore);
    j["crashes"] = GSM::timesCrashed;
    j["nearMisses"] = game::CarCollisionDetector::nearMisses;
    return engine::jsonText(j);
}

}  // namespace app
