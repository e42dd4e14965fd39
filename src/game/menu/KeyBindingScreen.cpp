/*
 * Shows the race's key bindings and changes them through one piece of state: listening_ is the
 * slot waiting for a key, or -1. bindPressed enters that state, update polls the input and hands
 * the first key that counts to answer, and answer leaves the state, asks the bindings to bind or
 * clear, and saves only when they accept. refresh redraws the table from the bindings, while
 * hintFor_ tells whether the bottom line holds a device hint or a message that has to stay.
 */
#include "game/menu/KeyBindingScreen.h"

#include <vector>

#include <spdlog/spdlog.h>

#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/ui/Localization.h"
#include "engine/ui/Widgets.h"
#include "game/input/Controls.h"

namespace game {

using engine::Input;
using engine::Key;

namespace {

// "%1" and "%2" of a localised text replaced.
std::string filled(std::string_view key, std::string_view one, std::string_view two = {}) {
    std::string text = engine::Localization::get(key);
    // The search resumes behind the inserted value, so a value that contains its own mark cannot
    // make the loop run forever.
    for (auto [mark, value] :
         {std::pair{std::string_view("%1"), one}, std::pair{std::string_view("%2"), two}})
        for (auto p = text.find(mark); p != std::string::npos; p = text.find(mark, p + value.size()))
            text.replace(p, mark.size(), value);
    return text;
}

std::string actionText(Action a) {
    return engine::Localization::get(KeyBindingScreen::ACTION_KEYS[static_cast<std::size_t>(a)]);
}

}  // namespace

void KeyBindingScreen::awake() {
    registerHandler("bindPressed", engine::HandlerParam::Int,
                    [this](const engine::HandlerArg& a) { bindPressed(static_cast<int>(a.i)); });
    registerHandler("resetKeysPressed", [this] { resetKeysPressed(); });
    scratch_.reserve(128);
    refresh();
}

void KeyBindingScreen::onEnable() {
    listening_ = -1;
    // -1 matches neither device, which forces the showHint below to write the line again.
    hintFor_ = -1;
    refresh();
    showHint();
}

void KeyBindingScreen::onDisable() {
    // Closing the screen while a slot listens drops the request and leaves its binding as it was.
    listening_ = -1;
}

void KeyBindingScreen::refresh() {
    const KeyBindings& keys = Controls::keys();
    for (int s = 0; s < SLOT_COUNT; ++s) {
        engine::UILabel* l = slotLabels[static_cast<std::size_t>(s)];
        if (!l) continue;
        // Slots are numbered action by action. With two keys an action, slot 5 is action 5 / 2 = 2
        // and its second key, 5 % 2 = 1.
        const auto a = static_cast<Action>(s / KeyBindings::SLOTS);
        if (s == listening_)
            l->setText("...");
        else
            l->setText(Controls::keyLabel(keys.key(a, s % KeyBindings::SLOTS)));
    }
    for (int a = 0; a < ACTION_COUNT; ++a) {
        engine::UILabel* l = padLabels[static_cast<std::size_t>(a)];
        if (!l) continue;
        const auto action = static_cast<Action>(a);
        // The stick and the triggers come with the steering and the pedals.
        scratch_.assign(Controls::padLabel(Controls::padButton(action)));
        if (action == Action::SteerLeft || action == Action::SteerRight) scratch_ = "LS   " + scratch_;
        if (action == Action::Gas) scratch_ = "RT   " + scratch_;
        if (action == Action::Brake) scratch_ = "LT   " + scratch_;
        l->setText(scratch_);
    }
}

void KeyBindingScreen::say(const std::string& text) {
    // Marks the line as a message: update calls showHint only while this is not -1, so the text is
    // not overwritten in the next frame.
    hintFor_ = -1;
    if (prompt) prompt->setText(text);
}

void KeyBindingScreen::showHint() {
    const int device = Controls::gamepadLastUsed() ? 1 : 0;
    // update comes here in idle frames, so the text is set only when the player changes device, or
    // after a reset to -1.
    if (device == hintFor_ || !prompt) return;
    hintFor_ = device;
    prompt->setText(engine::Localization::get(device ? "label_ctl_hint_pad" : "label_ctl_hint_keys"));
}

void KeyBindingScreen::bindPressed(int slot) {
    if (slot < 0 || slot >= SLOT_COUNT) return;
    listening_ = slot;
    // The press that chose the slot (Return, a click, the pad's A) is not its key.
    listenFrom_ = engine::Time::frameCount() + 1;
    refresh();
    say(engine::Localization::get(Controls::gamepadLastUsed() ? "label_ctl_listen_pad" : "label_ctl_listen"));
}

void KeyBindingScreen::resetKeysPressed() {
    // A slot that was listening gives up first, so refresh shows its default key and the next key
    // press is not bound to it.
    listening_ = -1;
    Controls::keys().reset();
    Controls::saveKeys();
    refresh();
    say(engine::Localization::get("label_ctl_reset_done"));
}

std::string KeyBindingScreen::refusal(const KeyBindings::Result& r, Action a, Key k) const {
    switch (r.refusal) {
        case KeyBindings::Refusal::TakenByOther:
            return filled("label_ctl_taken", Controls::keyLabel(k), actionText(r.holder));
        case KeyBindings::Refusal::Reserved:
            return filled("label_ctl_reserved", Controls::keyLabel(k));
        case KeyBindings::Refusal::LastKey:
            return filled("label_ctl_last_key", actionText(a));
        case KeyBindings::Refusal::None:
            break;
    }
    return {};
}

void KeyBindingScreen::answer(Key k) {
    const auto a = static_cast<Action>(listening_ / KeyBindings::SLOTS);
    const int slot = listening_ % KeyBindings::SLOTS;
    // Cleared before any refresh, which would otherwise still draw the dots in this slot; the
    // action and slot are read out first.
    listening_ = -1;
    // Caught before bind is asked, so Escape cancels here and never becomes a binding. update
    // passes the pad's B and Back as Escape too.
    if (k == Key::Escape) {
        refresh();
        hintFor_ = -1;
        showHint();
        return;
    }
    const bool clear = k == Key::Backspace || k == Key::Delete;
    const KeyBindings::Result r = clear ? Controls::keys().clear(a, slot) : Controls::keys().bind(a, slot, k);
    // Redrawn after a refusal as well, because the slot still shows the listening dots.
    refresh();
    if (!r.ok()) {
        spdlog::info("controls: {} refused for {} ({})", engine::keyName(k), actionName(a),
                     r.refusal == KeyBindings::Refusal::TakenByOther ? actionName(r.holder) : "reserved");
        say(refusal(r, a, k));
        return;
    }
    Controls::saveKeys();
    spdlog::info("controls: {} {} {}", actionName(a), clear ? "loses" : "takes", engine::keyName(k));
    hintFor_ = -1;
    showHint();
}

void KeyBindingScreen::update() {
    MenuInput& menu = Controls::menu();
    if (listening_ < 0) {
        if (hintFor_ != -1) showHint();  // a message stands until the next change
        return;
    }
    // Listening: the first key pressed answers; nothing beneath moves or goes back with it.
    Key pressed = Key::Unknown;
    // When several keys go down in one frame the lowest-numbered one wins, as the scan ends at the
    // first hit.
    for (int k = 1; k < static_cast<int>(Key::Count) && pressed == Key::Unknown; ++k)
        if (Input::getKeyDown(static_cast<Key>(k))) pressed = static_cast<Key>(k);
    const bool padCancel =
        Input::getPadButtonDown(engine::PadButton::B) || Input::getPadButtonDown(engine::PadButton::Back);
    // Taken even in a frame too early to count, so no menu move gets through to later readers
    // while a slot listens.
    menu.consumeAll();
    if (engine::Time::frameCount() < listenFrom_) return;
    if (padCancel) {
        answer(Key::Escape);
    } else if (pressed != Key::Unknown) {
        answer(pressed);
    }
}

std::vector<std::string> KeyBindingScreen::promptTexts() {
    // The longest names a message can hold: of the keys, and of the actions in this language.
    std::string key = "Backspace", action;
    for (std::string_view k : ACTION_KEYS) {
        const std::string t = engine::Localization::get(k);
        if (t.size() > action.size()) action = t;
    }
    std::vector<std::string> texts;
    for (std::string_view k : {"label_ctl_hint_keys", "label_ctl_hint_pad", "label_ctl_listen",
                               "label_ctl_listen_pad", "label_ctl_reset_done"})
        texts.push_back(engine::Localization::get(k));
    texts.push_back(filled("label_ctl_taken", key, action));
    texts.push_back(filled("label_ctl_reserved", key));
    texts.push_back(filled("label_ctl_last_key", action));
    return texts;
}

}  // namespace game
