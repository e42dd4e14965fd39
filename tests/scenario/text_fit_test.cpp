// Every label of the menu and of the race HUD, in each of the thirteen languages, fitted as the
// window draws it and measured with the fonts the window draws with (SDL_ttf needs no window):
// - no text needs to go below its label's readable floor to fit its box;
// - no box reaches past the edge of the screen, and no text past the button or tile it sits on;
// - no two labels shown together draw over each other.
// Texts the game composes at run time are tried with their longest likely values. The screens
// that slide in are measured where they arrive.

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <glm/vec2.hpp>

#include "RaceFixture.h"
#include "engine/core/Scene.h"
#include "engine/render/FontLibrary.h"
#include "engine/ui/Localization.h"
#include "engine/ui/TextFit.h"
#include "engine/ui/UIRoot.h"
#include "engine/ui/Widgets.h"
#include "game/input/Controls.h"
#include "game/menu/KeyBindingScreen.h"
#include "game/menu/MManager.h"
#include "game/race/LocalizeAtlas.h"
#include "menu_fixture.h"

namespace {

using engine::GameObject;
using engine::UILabel;
using glm::vec2;

struct Screen {
    int width, height;
};
// The default window and a full-HD one: hinting makes text widths grow unevenly with the size.
constexpr Screen SCREENS[] = {{1280, 720}, {1920, 1080}};

struct Rect {
    vec2 centre, size;
    bool inside(const Rect& outer, float slack = 0.5f) const {
        const vec2 d = glm::abs(centre - outer.centre);
        return d.x + size.x * 0.5f <= outer.size.x * 0.5f + slack &&
               d.y + size.y * 0.5f <= outer.size.y * 0.5f + slack;
    }
    bool overlaps(const Rect& o) const {
        const vec2 d = glm::abs(centre - o.centre);
        return d.x + 1.0f < (size.x + o.size.x) * 0.5f && d.y + 1.0f < (size.y + o.size.y) * 0.5f;
    }
};

// The texts a label may show in the current language: its key's, and what the game writes into it.
std::vector<std::string> textsOf(const UILabel& l) {
    std::vector<std::string> texts;
    if (!l.key.empty()) texts.push_back(engine::Localization::get(l.key));
    const std::string& name = l.gameObject()->name();
    static const std::map<std::string, std::vector<std::string>> written = {
        {"Label_Total_Coins", {"9999999"}},
        {"Value_Score", {"999999"}},
        {"Value_Speed", {"999"}},
        {"Label_FINAL_SCORE", {"999999"}},
        {"Label_value_coins_earned", {"999999"}},
        {"Label_Top_Right_Money", {"9999999"}},
        {"Countdown", {"3"}},
        {"Label_Congrats_Text", {std::string(game::MManager::CONGRATS_TEXT) + "500"}},
        {"Label_Control_Method",
         {std::string(game::MManager::steeringLabel(0)), std::string(game::MManager::steeringLabel(1)),
          std::string(game::MManager::steeringLabel(2))}},
    };
    if (auto it = written.find(name); it != written.end())
        texts.insert(texts.end(), it->second.begin(), it->second.end());
    if (name == "Countdown") texts.push_back(game::LocalizeAtlas::getGoLabel());
    if (name == "Label_Vungle_Button") texts.push_back(game::LocalizeAtlas::getWaitingLabel());
    if (name == "Label_Vungle_Success") texts.push_back(game::LocalizeAtlas::getRewardLabel(500));
    if (name.rfind("WowText_", 0) == 0) texts.push_back("+30");
    // The controls' key buttons, the gamepad column and the line of hints and refusals.
    if (name.rfind("Button_Bind_", 0) == 0)
        for (engine::Key k : {engine::Key::Backspace, engine::Key::RightShift, engine::Key::F12})
            texts.emplace_back(game::Controls::keyLabel(k));
    if (name.rfind("Label_Controls_", 0) == 0 && name.size() > 4 && name.substr(name.size() - 4) == "_Pad")
        texts.push_back("LS   D-pad");
    if (name == "Label_Controls_Prompt") {
        const std::vector<std::string> prompts = game::KeyBindingScreen::promptTexts();
        texts.insert(texts.end(), prompts.begin(), prompts.end());
    }
    if (name == "Label_Graphics")  // every quality the button cycles through
        for (const char* q : {"AUTO", "LOW", "MEDIUM", "HIGH"})
            texts.push_back(engine::Localization::get(game::MManager::graphicsLabelKey(q)));
    if (l.key.empty() && texts.empty() && !l.text.empty()) texts.push_back(l.text);
    texts.erase(std::remove(texts.begin(), texts.end(), std::string()), texts.end());
    return texts;
}

// The nearest object above the label that groups a screen (a panel), or null.
const GameObject* groupOf(const GameObject* o) {
    for (const engine::Transform* t = o->transform()->parent(); t; t = t->parent())
        if (t->gameObject()->getComponent<engine::UIPanel>()) return t->gameObject();
    return nullptr;
}

// Whether the label shows whenever its group does (nothing between them is switched off).
bool showsWithGroup(const GameObject* o, const GameObject* group) {
    for (const engine::Transform* t = o->transform(); t && t->gameObject() != group; t = t->parent())
        if (!t->gameObject()->activeSelf()) return false;
    return true;
}

class TextFitCheck {
  public:
    explicit TextFitCheck(engine::FontLibrary& fonts) : fonts_(fonts) {}

    // Every label of the active and the survivor scene, in every language.
    void checkScenes(engine::Engine& eng) {
        std::vector<const UILabel*> labels;
        for (engine::Scene* scene : {&eng.activeScene(), &eng.survivorScene()})
            for (const auto& obj : scene->objects())
                for (const auto& c : obj->components())
                    if (auto* l = dynamic_cast<const UILabel*>(c.get())) labels.push_back(l);
        ASSERT_GT(labels.size(), 20u);
        const std::string before = engine::Localization::language();
        for (const std::string& lang : engine::Localization::languages()) {
            engine::Localization::setLanguage(lang);
            checkLanguage(lang, labels);
        }
        engine::Localization::setLanguage(before);
    }

    const std::vector<std::string>& problems() const { return problems_; }
    int checked() const { return checked_; }

  private:
    void checkLanguage(const std::string& lang, const std::vector<const UILabel*>& labels) {
        const engine::MeasureText measure = [this](std::string_view t, int px, int& w, int& h) {
            return fonts_.measure(t, px, w, h);
        };
        // What each label draws at the default window, for the overlap check.
        std::vector<std::pair<const UILabel*, std::vector<Rect>>> inks;
        for (const UILabel* l : labels) {
            const std::string& name = l->gameObject()->name();
            const Rect box{l->uiPosition(), l->fitBox()};
            std::vector<Rect> drawn;
            for (const std::string& text : textsOf(*l)) {
                for (const Screen& s : SCREENS) {
                    const float k = static_cast<float>(s.height) / engine::UIRoot::UI_HEIGHT;
                    int px = 0, bw = 0, bh = 0;
                    const engine::TextFit fit = engine::fitLabel(*l, text, k, measure, &px, &bw, &bh);
                    ++checked_;
                    if (!fit.fits)
                        report(lang, name, text,
                               "does not fit its box of " + std::to_string(bw) + "x" + std::to_string(bh) +
                                   " pixels at " + std::to_string(s.width) + "x" + std::to_string(s.height) +
                                   " (needs " + std::to_string(fit.px) + " px, floor " +
                                   std::to_string(l->floorPixels(px)) + ")");
                    if (s.height == SCREENS[0].height)
                        drawn.push_back(
                            {box.centre,
                             vec2(static_cast<float>(fit.width), static_cast<float>(fit.height)) / k});
                }
            }
            if (drawn.empty()) continue;
            const Screen& s = SCREENS[0];
            const Rect screen{
                {0, 0},
                {engine::UIRoot::UI_HEIGHT * static_cast<float>(s.width) / static_cast<float>(s.height),
                 engine::UIRoot::UI_HEIGHT}};
            if (!box.inside(screen)) report(lang, name, textsOf(*l)[0], "leaves the screen");
            if (const engine::Transform* p = l->transform()->parent()) {
                const GameObject* parent = p->gameObject();
                const engine::UIWidget* face = parent->getComponent<engine::UIImageButton>();
                if (!face) face = parent->getComponent<engine::UISprite>();
                for (const Rect& ink : drawn)
                    if (face && !ink.inside(Rect{face->uiPosition(), face->drawnSize()})) {
                        report(lang, name, textsOf(*l)[0], "reaches out of " + parent->name());
                        break;
                    }
            }
            inks.emplace_back(l, std::move(drawn));
        }
        for (std::size_t i = 0; i < inks.size(); ++i)
            for (std::size_t j = i + 1; j < inks.size(); ++j)
                if (const GameObject* clash = together(inks[i].first, inks[j].first)) {
                    (void)clash;
                    for (const Rect& a : inks[i].second)
                        for (const Rect& b : inks[j].second)
                            if (a.overlaps(b)) {
                                report(lang, inks[i].first->gameObject()->name(), "",
                                       "runs into " + inks[j].first->gameObject()->name());
                                goto next;
                            }
                next:;
                }
    }

    // The group two labels show in together, or null when they never show at once.
    static const GameObject* together(const UILabel* a, const UILabel* b) {
        // The pop-up labels rise over one another by design.
        if (a->gameObject()->name().rfind("WowText_", 0) == 0 ||
            b->gameObject()->name().rfind("WowText_", 0) == 0)
            return nullptr;
        const GameObject* g = groupOf(a->gameObject());
        if (!g || g != groupOf(b->gameObject())) return nullptr;
        return showsWithGroup(a->gameObject(), g) && showsWithGroup(b->gameObject(), g) ? g : nullptr;
    }

    void report(const std::string& lang, const std::string& name, const std::string& text,
                const std::string& what) {
        const std::string line = lang + ": " + name + (text.empty() ? "" : " \"" + text + "\"") + " " + what;
        if (seen_.insert(line).second) problems_.push_back(line);
    }

    engine::FontLibrary& fonts_;
    std::vector<std::string> problems_;
    std::set<std::string> seen_;
    int checked_ = 0;
};

std::string listed(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& l : lines) out += "  " + l + "\n";
    return out;
}

void expectEveryTextFits(engine::Engine& eng) {
    engine::FontLibrary fonts;
    ASSERT_TRUE(fonts.available()) << "the game's fonts (DejaVu Sans and the CJK fallbacks) are installed";
    ASSERT_EQ(engine::Localization::languages().size(), 13u);
    TextFitCheck check(fonts);
    check.checkScenes(eng);
    EXPECT_TRUE(check.problems().empty()) << check.problems().size() << " problems:\n"
                                          << listed(check.problems());
}

class MenuTextFit : public MenuFixture {};

TEST_F(MenuTextFit, EveryLabelOfTheMenuFitsInEveryLanguage) {
    bootToMenu();
    expectEveryTextFits(game->engine());
}

class HudTextFit : public RaceFixture {};

TEST_F(HudTextFit, EveryLabelOfTheRaceHudFitsInEveryLanguage) {
    startRace(6, "FOREST", /*traffic=*/false, /*hud=*/true);
    // The screens that wait off screen are measured where they slide to.
    for (const char* name : {"Panel_Buttons", "Panel_Options", "Panel_Daily_Continue", "Panel_GameOver"}) {
        GameObject* o = game->engine().activeScene().findIncludingInactive(name);
        ASSERT_NE(o, nullptr) << name;
        o->transform()->localPosition = {0, 0, 0};
    }
    for (int i = 1; i <= 4; ++i) {
        GameObject* o = game->engine().activeScene().findIncludingInactive("WowText_" + std::to_string(i));
        ASSERT_NE(o, nullptr);
        o->transform()->localPosition.x = 120;  // where a pop-up rises, beside the car
    }
    expectEveryTextFits(game->engine());
}

// Text drawn straight over the road and the sky (no button, tile or dialog behind it) has a dark
// rim: the score's white must read on the snowy forest's sky too.
TEST_F(HudTextFit, TextOverTheViewHasARim) {
    startRace(0, "FOREST", /*traffic=*/false, /*hud=*/true);
    GameObject* hud = game->engine().activeScene().findIncludingInactive("PanelHUD");
    ASSERT_NE(hud, nullptr);
    int overTheView = 0;
    for (const auto& obj : game->engine().activeScene().objects()) {
        const auto* l = obj->getComponent<UILabel>();
        if (!l) continue;
        bool inHud = false;
        for (const engine::Transform* t = obj->transform(); t; t = t->parent())
            inHud |= t->gameObject() == hud;
        const engine::Transform* p = obj->transform()->parent();
        const bool onFace = p && (p->gameObject()->getComponent<engine::UIImageButton>() ||
                                  p->gameObject()->getComponent<engine::UISprite>());
        if (!inHud || onFace) continue;
        ++overTheView;
        EXPECT_GT(l->outlineWidth, 0.0f) << obj->name();
        EXPECT_GT(l->outlineColor.w, 0.5f) << obj->name();
        EXPECT_LT(l->outlineColor.x + l->outlineColor.y + l->outlineColor.z, 0.6f)
            << obj->name() << ": a dark rim";
    }
    for (const char* name : {"Value_Score", "Value_Speed", "Countdown"}) {
        const GameObject* o = game->engine().activeScene().findIncludingInactive(name);
        ASSERT_NE(o, nullptr);
        EXPECT_GT(o->getComponent<UILabel>()->outlineWidth, 0.0f) << name;
    }
    EXPECT_GE(overTheView, 6);
}

}  // namespace
