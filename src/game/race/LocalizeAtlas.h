#pragma once
// The labels that the code composes at run time, in the current language of the UI's localisation
// table; as a component, it chooses that language when created: the saved one, else one derived
// from the device's system language (saved, so the choice happens once per installation).

#include <string>
#include <string_view>

#include "engine/core/Component.h"

namespace game {

class LocalizeAtlas : public engine::Component {
  public:
    std::string_view typeName() const override { return "LocalizeAtlas"; }
    void awake() override;

    // The language chosen at the first start for a system language name ("Portuguese").
    static std::string_view languageForSystem(std::string_view systemLanguage);
    // The saved language, else the system's (and then saved).
    static void chooseLanguage(std::string_view systemLanguage);

    static const std::string& getGoLabel();
    static const std::string& getWaitingLabel();
    // "label_reward" with every "%1" replaced by the reward.
    static std::string getRewardLabel(int reward);
};

}  // namespace game
