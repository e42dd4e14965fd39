/*
 * Holds the one current notice in a process-wide state and draws it through NoticeBoard. No timer
 * runs: showing() compares the real-time age with SECONDS and clears a notice that has run out,
 * and text(), detail() and opacity() go through it first. The board polls this in lateUpdate() and
 * rewrites its labels only when the serial has changed.
 */
#include "engine/ui/Notice.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/ui/Widgets.h"

namespace engine {

namespace {

struct State {
    std::string text, detail;
    double shownAt = 0;
    int serial = 0;
    bool active = false;
};

State& state() {
    static State s;
    return s;
}

double age() {
    return Time::realtimeSinceStartup() - state().shownAt;
}

// Byte offsets of the first n and last n code points of UTF-8 text.
std::size_t prefixBytes(std::string_view s, std::size_t chars) {
    // Each round takes a lead byte and then its continuation bytes (10xxxxxx), so a cut never
    // lands inside a character.
    std::size_t i = 0;
    for (std::size_t n = 0; i < s.size() && n < chars; ++n) {
        ++i;
        while (i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) ++i;
    }
    return i;
}

std::size_t codePoints(std::string_view s) {
    return static_cast<std::size_t>(std::count_if(
        s.begin(), s.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

std::string shortened(std::string_view detail) {
    const std::size_t n = codePoints(detail);
    if (n <= Notice::MAX_DETAIL_CHARS) return std::string(detail);
    const std::size_t keep = Notice::MAX_DETAIL_CHARS - 1;  // one for the ellipsis
    // With a limit of 64, keep is 63, head 31 and tail 32; a 100-character detail keeps its first
    // 31 and its last 32, which start after character 68.
    const std::size_t head = keep / 2, tail = keep - head;
    const std::size_t headEnd = prefixBytes(detail, head);
    const std::size_t tailStart = prefixBytes(detail, n - tail);
    return std::string(detail.substr(0, headEnd)) + "\u2026" + std::string(detail.substr(tailStart));
}

}  // namespace

void Notice::show(std::string_view text, std::string_view detail) {
    State& s = state();
    s.text.assign(text);
    s.detail = shortened(detail);
    s.shownAt = Time::realtimeSinceStartup();
    s.active = !text.empty() || !detail.empty();
    ++s.serial;
}

void Notice::clear() {
    State& s = state();
    s.active = false;
    s.text.clear();
    s.detail.clear();
}

bool Notice::showing() {
    State& s = state();
    if (s.active && age() >= SECONDS) clear();
    return s.active;
}

const std::string& Notice::text() {
    showing();
    return state().text;
}

const std::string& Notice::detail() {
    showing();
    return state().detail;
}

float Notice::opacity() {
    if (!showing()) return 0.0f;
    const double left = SECONDS - age();
    // At age 3.7 s, 0.3 s are left and the result is 0.5; before 3.4 s the quotient is above 1 and
    // is clamped.
    return static_cast<float>(std::clamp(left / FADE_SECONDS, 0.0, 1.0));
}

int Notice::serial() {
    return state().serial;
}

void NoticeBoard::start() {
    if (panel) panel->setActive(false);
    // Read before lateUpdate() can overwrite the position with 0 for a notice without detail.
    if (textLabel) textY_ = textLabel->transform()->localPosition.y;
}

void NoticeBoard::lateUpdate() {
    if (!panel) return;
    const bool on = Notice::showing();
    if (panel->activeSelf() != on) panel->setActive(on);
    if (!on) return;
    // shownSerial_ starts at -1 and serials at 0, so a board in a new scene fills its labels for a
    // notice already on screen.
    if (shownSerial_ != Notice::serial()) {
        shownSerial_ = Notice::serial();
        if (textLabel) {
            textLabel->setText(Notice::text());
            textLabel->transform()->localPosition.y = Notice::detail().empty() ? 0.0f : textY_;
        }
        if (detailLabel) {
            detailLabel->setText(Notice::detail());
            detailLabel->gameObject()->setActive(!Notice::detail().empty());
        }
    }
    // Set on each frame with a notice, since the fade goes on without a new serial.
    if (auto* p = panel->getComponent<UIPanel>()) p->setAlpha(Notice::opacity());
}

}  // namespace engine
