// The UI toolkit: layout units, hit testing with depth and blockers, press/drag/click delivery by
// name from touches and from scripts, disabled buttons, sliders, panel opacity, localisation.

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/input/Input.h"
#include "engine/platform/HeadlessPlatform.h"
#include "engine/ui/Localization.h"
#include "engine/ui/UIRoot.h"
#include "engine/ui/Widgets.h"
#include "support/TempDir.h"

namespace {

using engine::GameObject;
using engine::Input;
using engine::UIRoot;

// Records every notification it gets, with the object under the finger during drags.
class Recorder final : public engine::Component {
  public:
    std::string_view typeName() const override { return "Recorder"; }
    // The handler names are the ones the UI calls on a widget's object. Each call becomes one log
    // entry, so a test can compare the exact order of notifications.
    Recorder() {
        registerHandler("OnPress", engine::HandlerParam::Bool,
                        [this](const engine::HandlerArg& a) { log.push_back(a.b ? "press" : "release"); });
        registerHandler("OnClick", [this] { log.push_back("click"); });
        registerHandler("OnDrag", [this] {
            // Both checks matter: there may be no current touch, and a finger over empty space has
            // no object under it, which is logged as "none".
            const engine::UITouch* t = UIRoot::currentTouch();
            log.push_back("drag:" + (t && t->current ? t->current->name() : std::string("none")));
        });
        registerHandler("OnValueChange", engine::HandlerParam::Float,
                        [this](const engine::HandlerArg& a) { values.push_back(static_cast<float>(a.f)); });
    }
    std::vector<std::string> log;
    std::vector<float> values;
};

class UiTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The input queue is static, so touches left by another test would otherwise be delivered
        // in this one's first frame. TearDown resets it again for the same reason.
        Input::reset();
        engine_ = std::make_unique<engine::Engine>(platform_);
        root_ = scene().createObject("UI Root");
        root_->addComponent<UIRoot>();
    }
    void TearDown() override {
        engine_.reset();
        Input::reset();
    }
    engine::Scene& scene() { return engine_->activeScene(); }
    // A touchable button at a place in UI units.
    Recorder* button(const std::string& name, glm::vec2 at, glm::vec2 size, int depth,
                     GameObject* parent = nullptr) {
        // The position is local to the parent, so a button under an offset panel ends up at the
        // sum of both.
        GameObject* o = scene().createObject(name, parent ? parent : root_);
        o->transform()->localPosition = {at.x, at.y, 0};
        auto* b = o->addComponent<engine::UIImageButton>();
        b->size = size;
        b->depth = depth;
        // The collider is what hit tests look for; the button supplies the size and depth.
        o->addComponent<engine::UICollider>();
        return o->addComponent<Recorder>();
    }
    // A finger at a place given in UI units.
    static void touch(int id, glm::vec2 ui) {
        // Input takes window pixels, while the tests think in UI units from the centre, so the
        // point is converted the way a real finger's would be undone.
        const glm::vec2 px = UIRoot::uiToPixels(ui);
        // Only queued: nothing reaches a widget until the next frame. Queueing the same id again
        // while the finger is down moves it.
        Input::queueTouch(id, px.x, px.y);
    }
    void frame() { engine_->frame(1.0 / 60.0); }

    engine::HeadlessPlatform platform_{1280, 720};
    std::unique_ptr<engine::Engine> engine_;
    GameObject* root_ = nullptr;
};

TEST_F(UiTest, TheRootIsLaidOutFor768UnitsWithTheOriginAtTheCentre) {
    // The height is fixed at 768 units and the width follows the window's shape: 1280 x 768 / 720
    // is about 1365.3 units, so each half is about 682.7. UI y grows downwards like pixel y, hence
    // -384 at the top.
    const float halfWidth = 1280.0f * 768.0f / 720.0f / 2.0f;
    struct Case {
        glm::vec2 px, ui;
    };
    for (const Case c : {Case{{640, 360}, {0, 0}}, Case{{0, 0}, {-halfWidth, -384}},
                         Case{{1280, 720}, {halfWidth, 384}}, Case{{640, 0}, {0, -384}}}) {
        const glm::vec2 ui = UIRoot::pixelsToUi(c.px);
        EXPECT_NEAR(ui.x, c.ui.x, 1e-3f);
        EXPECT_NEAR(ui.y, c.ui.y, 1e-3f);
        // The two conversions must undo each other, since touches are placed with one and read
        // with the other.
        const glm::vec2 back = UIRoot::uiToPixels(ui);
        EXPECT_NEAR(back.x, c.px.x, 1e-3f);
        EXPECT_NEAR(back.y, c.px.y, 1e-3f);
    }
}

TEST_F(UiTest, HitTestsPickTheDeepestShownColliderAndFollowTheHierarchy) {
    button("low", {0, 0}, {200, 200}, 10);
    Recorder* high = button("high", {50, 0}, {100, 100}, 20);
    GameObject* panel = scene().createObject("panel", root_);
    panel->transform()->localPosition = {300, 100, 0};
    button("child", {20, 0}, {40, 40}, 5, panel);

    // This point lies in both boxes, as low covers x from -100 to 100 and high from 0 to 100. The
    // larger depth number wins.
    EXPECT_EQ(UIRoot::hitTest({50, 0})->name(), "high");
    EXPECT_EQ(UIRoot::hitTest({-80, 0})->name(), "low");
    EXPECT_EQ(UIRoot::hitTest({320, 100})->name(), "child") << "positions add up through parents";
    // Child is centred on x 320 and 40 wide, so it starts at 300; the point is just outside. The
    // panel has no collider and takes nothing itself, so the result is null.
    EXPECT_EQ(UIRoot::hitTest({290, 100}), nullptr);
    // Scale grows the box with the widget.
    panel->transform()->localScale = {2, 2, 1};
    // The scale applies to the child's offset as well as its size: its centre moves to 300 + 2 x
    // 20 = 340 and it now reaches from 300 to 380. Unscaled it ended at 340.
    EXPECT_EQ(UIRoot::hitTest({370, 100})->name(), "child");

    high->gameObject()->setActive(false);
    EXPECT_EQ(UIRoot::hitTest({50, 0})->name(), "low") << "an inactive widget takes no touch";
    high->gameObject()->setActive(true);
    high->gameObject()->getComponent<engine::UICollider>()->setEnabled(false);
    EXPECT_EQ(UIRoot::hitTest({50, 0})->name(), "low") << "nor one whose collider is off";
}

TEST_F(UiTest, ATouchPressesReleasesAndClicksTheWidgetUnderIt) {
    Recorder* a = button("a", {-200, 0}, {100, 100}, 1);
    Recorder* b = button("b", {200, 0}, {100, 100}, 1);
    frame();

    touch(1, {-200, 0});
    frame();
    EXPECT_EQ(a->log, (std::vector<std::string>{"press"}));
    Input::queueRelease(1);
    frame();
    // Release and click arrive in the same frame, and release comes first.
    EXPECT_EQ(a->log, (std::vector<std::string>{"press", "release", "click"}));

    // Pressed on a, dragged onto b, lifted there: a hears everything, b nothing, and no click.
    a->log.clear();
    touch(2, {-200, 0});
    frame();
    // Button a covers x from -250 to -150, so this move ends on its edge and is still expected to
    // count as being over a.
    touch(2, {-150, 10});
    frame();
    touch(2, {200, 0});
    frame();
    Input::queueRelease(2);
    frame();
    // The widget that was pressed keeps the finger until it is lifted. The drag entries name what
    // lies beneath the finger, but they are delivered to a.
    EXPECT_EQ(a->log, (std::vector<std::string>{"press", "drag:a", "drag:b", "release"}));
    EXPECT_TRUE(b->log.empty());

    // Two fingers at once each press their own widget.
    a->log.clear();
    touch(3, {-200, 0});
    // A second id is tracked separately, so its press neither ends nor replaces the first
    // finger's. Both are still down at the end; TearDown clears them.
    touch(4, {200, 0});
    frame();
    EXPECT_EQ(a->log, (std::vector<std::string>{"press"}));
    EXPECT_EQ(b->log, (std::vector<std::string>{"press"}));
}

TEST_F(UiTest, ATapBetweenTwoFramesStillPressesAndClicks) {
    Recorder* a = button("a", {0, 0}, {100, 100}, 1);
    frame();
    touch(1, {0, 0});
    // Both events wait in the queue for one frame. Looking just at the final state, finger up,
    // would lose the tap, so they have to be played in order.
    Input::queueRelease(1);
    frame();
    EXPECT_EQ(a->log, (std::vector<std::string>{"press", "release", "click"}));
}

TEST_F(UiTest, BlockersAndDisabledButtonsStopTouchesFromReachingWidgetsBelow) {
    Recorder* under = button("under", {0, 0}, {100, 100}, 10);
    GameObject* fader = scene().createObject("fader", root_);
    auto* sprite = fader->addComponent<engine::UISprite>();
    // Larger than the whole layout, which is about 1365 by 768 units, so it covers the button from
    // edge to edge.
    sprite->size = {4000, 1000};
    sprite->depth = 50;
    // A plain sprite with a collider and no button: that is enough to take a touch away from what
    // lies deeper.
    auto* blocker = fader->addComponent<engine::UICollider>();
    frame();

    touch(1, {0, 0});
    frame();
    Input::queueRelease(1);
    frame();
    EXPECT_TRUE(under->log.empty()) << "the blocker took the touch";

    blocker->setEnabled(false);
    touch(1, {0, 0});
    frame();
    EXPECT_EQ(under->log, (std::vector<std::string>{"press"}));
    // Lifts the finger so that id 1 can start a fresh press below. The log is cleared afterwards
    // because this release and click belong to the button beneath.
    Input::queueRelease(1);
    frame();

    // A disabled button is hit but told nothing, and still shields what lies beneath it.
    under->log.clear();
    Recorder* top = button("top", {0, 0}, {100, 100}, 20);
    // The collider stays on, and that makes the difference from the blocker above: the button is
    // still found by the hit test at depth 20, ahead of the one at 10.
    top->gameObject()->getComponent<engine::UIImageButton>()->isEnabled = false;
    touch(1, {0, 0});
    frame();
    Input::queueRelease(1);
    frame();
    EXPECT_TRUE(top->log.empty());
    EXPECT_TRUE(under->log.empty());
}

TEST_F(UiTest, ScriptedPressAndClickReachShownWidgetsOnly) {
    Recorder* a = button("a", {0, 0}, {100, 100}, 1);
    std::string error;
    // Delivered during the call, with no frame run, and in the same order as a real tap.
    EXPECT_TRUE(UIRoot::click(a->gameObject(), error)) << error;
    EXPECT_EQ(a->log, (std::vector<std::string>{"press", "release", "click"}));
    EXPECT_TRUE(UIRoot::press(a->gameObject(), true, error));
    // Press also updates the button's own state, not just its handlers, and it stays pressed until
    // the matching release.
    EXPECT_TRUE(a->gameObject()->getComponent<engine::UIImageButton>()->pressed);
    EXPECT_TRUE(UIRoot::press(a->gameObject(), false, error));
    EXPECT_EQ(a->log.back(), "release");

    a->log.clear();
    a->gameObject()->getComponent<engine::UIImageButton>()->isEnabled = false;
    // True means the widget was there to be clicked, not that a handler ran.
    EXPECT_TRUE(UIRoot::click(a->gameObject(), error)) << "a disabled button takes the click and ignores it";
    EXPECT_TRUE(a->log.empty());

    a->gameObject()->setActive(false);
    EXPECT_FALSE(UIRoot::click(a->gameObject(), error));
    EXPECT_NE(error.find("not shown"), std::string::npos) << error;
    // This object is active but carries no widget, so it is refused with a different reason from
    // the hidden button above.
    EXPECT_FALSE(UIRoot::click(scene().createObject("plain"), error));
    EXPECT_NE(error.find("not a UI widget"), std::string::npos) << error;
    EXPECT_FALSE(UIRoot::click(nullptr, error));
}

TEST_F(UiTest, ASliderFollowsTheFingerAndReportsChanges) {
    GameObject* o = scene().createObject("slider", root_);
    o->transform()->localPosition = {100, 0, 0};
    auto* slider = o->addComponent<engine::UISlider>();
    slider->size = {400, 40};
    slider->value = 0;
    o->addComponent<engine::UICollider>();
    auto* rec = o->addComponent<Recorder>();
    frame();

    // The slider is centred on 100 and 400 wide, so it runs from -100 to 300; x 0 is 100 units
    // along, and 100 / 400 is 0.25.
    touch(1, {0, 0});  // a quarter of the way along
    frame();
    EXPECT_FLOAT_EQ(slider->value, 0.25f);
    touch(1, {400, 0});  // beyond the end: clamped
    frame();
    EXPECT_FLOAT_EQ(slider->value, 1.0f);
    // One report for each change of value, sent with the clamped value and not the raw position of
    // the finger.
    EXPECT_EQ(rec->values, (std::vector<float>{0.25f, 1.0f}));

    // Five steps include both ends: 0, 0.25, 0.5, 0.75 and 1. From 0.3 the nearest is 0.25.
    slider->numberOfSteps = 5;
    slider->setValue(0.3f);
    EXPECT_FLOAT_EQ(slider->value, 0.25f) << "snaps to the nearest of five steps";
}

TEST_F(UiTest, PanelsMultiplyTheOpacityOfWhatTheyHold) {
    GameObject* outer = scene().createObject("outer", root_);
    outer->addComponent<engine::UIPanel>()->setAlpha(0.5f);
    GameObject* inner = scene().createObject("inner", outer);
    inner->addComponent<engine::UIPanel>()->setAlpha(0.5f);
    GameObject* text = scene().createObject("text", inner);
    auto* label = text->addComponent<engine::UILabel>();
    label->setAlpha(0.8f);
    // 0.8 x 0.5 x 0.5 = 0.2: the label's own alpha times that of each panel above it. No frame is
    // run, so the product must already be right when asked for.
    EXPECT_FLOAT_EQ(label->finalAlpha(), 0.2f);
    // Opacity passes down the hierarchy and not up: the inner panel does not dim the outer one.
    EXPECT_FLOAT_EQ(outer->getComponent<engine::UIPanel>()->finalAlpha(), 0.5f);
}

TEST(LocalizationTest, LoadsOneFilePerLanguageAndLooksUpTheCurrentOne) {
    nmtest::TempDir dir("lang");
    // The language takes its name from the file. Each stream is a temporary that closes at the end
    // of its statement, so the text is on disk before load reads it.
    std::ofstream(dir.path() / "English.json") << R"({"label_go": "GO!", "label_ok": "OK"})";
    std::ofstream(dir.path() / "Turkish.json") << R"({"label_go": "BAŞLA!"})";
    std::ofstream(dir.path() / "Broken.json") << "{not json";
    std::ofstream(dir.path() / "notes.txt") << "ignored";
    // English and Turkish count. The file that does not parse is left out without stopping the
    // others, and the one that is not .json is passed over.
    EXPECT_EQ(engine::Localization::load(dir.path()), 2);
    EXPECT_FALSE(engine::Localization::knowsLanguage("Broken"));

    engine::Localization::setLanguage("English");
    EXPECT_EQ(engine::Localization::get("label_go"), "GO!");
    engine::Localization::setLanguage("Turkish");
    EXPECT_EQ(engine::Localization::language(), "Turkish");
    EXPECT_EQ(engine::Localization::get("label_go"), "BAŞLA!");
    // English has this key, but a known language does not borrow from it; the fallback to English
    // below is for languages that have no table.
    EXPECT_EQ(engine::Localization::get("label_ok"), "label_ok") << "a missing text shows its key";
    engine::Localization::setLanguage("Klingon");
    EXPECT_EQ(engine::Localization::language(), "Klingon") << "an unknown language is still made current";
    EXPECT_EQ(engine::Localization::get("label_go"), "GO!") << "an unknown language reads in English";

    // A label with a key takes its text when enabled.
    engine::HeadlessPlatform platform;
    engine::Engine eng(platform);
    engine::Localization::setLanguage("English");
    GameObject* o = eng.activeScene().createObject("go");
    // Switched off first so that the key can be set before the label is enabled; switching the
    // object on again is what triggers the lookup.
    o->setActive(false);
    auto* label = o->addComponent<engine::UILabel>();
    label->key = "label_go";
    o->setActive(true);
    EXPECT_EQ(label->text, "GO!");
    // The tables are static and would otherwise stay loaded for the tests that follow.
    engine::Localization::clear();
}

}  // namespace
