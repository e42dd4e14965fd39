/*
 * Picks the language of the game's texts and serves a few of them by key. On waking, a saved
 * language wins; otherwise the platform's language name is mapped to one of the game's and saved,
 * so later starts no longer follow the system.
 */
#include "game/race/LocalizeAtlas.h"

#include <array>
#include <utility>

#include "engine/core/Engine.h"
#include "engine/platform/Platform.h"
#include "engine/ui/Localization.h"
#include "game/save/SaveGameManager.h"

namespace game {

std::string_view LocalizeAtlas::languageForSystem(std::string_view system) {
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 9> table{{
        {"Dutch", "Dutch"},
        {"French", "French"},
        {"German", "German"},
        {"Italian", "Italian"},
        {"Portuguese", "Brazilian_Portuguese"},
        {"Russian", "Russian"},
        {"Spanish", "Spanish"},
        {"Swedish", "Swedish"},
        {"Turkish", "Turkish"},
    }};
    // The match is exact, case included: "Portuguese" gives "Brazilian_Portuguese", while "german"
    // falls through to English.
    for (const auto& [from, to] : table)
        if (system == from) return to;
    return "English";
}

void LocalizeAtlas::chooseLanguage(std::string_view systemLanguage) {
    const std::string saved = SaveGameManager::getLanguage();
    if (!saved.empty()) {
        engine::Localization::setLanguage(saved);
        return;
    }
    engine::Localization::setLanguage(languageForSystem(systemLanguage));
    // Saves the name Localization reports after the switch, not the one requested.
    SaveGameManager::saveLanguage(engine::Localization::language());
}

void LocalizeAtlas::awake() {
    chooseLanguage(engine::Engine::get().platform().systemLanguage());
}

const std::string& LocalizeAtlas::getGoLabel() {
    return engine::Localization::get("label_go");
}

const std::string& LocalizeAtlas::getWaitingLabel() {
    return engine::Localization::get("label_waiting");
}

std::string LocalizeAtlas::getRewardLabel(int reward) {
    std::string text = engine::Localization::get("label_reward");
    const std::string amount = std::to_string(reward);
    // Replaces each "%1", resuming behind the inserted digits: with 500, "Get %1!" matches at 4
    // and the search goes on at 7.
    for (std::size_t at = text.find("%1"); at != std::string::npos; at = text.find("%1", at + amount.size()))
        text.replace(at, 2, amount);
    return text;
}

}  // namespace game
