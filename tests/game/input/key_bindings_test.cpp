// The player's keys for the race's actions: what a binding may take and what it refuses, the
// actions read through both keys of an action, and the saved text, which a damaged copy cannot
// turn into a broken set of keys.

#include <string>

#include <gtest/gtest.h>

#include "engine/input/Input.h"
#include "game/input/Controls.h"
#include "game/input/KeyBindings.h"

namespace {

using engine::Input;
using engine::Key;
using game::Action;
using game::KeyBindings;
using Refusal = KeyBindings::Refusal;

// Checks the table that ties each race action to its two key slots: first by itself, then through
// live input, then as saved text. A key belongs to one action at a time, and a refused change or
// text leaves the bindings as they were. Lookups work both ways, from action and slot to key and
// from key to action. In the live test a queued key counts only after Input::beginFrame and then
// Controls::step. Input and Controls are shared by the whole process, so that test resets both at
// its start and end.
TEST(KeyBindings, TheDefaultsAreTheKeysTheGameAlwaysHad) {
    const KeyBindings k;
    EXPECT_EQ(k.actionOf(Key::Left), Action::SteerLeft);
    EXPECT_EQ(k.actionOf(Key::A), Action::SteerLeft);
    EXPECT_EQ(k.actionOf(Key::D), Action::SteerRight);
    EXPECT_EQ(k.actionOf(Key::Up), Action::Gas);
    EXPECT_EQ(k.actionOf(Key::W), Action::Gas);
    EXPECT_EQ(k.actionOf(Key::S), Action::Brake);
    EXPECT_EQ(k.actionOf(Key::Space), Action::Flash);
    EXPECT_EQ(k.actionOf(Key::Escape), Action::Pause);
    EXPECT_EQ(k.actionOf(Key::C), Action::Camera);
    // Count is the answer for a key that no action uses; G is free by default, which is why the
    // later tests bind it.
    EXPECT_EQ(k.actionOf(Key::G), Action::Count);
    EXPECT_TRUE(k.isDefault());
}

TEST(KeyBindings, ABindingTakesAFreeKeyAndRefusesTheRest) {
    struct Case {
        const char* what;
        Action action;
        int slot;
        Key key;  // Key::Unknown: clear the slot
        Refusal refusal;
        // Compared only when the refusal is TakenByOther; the other rows fill it with Count.
        Action holder;  // for TakenByOther
    } cases[] = {
        {"a free key", Action::Gas, 0, Key::G, Refusal::None, Action::Count},
        {"a digit", Action::Flash, 1, Key::Num5, Refusal::None, Action::Count},
        {"another action's key", Action::Brake, 1, Key::W, Refusal::TakenByOther, Action::Gas},
        {"the camera's", Action::Flash, 1, Key::C, Refusal::TakenByOther, Action::Camera},
        {"Return presses buttons", Action::Gas, 1, Key::Return, Refusal::Reserved, Action::Count},
        {"F9 is the screenshot", Action::Brake, 0, Key::F9, Refusal::Reserved, Action::Count},
        {"F11 is fullscreen", Action::Camera, 1, Key::F11, Refusal::Reserved, Action::Count},
        {"Esc is Back for anything but pause", Action::Gas, 1, Key::Escape, Refusal::Reserved, Action::Count},
        {"a slot that does not exist", Action::Gas, 2, Key::G, Refusal::Reserved, Action::Count},
        {"clearing the only key", Action::Camera, 0, Key::Unknown, Refusal::LastKey, Action::Count},
        {"clearing one of two", Action::Gas, 1, Key::Unknown, Refusal::None, Action::Count},
    };
    for (const Case& c : cases) {
        // Fresh defaults for each case, so no row depends on an earlier one and isDefault() below
        // can prove that a refusal changed nothing.
        KeyBindings k;
        const KeyBindings::Result r =
            c.key == Key::Unknown ? k.clear(c.action, c.slot) : k.bind(c.action, c.slot, c.key);
        EXPECT_EQ(r.refusal, c.refusal) << c.what;
        if (r.refusal == Refusal::TakenByOther) {
            EXPECT_EQ(r.holder, c.holder) << c.what;
        }
        // A cleared slot has no key to look up, so only real bindings are checked, in both
        // directions.
        if (r.ok() && c.key != Key::Unknown) {
            EXPECT_EQ(k.key(c.action, c.slot), c.key) << c.what;
            EXPECT_EQ(k.actionOf(c.key), c.action) << c.what;
        }
        if (!r.ok()) {
            EXPECT_TRUE(k.isDefault()) << c.what << ": a refusal changes nothing";
        }
    }
    // Pause may have Esc in either slot: binding it to the other slot moves it there.
    KeyBindings k;
    // Esc starts in slot 0. After this it is in slot 1 alone and slot 0 reads Unknown, so the key
    // is never held twice.
    ASSERT_TRUE(k.bind(Action::Pause, 1, Key::Escape).ok());
    EXPECT_EQ(k.key(Action::Pause, 0), Key::Unknown);
    EXPECT_EQ(k.key(Action::Pause, 1), Key::Escape);
    // A key given up is free for another action.
    ASSERT_TRUE(k.bind(Action::Gas, 1, Key::G).ok());
    // The same binding was refused in the table above; it passes here because G has just replaced
    // W in the gas's second slot.
    EXPECT_TRUE(k.bind(Action::Brake, 1, Key::W).ok()) << "W left the gas";
}

TEST(KeyBindings, ActionsFollowTheirKeysThroughEitherSlot) {
    Input::reset();
    game::Controls::reset();
    // G replaces Up in the first slot, so the gas is now on G and W.
    ASSERT_TRUE(game::Controls::keys().bind(Action::Gas, 0, Key::G).ok());
    Input::queueKey(Key::G, true);
    Input::beginFrame();
    game::Controls::step(1.0 / 60.0);
    EXPECT_TRUE(game::actionPressed(Action::Gas));
    EXPECT_TRUE(game::actionHeld(Action::Gas));
    Input::queueKey(Key::W, true);  // the second key as well
    Input::beginFrame();
    game::Controls::step(1.0 / 60.0);
    EXPECT_FALSE(game::actionPressed(Action::Gas)) << "already held";
    Input::queueKey(Key::G, false);
    Input::beginFrame();
    game::Controls::step(1.0 / 60.0);
    // A release is reported only when the last of the action's keys goes up, not for each key.
    EXPECT_FALSE(game::actionReleased(Action::Gas)) << "W still holds it";
    Input::queueKey(Key::W, false);
    // Goes down in the same frame as W goes up: if Up still counted as the gas, the action would
    // stay held and no release would show.
    Input::queueKey(Key::Up, true);  // no longer the gas
    Input::beginFrame();
    game::Controls::step(1.0 / 60.0);
    EXPECT_TRUE(game::actionReleased(Action::Gas));
    EXPECT_FALSE(game::actionHeld(Action::Gas));
    Input::reset();
    game::Controls::reset();
}

TEST(KeyBindings, TheSavedTextComesBackAndADamagedOneLeavesTheDefaults) {
    KeyBindings k;
    ASSERT_TRUE(k.bind(Action::Gas, 0, Key::G).ok());
    ASSERT_TRUE(k.clear(Action::Gas, 1).ok());
    ASSERT_TRUE(k.bind(Action::Camera, 1, Key::RightShift).ok());
    const std::string text = k.toText();
    // Each action is written as its name, '=', the two slots with a comma between them, and ';'.
    // An empty slot is written as nothing, so G alone gives "g,".
    EXPECT_NE(text.find("gas=g,;"), std::string::npos) << text;
    KeyBindings back;
    std::string problem;
    ASSERT_TRUE(back.fromText(text, problem)) << problem;
    EXPECT_EQ(back.toText(), text);
    EXPECT_EQ(back.key(Action::Camera, 1), Key::RightShift);

    // Actions a text does not name keep their defaults; names of another version are passed over.
    ASSERT_TRUE(back.fromText("brake=b,;horn=h,", problem)) << problem;
    EXPECT_EQ(back.key(Action::Brake, 0), Key::B);
    // This object had the gas on G from the text before. Getting Up back shows that loading starts
    // from the defaults, not from the current keys.
    EXPECT_EQ(back.key(Action::Gas, 0), Key::Up);

    // Kept in a named string because the table below stores only its c_str() pointer, which must
    // stay valid through the loop.
    const std::string longName = std::string(5000, 'x') + "=g,";
    struct Bad {
        const char* text;
        // Part of the message expected from a refusal; an empty one marks a text that must be
        // accepted.
        const char* problem;
    } bad[] = {
        {"gas=w,w;", "bound twice"},
        {"brake=w,;", "bound twice"},  // W is still the gas's by default
        {"gas=return,;", "Return"},
        {"flash=escape,;", "Back key"},
        {"gas=hyperdrive,;", "unknown key"},
        {"gas", "without '='"},
        {"camera=,;", "no key"},
        {longName.c_str(), ""},  // a name of nobody's: passed over, fine
    };
    for (const Bad& b : bad) {
        KeyBindings t;
        // A binding that differs from the default, so the last check can tell keys left alone from
        // keys put back to the defaults, which would give Up.
        ASSERT_TRUE(t.bind(Action::Gas, 0, Key::G).ok());
        const bool ok = t.fromText(b.text, problem);
        if (std::string(b.problem).empty()) {
            EXPECT_TRUE(ok) << problem;
            continue;
        }
        EXPECT_FALSE(ok) << b.text;
        EXPECT_NE(problem.find(b.problem), std::string::npos) << b.text << ": " << problem;
        EXPECT_EQ(t.key(Action::Gas, 0), Key::G) << b.text << ": a refused text changes nothing";
    }
}

}  // namespace
