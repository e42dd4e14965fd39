#pragma once
// Whether the system has taken the game away from the player: the window has lost the keyboard
// focus, is minimised or hidden, or the system has sent the application to the background (a
// phone's home button, a desktop's suspend). Each of these is reported on its own and undone on
// its own; the game counts as paused while any of them holds, so a window restored while another
// has the focus stays paused until the focus comes back.

namespace engine {

class ApplicationPause {
  public:
    enum class Cause { Unfocused = 1, Minimised = 2, Hidden = 4, Background = 8 };

    void set(Cause c, bool on) {
        const unsigned bit = static_cast<unsigned>(c);
        causes_ = on ? (causes_ | bit) : (causes_ & ~bit);
    }
    bool holds(Cause c) const { return (causes_ & static_cast<unsigned>(c)) != 0; }
    bool paused() const { return causes_ != 0; }
    // Whether the player can see the window: not while it is minimised or hidden or the
    // application is in the background (a window without the focus is still in view).
    bool shown() const {
        return !holds(Cause::Minimised) && !holds(Cause::Hidden) && !holds(Cause::Background);
    }
    static const char* name(Cause c) {
        switch (c) {
            case Cause::Unfocused:
                return "focus";
            case Cause::Minimised:
                return "minimised";
            case Cause::Hidden:
                return "hidden";
            case Cause::Background:
                return "background";
        }
        return "?";
    }

  private:
    unsigned causes_ = 0;  // a window starts focused and shown
};

}  // namespace engine
