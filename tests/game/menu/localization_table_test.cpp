// The localisation table as shipped: thirteen languages, each with every text the English table
// has (a missing one would show its key on screen), the same placeholders, and every key that a
// label of the menu, the race HUD or the ad service's screens names; and the system's fonts draw
// every one of those texts.

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "content/ContentPaths.h"
#include "content/hud/RaceHud.h"
#include "content/menu/MenuScene.h"
#include "content/sound/Sounds.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/platform/HeadlessPlatform.h"
#include "engine/prefs/PrefStore.h"
#include "engine/render/FontLibrary.h"
#include "engine/ui/Localization.h"
#include "engine/ui/Notice.h"
#include "engine/ui/UIRoot.h"
#include "engine/ui/Widgets.h"
#include "game/ads/LocalAdService.h"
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

// Every key a label of the menu or of the race HUD names is in the English table, and the texts
// the scenes set themselves (the key names of the controls help) have fonts for every character.
TEST(LocalizationTable, EveryLabelOfTheScenesHasATextAndTheFontsForIt) {
    engine::FontLibrary fonts;
    ASSERT_TRUE(fonts.available()) << "the game's fonts are installed by scripts/install-deps.sh";
    engine::PrefStore::instance().deleteAll();
    engine::HeadlessPlatform platform;
    engine::Engine eng(platform);
    content::registerSounds();  // the scenes' sound managers take their clips from the bank
    content::registerMenuScene();
    eng.registerScene("hud", [](engine::Scene& s) { content::buildRaceHud(s); });
    const Table english = loadTables().at("English");
    int fixed = 0;
    for (const char* sceneName : {"menu", "hud"}) {
        eng.loadSceneNow(sceneName);
        int labels = 0;
        for (const auto& obj : eng.activeScene().objects())
            for (const auto& c : obj->components()) {
                auto* l = dynamic_cast<engine::UILabel*>(c.get());
                if (!l) continue;
                if (!l->key.empty()) {
                    ++labels;
                    EXPECT_TRUE(english.count(l->key))
                        << sceneName << ": " << obj->name() << " names " << l->key;
                } else if (!l->text.empty()) {
                    ++fixed;
                    EXPECT_TRUE(fonts.covers(l->text)) << obj->name() << ": " << l->text;
                }
            }
        EXPECT_GT(labels, 10) << sceneName << " was built";
    }
    EXPECT_GT(fixed, 0) << "the controls help sets its key names itself";
}

// A text no installed font covers would show boxes.
TEST(LocalizationTable, TheFontsDrawEveryCharacterOfEveryLanguage) {
    engine::FontLibrary fonts;
    ASSERT_TRUE(fonts.available()) << "the game's fonts are installed by scripts/install-deps.sh";
    for (const auto& [language, table] : loadTables())
        for (const auto& [key, text] : table)
            EXPECT_TRUE(fonts.covers(text)) << language << " " << key << ": " << text;
}

// What the notices and the score screens say fits their boxes in every language: every notice
// text on the notice board, the achievements' names and states, the car and level names and the
// column heads of the leaderboard, its empty text and the main screen's best score, each drawn
// at its label's size (a screen 768 pixels high, where a UI unit is a pixel).
TEST(LocalizationTable, TheNoticesAndTheScoreScreensFitTheirBoxesInEveryLanguage) {
    engine::FontLibrary fonts;
    ASSERT_TRUE(fonts.available());
    engine::PrefStore::instance().deleteAll();
    engine::HeadlessPlatform platform;
    engine::Engine eng(platform);
    content::registerSounds();
    content::registerMenuScene();
    eng.registerScene("hud", [](engine::Scene& s) { content::buildRaceHud(s); });
    ASSERT_GT(engine::Localization::load(content::assetDir() / "lang"), 0);

    struct Text {
        std::string key, value;  // value replaces %1
    };
    std::vector<Text> notices, details;
    const auto tables = loadTables();
    for (const auto& [key, text] : tables.at("English")) {
        if (key.starts_with("save_reason_") || key == "notice_signin_restart")
            details.push_back({key, ""});
        else if (key.starts_with("notice_"))
            notices.push_back({key, key == "notice_need_cash" ? "25000" : "Player"});
    }
    ASSERT_GT(notices.size(), 5u);
    // An address as long as any a link may hold, as the notice shortens it (a text without a key).
    engine::Notice::show(
        "", "https://store.nearmiss.example/apps/details?id=io.github.nearmiss.nearmiss&referrer=" +
                std::string(120, 'm'));
    details.push_back({"", engine::Notice::detail()});
    engine::Notice::clear();
    // Label object -> the texts it shows.
    std::vector<std::pair<const char*, std::vector<Text>>> checks = {
        {"Label_Notice", notices},
        {"Label_Notice_Detail", details},
        {"Achievement_5_Name", {{"label_ach_score", "5000"}}},
        {"Achievement_5_State", {{"label_locked", ""}, {"label_unlocked", ""}}},
        {"Label_Leaderboard_Score", {{"label_score", ""}}},
        {"Label_Leaderboard_Car", {{"label_col_car", ""}}},
        {"Label_Leaderboard_Level", {{"label_col_level", ""}}},
        {"Label_Leaderboard_Date", {{"label_col_date", ""}}},
        {"Label_No_Scores", {{"label_no_scores", ""}}},
        {"Label_Best_Score", {{"label_menu_best", "999999"}}},
        {"Leaderboard_Row_1_Car", {}},
        {"Leaderboard_Row_1_Level", {}},
    };
    for (int car = 0; car < 7; ++car) checks[10].second.push_back({"label_car_" + std::to_string(car), ""});
    for (const char* level : {"japan", "suburb", "desert", "forest"})
        checks[11].second.push_back({std::string("label_level_") + level, ""});

    std::vector<std::uint8_t> pixels;
    for (const char* sceneName : {"menu", "hud"}) {
        eng.loadSceneNow(sceneName);
        for (const auto& [objectName, texts] : checks) {
            engine::GameObject* o = eng.activeScene().findIncludingInactive(objectName);
            if (!o) {
                EXPECT_TRUE(std::string(objectName) == "Label_Best_Score" && std::string(sceneName) == "hud")
                    << sceneName << " has no " << objectName;
                continue;
            }
            const auto* label = o->getComponent<engine::UILabel>();
            ASSERT_NE(label, nullptr) << objectName;
            const int px = static_cast<int>(label->fontSize + 0.5f);
            for (std::string_view lang : game::MManager::languageCycle()) {
                engine::Localization::setLanguage(lang);
                for (const Text& t : texts) {
                    std::string text = t.key.empty() ? t.value : engine::Localization::get(t.key);
                    if (const auto p = text.find("%1"); p != std::string::npos) text.replace(p, 2, t.value);
                    int w = 0, h = 0;
                    ASSERT_TRUE(fonts.render(text, px, w, h, pixels)) << lang << " " << t.key;
                    EXPECT_LE(static_cast<float>(w), label->size.x)
                        << sceneName << " " << objectName << " in " << lang << ": \"" << text << "\" is " << w
                        << " wide in a box of " << label->size.x;
                }
            }
        }
    }
    engine::Localization::setLanguage("English");
}

}  // namespace

// The rewarded-video service's own screens (the consent form, the video screen) are made at run
// time, so the scenes above do not hold them: each of their texts exists in every language and,
// drawn at its label's size, fits its label's box (a caption: its button's).
TEST(LocalizationTable, TheAdScreensSayTheirTextsInsideTheirBoxesInEveryLanguage) {
    engine::FontLibrary fonts;
    ASSERT_TRUE(fonts.available()) << "the game's fonts are installed by scripts/install-deps.sh";
    engine::HeadlessPlatform platform;
    engine::Engine eng(platform);
    eng.registerScene("screen",
                      [](engine::Scene& s) { s.createObject("UI Root")->addComponent<engine::UIRoot>(); });
    eng.loadSceneNow("screen");
    game::LocalAdService& ads = game::LocalAdService::instance();
    ads.configure(game::LocalAdService::VideoMode::Ok, true, 5);
    ads.reset();
    ads.loadAndShowConsentFormIfRequired([](const std::string&) {});
    int ad = 0;
    ads.loadRewarded("unit", [&ad](int id, const std::string&) { ad = id; });
    ads.tick(game::LocalAdService::LOAD_DELAY + 0.1);
    ASSERT_GT(ad, 0);
    ads.show(ad, [] {}, {});

    const auto tables = loadTables();
    int checked = 0;
    for (const char* screen : {"Panel_Consent_Form", "Panel_RewardedVideo"}) {
        engine::GameObject* panel = eng.activeScene().findIncludingInactive(screen);
        ASSERT_NE(panel, nullptr) << screen;
        std::vector<engine::GameObject*> objects{panel};
        for (std::size_t i = 0; i < objects.size(); ++i)
            for (engine::Transform* c : objects[i]->transform()->children())
                objects.push_back(c->gameObject());
        for (engine::GameObject* o : objects) {
            const auto* l = o->getComponent<engine::UILabel>();
            if (!l || l->key.empty()) continue;
            const auto* button =
                o->transform()->parent()->gameObject()->getComponent<engine::UIImageButton>();
            const float room = button ? button->size.x - 20 : l->size.x;
            for (const auto& [language, table] : tables) {
                const auto text = table.find(l->key);
                if (text == table.end()) {
                    ADD_FAILURE() << language << " has no text for " << l->key;
                    continue;
                }
                int w = 0, h = 0;
                std::vector<std::uint8_t> pixels;
                ASSERT_TRUE(fonts.render(text->second, static_cast<int>(l->fontSize), w, h, pixels));
                EXPECT_LE(static_cast<float>(w), room) << language << " " << l->key << ": " << text->second;
                ++checked;
            }
        }
    }
    EXPECT_GT(checked, 13 * 6) << "both screens were built";
    ads.closeVideo();
    ads.answerConsentForm(false);
    ads.reset();
}

// The game-over screen's results: every caption, the badge, the chart's caption and the values
// at their widest (a long run's distance, a top speed of three digits, an hour's time) fit their
// boxes in every language.
TEST(LocalizationTable, TheResultsOfTheGameOverScreenFitTheirBoxesInEveryLanguage) {
    engine::FontLibrary fonts;
    ASSERT_TRUE(fonts.available()) << "the game's fonts are installed by scripts/install-deps.sh";
    engine::PrefStore::instance().deleteAll();
    engine::HeadlessPlatform platform;
    engine::Engine eng(platform);
    eng.registerScene("hud", [](engine::Scene& s) { content::buildRaceHud(s); });
    eng.loadSceneNow("hud");
    engine::GameObject* over = eng.activeScene().findIncludingInactive("Panel_GameOver");
    ASSERT_NE(over, nullptr);
    // Values the code composes, from a localised template or none, at their widest.
    const std::map<std::string, std::pair<std::string, std::string>> values{
        {"Value_Distance", {"label_value_km", "888.88"}},
        {"Value_Top_Speed", {"label_value_kmh", "888"}},
        {"Value_Time_Driven", {"", "88:88"}},
        {"Value_Near_Misses", {"", "8888"}},
        {"Value_Best_Streak", {"", "888"}},
        {"Value_Best_Score", {"", "888888"}},
        {"Label_FINAL_SCORE", {"", "888888"}},
        {"Label_value_coins_earned", {"", "888888"}}};
    std::vector<engine::GameObject*> objects{over};
    for (std::size_t i = 0; i < objects.size(); ++i)
        for (engine::Transform* c : objects[i]->transform()->children()) objects.push_back(c->gameObject());
    int checked = 0;
    for (const auto& [language, table] : loadTables()) {
        for (engine::GameObject* o : objects) {
            const auto* l = o->getComponent<engine::UILabel>();
            // Button captions are their buttons' matter; the results are the labels on the panel.
            if (!l || o->transform()->parent()->gameObject()->getComponent<engine::UIImageButton>()) continue;
            std::string text;
            if (!l->key.empty()) {
                text = table.at(l->key);
            } else if (auto v = values.find(o->name()); v != values.end()) {
                text = v->second.first.empty() ? v->second.second : table.at(v->second.first);
                for (auto at = text.find("%1"); at != std::string::npos; at = text.find("%1"))
                    text.replace(at, 2, v->second.second);
            } else {
                continue;
            }
            int w = 0, h = 0;
            std::vector<std::uint8_t> pixels;
            ASSERT_TRUE(fonts.render(text, static_cast<int>(l->fontSize), w, h, pixels));
            EXPECT_LE(static_cast<float>(w), l->size.x) << language << " " << o->name() << ": " << text;
            EXPECT_LE(static_cast<float>(h), l->size.y * 1.2f)
                << language << " " << o->name() << ": " << text;
            ++checked;
        }
    }
    EXPECT_GT(checked, 13 * 15) << "the results were built";
}
