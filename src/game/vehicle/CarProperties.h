#pragma once
// The per-car record a car template carries: its id, price, upgrade ranges and the player's saved
// levels and choices for it. The race takes its numbers from the catalogue tables, never from here;
// the garage reads and writes this record.

#include <string_view>
#include <vector>

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "engine/core/Component.h"

namespace engine {
class GameObject;
class Renderer;
class Transform;
}  // namespace engine

namespace game {

// One entry of a car's paint, matte, glass or chrome list.
struct CarMaterial {
    glm::vec4 color{1.0f};
    glm::vec3 emissive{0.0f};
    float shininess = 0.5f;
};

class CarProperties : public engine::Component {
  public:
    std::string_view typeName() const override { return "CarProperties"; }

    int carID = 0;
    bool isPremium = false, available = false, extraLife = false, newCar = false, hasPriceDrop = false;
    float cost = 0, offerCost = 0;
    float baseSpeed = 0, maxSpeedUpgrade = 0, maxSpeedUpgradeLevel = 0;
    float baseHandling = 0, maxHandlingUpgrade = 0, maxHandlingUpgradeLevel = 0;
    float baseBraking = 0, maxBrakingUpgrade = 0, maxBrakingUpgradeLevel = 0;
    std::vector<CarMaterial> colorMaterials, matMaterials, camMaterials, kromMaterials;
    // The object whose renderers take the colour: its child renderers named "paint", "matte",
    // "glass" and "chrome" get the four entries in that order.
    engine::Transform* carTransform = nullptr;
    int baseUpgradeCost = 500;
    engine::GameObject* leftFarLens = nullptr;
    engine::GameObject* rightFarLens = nullptr;
    int scoreMultiplier = 0;
    int curSpeedLevel = 0, curHandlingLevel = 0, curBrakingLevel = 0, curColorNo = 0, curWheelNo = 0;

    void awake() override;

    float getCurSpeed() const { return baseSpeed + static_cast<float>(curSpeedLevel) * 5; }
    float getCurHandling() const { return baseHandling + static_cast<float>(curHandlingLevel) * 5; }
    float getCurBraking() const { return baseBraking + static_cast<float>(curBrakingLevel) * 5; }
    float getMaxSpeedUpgradeValue() const { return baseSpeed + maxSpeedUpgradeLevel * 5; }
    float getMaxHandlingUpgradeValue() const { return baseHandling + maxHandlingUpgradeLevel * 5; }
    float getMaxBrakingUpgradeValue() const { return baseBraking + maxBrakingUpgradeLevel * 5; }
    float getMaxSpeedUpgradeLevel() const { return maxSpeedUpgradeLevel; }
    float getMaxHandlingUpgradeLevel() const { return maxHandlingUpgradeLevel; }
    float getMaxBrakingUpgradeLevel() const { return maxBrakingUpgradeLevel; }
    virtual void upSpeedLevel() { setSpeedLevel(curSpeedLevel + 1); }
    virtual void upHandlingLevel() { setHandlingLevel(curHandlingLevel + 1); }
    virtual void upBrakingLevel() { setBrakingLevel(curBrakingLevel + 1); }
    virtual void setSpeedLevel(int l);
    virtual void setHandlingLevel(int l);
    virtual void setBrakingLevel(int l);
    int getSpeedLevel() const { return curSpeedLevel; }
    int getHandlingLevel() const { return curHandlingLevel; }
    int getBrakingLevel() const { return curBrakingLevel; }
    virtual void setCurColorNo(int c);
    virtual void setCurWheelNo(int w);
    int getCurColorNo() const { return curColorNo; }
    int getCurWheelNo() const { return curWheelNo; }
    int getCarID() const { return carID; }
    bool isAvailable() const { return available; }
    void setAvailable(bool a) { available = a; }
    bool hasExtraLife() const { return extraLife; }
    bool getIsPremium() const { return isPremium; }
    int getScoreMultiplier() const { return scoreMultiplier; }
    int getBaseUpgradeCost() const { return baseUpgradeCost; }
    float getOldCost() const { return cost; }
    bool isNew() const { return newCar && !available; }
    bool hasMaterials() const { return !colorMaterials.empty(); }
    // No offer is ever active, so this is the plain price.
    float getCost() const { return offerActive_ ? offerCost : cost; }
    virtual void setCarMaterial(int matNo);
    virtual void setCarMaterialOf(int matNo, engine::Transform* carTrans);
    const CarMaterial* getCarMaterial(int matNo) const;
    // Shows or hides the high-beam lens flares; only at the HIGH graphics quality.
    virtual void enableFarLens(bool enable);
    static inline bool graphicsQualityHigh = true;

  private:
    bool offerActive_ = false;
};

}  // namespace game
