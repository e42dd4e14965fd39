// The localisation table as shipped: thirteen languages, each with every text the English table
// has (a missing one would show its key on screen), the same placeholders, and every key that a
// label of the menu or the race HUD names.

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "content/ContentPaths.h"
#include "content/hud/RaceHud.h"
#include "content/menu/MenuScene.h"
#include "content/sound/Sounds.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/platform/HeadlessPlatform.h"
#include "engine/prefs/PrefStore.h"
#include "engine/render/FontLibrary.h"
#include "engine/ui/Widgets.h"
#include "game/menu/MManager.h"

namespace {

using Table = std::map<std::string, std::string>;

std::map<std::string, Table> loadTables() {
    std::map<std::string, Table> out;
    for (const auto& e : std::filesystem::directory_iterator(content::assetDir() / "lang")) {
        if (e.path().extension() != ".json") continue;
        std::ifstream in(e.path());
        const auto j = nlohmann::json::parse(in);
        Table& t = out[e.path().stem().string()];
        for (const auto& [k, v] : j.items()) t[k] = v.get<std::string>();
    }
    return out;
}

int countOf(const std::string& text, const std::string& what) {
    int n = 0;
    for (auto p = text.find(what); p != std::string::npos; p = text.find(what, p + what.size())) ++n;
    return n;
}

TEST(LocalizationTable, EveryLanguageHasEveryEnglishTextWithItsPlaceholders) {
    const auto tables = loadTables();
    std::set<std::string> names;
    for (const auto& [name, t] : tables) names.insert(name);
    std::set<std::string> expected;
    for (std::string_view l : game::MManager::languageCycle()) expected.emplace(l);
    EXPECT_EQ(names, expected) << "one file per language of the language button";

    const Table& english = tables.at("English");
    for (const auto& [lang, t] : tables) {
        for (const auto& [key, text] : english) {
            auto it = t.find(key);
            if (it == t.end()) {
                ADD_FAILURE() << lang << " has no text for " << key;
                continue;
            }
            EXPECT_FALSE(it->second.empty()) << lang << " " << key;
            EXPECT_EQ(countOf(it->second, "%1"), countOf(text, "%1")) << lang << " " << key;
        }
        for (const auto& [key, text] : t)
            EXPECT_TRUE(english.count(key)) << lang << " has a key English lacks: " << key;
    }
}

// Every key a label of the menu or of the race HUD names is in the English table.
TEST(LocalizationTable, EveryLabelKeyOfTheScenesHasAnEnglishText) {
    engine::PrefStore::instance().deleteAll();
    engine::HeadlessPlatform platform;
    engine::Engine eng(platform);
    content::registerSounds();  // the scenes' sound managers take their clips from the bank
    content::registerMenuScene();
    eng.registerScene("hud", [](engine::Scene& s) { content::buildRaceHud(s); });
    const Table english = loadTables().at("English");
    for (const char* sceneName : {"menu", "hud"}) {
        eng.loadSceneNow(sceneName);
        int labels = 0;
        for (const auto& obj : eng.activeScene().objects())
            for (const auto& c : obj->components())
                if (auto* l = dynamic_cast<engine::UILabel*>(c.get()); l && !l->key.empty()) {
                    ++labels;
                    EXPECT_TRUE(english.count(l->key))
                        << sceneName << ": " << obj->name() << " names " << l->key;
                }
        EXPECT_GT(labels, 10) << sceneName << " was built";
    }
}

// Every text of every language can be drawn whole by the game's fonts (Korean needs one of its
// own: the CJK fallback font has no Hangul), so no label shows boxes for missing glyphs.
TEST(LocalizationTable, EveryTextHasAFontWithAllItsCharacters) {
    engine::FontLibrary fonts;
    if (!fonts.available()) GTEST_SKIP() << "this machine has none of the game's fonts";
    for (const auto& [lang, table] : loadTables())
        for (const auto& [key, text] : table)
            EXPECT_TRUE(fonts.covers(text)) << lang << " " << key << ": " << text;
}

}  // namespace
