#pragma once
// Tells the player when progress cannot be saved, and why: once, as a notice, when the preference
// store first reports trouble (a folder it cannot use, a write the disk or the file refuses), and
// once more when a later write succeeds again. The store itself goes on retrying at its save
// points; the details stay in the log.

namespace game {

class SaveProblemNotice {
  public:
    // Called once per frame. Waits for a scene that shows notices (the boot scene has none), so
    // the player sees the message. Allocates nothing while nothing changes.
    static void check();
    // A fresh process (tests).
    static void reset();
};

}  // namespace game
