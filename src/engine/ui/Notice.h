#pragma once
// Notices: one short message on screen that tells the player what just happened ("Signed out",
// "You need 2500 more cash"), with an optional second, smaller line (an address, a reason).
//
// Rules
// - One at a time: a new notice replaces the one on screen at once; notices never stack or queue.
// - A notice stays SECONDS of real time, fading out over its last FADE_SECONDS, so it also shows
//   over a paused game.
// - The state is process-wide: a notice given just before a scene load shows on in the next
//   scene. Every scene that shows notices has a NoticeBoard under its UI root; the board draws the
//   current notice and takes no touches.
// - Texts are given already localised. A detail longer than MAX_DETAIL_CHARS characters is cut in
//   the middle ("https://exa…/page"), so that it stays inside the board's box.
// - Main thread only.

#include <string>
#include <string_view>

#include "engine/core/Component.h"

namespace engine {

class UILabel;
class UIPanel;

class Notice {
  public:
    static constexpr double SECONDS = 4.0;
    static constexpr double FADE_SECONDS = 0.6;
    static constexpr std::size_t MAX_DETAIL_CHARS = 64;

    static void show(std::string_view text, std::string_view detail = {});
    static void clear();
    // Whether a notice is on screen now.
    static bool showing();
    // The notice on screen, or empty texts when none is.
    static const std::string& text();
    static const std::string& detail();
    // 1 while the notice is fresh, falling to 0 over its last FADE_SECONDS; 0 when none is shown.
    static float opacity();
    // Counts the notices given in this process, so a board sees a repeated text as a new notice.
    static int serial();
};

// Shows the current notice: a panel with a back plate and two labels, set up by the scene
// builder. It stands last in the frame order (engine/core/ExecutionOrder.cpp), so a notice given
// during a frame is drawn in it.
class NoticeBoard : public Component {
  public:
    std::string_view typeName() const override { return "NoticeBoard"; }

    GameObject* panel = nullptr;  // shown exactly while a notice is
    UILabel* textLabel = nullptr;
    UILabel* detailLabel = nullptr;  // hidden when the notice has no detail

    void start() override;
    void lateUpdate() override;

  private:
    int shownSerial_ = -1;
    float textY_ = 0;  // the text's place above a detail; alone, it sits in the middle
};

}  // namespace engine
