/*
 * Keeps a car's upgrade levels, colour and wheel choice in step with the saved game. awake loads
 * them by carID, so the id must be set before it runs; after that the setters change the field and
 * the save together. Colours are a separate path: one index picks an entry from each of four
 * material lists and applies it to the named parts of the car object.
 */
#include "game/vehicle/CarProperties.h"

#include <algorithm>

#include <spdlog/spdlog.h>

#include "engine/core/GameObject.h"
#include "engine/render/RenderComponents.h"
#include "game/save/SaveGameManager.h"

namespace game {

namespace {

// A saved level above the record's most levels reads as the most levels.
int clampLevel(int saved, float most) {
    // Limits the top end only: a saved 7 with a most of 5 reads as 5, while a negative value
    // passes through.
    return std::min(saved, static_cast<int>(most));
}

void applyTo(engine::Transform* root, std::string_view part, const std::vector<CarMaterial>& list,
             int matNo) {
    // The lists may differ in length; a part whose list has no such entry keeps its present look,
    // as does a missing part.
    if (matNo < 0 || matNo >= static_cast<int>(list.size())) return;
    engine::GameObject* obj = root->gameObject()->findDescendant(part);
    if (!obj) return;
    auto* r = obj->getComponent<engine::Renderer>();
    if (!r) return;
    const CarMaterial& m = list[static_cast<std::size_t>(matNo)];
    r->color = m.color;
    r->emissive = m.emissive;
}

}  // namespace

void CarProperties::awake() {
    curSpeedLevel = clampLevel(SaveGameManager::getSpeedLevelForCar(carID), maxSpeedUpgradeLevel);
    curHandlingLevel = clampLevel(SaveGameManager::getHandlingLevelForCar(carID), maxHandlingUpgradeLevel);
    curBrakingLevel = clampLevel(SaveGameManager::getBrakingLevelForCar(carID), maxBrakingUpgradeLevel);
    curWheelNo = SaveGameManager::getCurWheelNoForCar(carID);
    curColorNo = SaveGameManager::getCurColorNoForCar(carID);
    // A car the template already marks as available stays so, whatever the save says.
    if (!available) available = SaveGameManager::getAvailableForCar(carID);
}

// Does not check the level against the maximum; that is left to the caller, and upSpeedLevel
// passes through here too. awake would cap a higher saved value on the next load.
void CarProperties::setSpeedLevel(int l) {
    curSpeedLevel = l;
    SaveGameManager::saveSpeedLevelForCar(carID, l);
}

void CarProperties::setHandlingLevel(int l) {
    curHandlingLevel = l;
    SaveGameManager::saveHandlingLevelForCar(carID, l);
}

void CarProperties::setBrakingLevel(int l) {
    curBrakingLevel = l;
    SaveGameManager::saveBrakingLevelForCar(carID, l);
}

void CarProperties::setCurColorNo(int c) {
    curColorNo = c;
    SaveGameManager::saveCurColorNoForCar(carID, c);
}

void CarProperties::setCurWheelNo(int w) {
    curWheelNo = w;
    SaveGameManager::saveCurWheelNoForCar(carID, w);
}

void CarProperties::setCarMaterial(int matNo) {
    if (carTransform) setCarMaterialOf(matNo, carTransform);
}

// Changes only the look, not curColorNo or the save, so a colour can be shown without being
// chosen.
void CarProperties::setCarMaterialOf(int matNo, engine::Transform* carTrans) {
    if (!carTrans) return;
    // The paint list alone decides whether a colour exists.
    if (matNo < 0 || matNo >= static_cast<int>(colorMaterials.size())) {
        spdlog::warn("car {}: no colour {}; kept the current one", carID, matNo);
        return;
    }
    applyTo(carTrans, "paint", colorMaterials, matNo);
    applyTo(carTrans, "matte", matMaterials, matNo);
    applyTo(carTrans, "glass", camMaterials, matNo);
    applyTo(carTrans, "chrome", kromMaterials, matNo);
}

const CarMaterial* CarProperties::getCarMaterial(int matNo) const {
    if (matNo < 0 || matNo >= static_cast<int>(colorMaterials.size())) return nullptr;
    // Points into the vector, so it holds only until colorMaterials changes.
    return &colorMaterials[static_cast<std::size_t>(matNo)];
}

void CarProperties::enableFarLens(bool enable) {
    // Both lenses must exist, or neither is touched.
    if (!leftFarLens || !rightFarLens || !graphicsQualityHigh) return;
    for (engine::GameObject* lens : {leftFarLens, rightFarLens}) {
        lens->setActive(enable);
        for (const auto& c : lens->components()) c->setEnabled(enable);
    }
}

}  // namespace game
