/*
 * Keeps a table of two key slots per action, with Key::Unknown marking an empty slot. bind() and
 * clear() change one slot at a time and refuse whatever would break the table's rules, while
 * fromText() fills a separate table and has check() test those rules on the whole of it. Held,
 * pressed and released are worked out from the table and the engine's key state at each call, so a
 * rebind applies to the next query.
 */
#include "game/input/KeyBindings.h"

#include <vector>

namespace game {

using engine::Key;

namespace {

// Indexed by Action, so the order must match the enum. The names are also the saved text's keys:
// after a rename, fromText() would skip the old entry and leave that action on its defaults.
constexpr std::array<std::string_view, ACTION_COUNT> kActionNames = {
    "steerLeft", "steerRight", "gas", "brake", "flash", "pause", "camera"};

// The action must be below Action::Count, since the result indexes the tables directly; the public
// methods check this first.
std::size_t at(Action a) {
    return static_cast<std::size_t>(a);
}

bool validSlot(int slot) {
    return slot >= 0 && slot < KeyBindings::SLOTS;
}

}  // namespace

std::string_view actionName(Action a) {
    return a < Action::Count ? kActionNames[at(a)] : "none";
}

KeyBindings::Table KeyBindings::defaults() {
    Table t{};
    t[at(Action::SteerLeft)] = {Key::Left, Key::A};
    t[at(Action::SteerRight)] = {Key::Right, Key::D};
    t[at(Action::Gas)] = {Key::Up, Key::W};
    t[at(Action::Brake)] = {Key::Down, Key::S};
    t[at(Action::Flash)] = {Key::Space, Key::Unknown};
    t[at(Action::Pause)] = {Key::Escape, Key::Unknown};
    t[at(Action::Camera)] = {Key::C, Key::Unknown};
    return t;
}

void KeyBindings::reset() {
    keys_ = defaults();
}

Key KeyBindings::key(Action a, int slot) const {
    if (a >= Action::Count || !validSlot(slot)) return Key::Unknown;
    return keys_[at(a)][static_cast<std::size_t>(slot)];
}

Action KeyBindings::actionOf(Key k) const {
    // Empty slots hold Unknown, so without this test a search for it would report the first action
    // with a free slot, which is Flash in the defaults.
    if (k == Key::Unknown) return Action::Count;
    for (int a = 0; a < ACTION_COUNT; ++a)
        for (Key bound : keys_[static_cast<std::size_t>(a)])
            if (bound == k) return static_cast<Action>(a);
    return Action::Count;
}

std::string_view KeyBindings::reservedFor(Action a, Key k) {
    switch (k) {
        case Key::Return:
            return "Return presses the focused button";
        case Key::F9:
            return "F9 takes a screenshot";
        case Key::F11:
            return "F11 switches fullscreen";
        case Key::Escape:
            return a == Action::Pause ? "" : "Esc is the Back key";
        // Refusing Unknown keeps bind() from emptying a slot; that goes through clear(), which
        // guards the last key.
        case Key::Unknown:
        case Key::Count:
            return "not a key";
        default:
            return "";
    }
}

KeyBindings::Result KeyBindings::bind(Action a, int slot, Key k) {
    // An invalid action or slot is also reported as Reserved, with no holder.
    if (a >= Action::Count || !validSlot(slot) || !reservedFor(a, k).empty()) return {Refusal::Reserved};
    const Action holder = actionOf(k);
    if (holder != Action::Count && holder != a) return {Refusal::TakenByOther, holder};
    auto& mine = keys_[at(a)];
    // With gas on Up and W, binding W to slot 0 first empties slot 1, then replaces Up, leaving W
    // alone. The action still has a key because k is stored right after.
    for (Key& other : mine)
        if (other == k) other = Key::Unknown;  // moved from the other slot (or bound again here)
    mine[static_cast<std::size_t>(slot)] = k;
    return {};
}

KeyBindings::Result KeyBindings::clear(Action a, int slot) {
    if (a >= Action::Count || !validSlot(slot)) return {Refusal::Reserved};
    auto& mine = keys_[at(a)];
    // Picks the opposite slot, 0 for 1 and 1 for 0, which works only while SLOTS is 2.
    const auto other = static_cast<std::size_t>(1 - slot);
    if (mine[other] == Key::Unknown) return {Refusal::LastKey};
    mine[static_cast<std::size_t>(slot)] = Key::Unknown;
    return {};
}

bool KeyBindings::held(Action a) const {
    if (a >= Action::Count) return false;
    for (Key k : keys_[at(a)])
        if (k != Key::Unknown && engine::Input::getKey(k)) return true;
    return false;
}

bool KeyBindings::pressed(Action a) const {
    if (a >= Action::Count) return false;
    // Down only when neither key held the action before: the second key of a held action adds
    // nothing.
    bool down = false;
    // The loop goes on after finding a fresh press: with gas on Up and W, Up going down while W is
    // held sets down, then W makes the result false.
    for (Key k : keys_[at(a)]) {
        if (k == Key::Unknown) continue;
        if (engine::Input::getKeyDown(k))
            down = true;
        else if (engine::Input::getKey(k))
            return false;
    }
    return down;
}

bool KeyBindings::released(Action a) const {
    if (a >= Action::Count) return false;
    // Up only once neither key holds the action any more.
    bool up = false;
    for (Key k : keys_[at(a)]) {
        if (k == Key::Unknown) continue;
        if (engine::Input::getKey(k)) return false;
        up = up || engine::Input::getKeyUp(k);
    }
    return up;
}

std::string KeyBindings::toText() const {
    std::string out;
    for (int a = 0; a < ACTION_COUNT; ++a) {
        const auto& slots = keys_[static_cast<std::size_t>(a)];
        out += kActionNames[static_cast<std::size_t>(a)];
        out += '=';
        for (int s = 0; s < SLOTS; ++s) {
            // The comma is written even beside an empty slot, so positions survive a reload: gas
            // with only W in slot 1 becomes "gas=,w;".
            if (s) out += ',';
            const Key k = slots[static_cast<std::size_t>(s)];
            if (k != Key::Unknown) out += engine::keyName(k);
        }
        out += ';';
    }
    return out;
}

std::string KeyBindings::check(const Table& t) {
    // Shared by all actions and both slots, so a key repeated within one action is refused as well
    // as one used by two.
    std::vector<Key> seen;
    for (int a = 0; a < ACTION_COUNT; ++a) {
        const auto& slots = t[static_cast<std::size_t>(a)];
        const auto action = static_cast<Action>(a);
        if (slots[0] == Key::Unknown && slots[1] == Key::Unknown)
            return std::string(actionName(action)) + " has no key";
        for (Key k : slots) {
            if (k == Key::Unknown) continue;
            if (const std::string_view why = reservedFor(action, k); !why.empty())
                return std::string(actionName(action)) + ": " + std::string(why);
            for (Key s : seen)
                if (s == k) return std::string(engine::keyName(k)) + " is bound twice";
            seen.push_back(k);
        }
    }
    return {};
}

bool KeyBindings::fromText(std::string_view text, std::string& problem) {
    problem.clear();
    // Work on a copy so that a failure midway leaves keys_ untouched. Because unnamed actions keep
    // defaults, "brake=w" alone is refused: gas still holds W.
    Table t = defaults();
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = text.find(';', pos);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view entry = text.substr(pos, end - pos);
        // When the last entry has no ';', end is the text's size and pos moves past it, which ends
        // the loop.
        pos = end + 1;
        if (entry.empty()) continue;
        const std::size_t eq = entry.find('=');
        if (eq == std::string_view::npos) {
            problem = "an entry without '='";
            return false;
        }
        const std::string_view name = entry.substr(0, eq);
        std::size_t a = 0;
        while (a < kActionNames.size() && kActionNames[a] != name) ++a;
        if (a == kActionNames.size()) continue;  // an action of another version: not ours to judge
        const std::string_view keys = entry.substr(eq + 1);
        const std::size_t comma = keys.find(',');
        const std::string_view names[SLOTS] = {keys.substr(0, comma),
                                               comma == std::string_view::npos ? "" : keys.substr(comma + 1)};
        // Both slots are overwritten, so "gas=w" drops the default second key, and "gas=" empties
        // both and is refused by check().
        for (int s = 0; s < SLOTS; ++s) {
            Key k = Key::Unknown;
            // An empty name is a free slot, while a name that resolves to Unknown is an error.
            if (!names[s].empty() && (k = engine::keyFromName(names[s])) == Key::Unknown) {
                problem = "unknown key '" + std::string(names[s].substr(0, 24)) + "'";
                return false;
            }
            t[a][static_cast<std::size_t>(s)] = k;
        }
    }
    // Checked after all entries are read, since two actions may swap keys and clash until the
    // second entry is applied.
    problem = check(t);
    if (!problem.empty()) return false;
    keys_ = t;
    return true;
}

}  // namespace game
