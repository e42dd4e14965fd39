/*
 * Joins the engine to SDL: one window with its GL context, the clock and the machine's input.
 * create() does the start-up in a fixed order, hints and environment first, then SDL, GL
 * attributes, window and context, and hands out an object only when these worked. A frame is
 * beginFrame(), which drains SDL's events through handle() into Input and the pause causes, and
 * present(), which swaps or sleeps depending on the view state trackPause() keeps. The window and
 * drawable sizes cached by refreshDrawableSize() are shared by the size getters and the mouse and
 * finger conversions, so they must follow each resize.
 */
#include "engine/platform/SdlPlatform.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include <SDL2/SDL.h>
#include <epoxy/gl.h>  // glGetString: the context's version in the start-up log
#include <spdlog/spdlog.h>

#include "engine/core/Settings.h"
#include "engine/input/Input.h"
#include "engine/platform/LanguageNames.h"
#include "engine/platform/VirtualPadFeed.h"

namespace engine {

namespace {

// fingerSlot() hands out 0 to 9, so this id cannot collide with a real finger.
constexpr int MOUSE_FINGER = 100;  // the mouse is one finger, apart from real fingers' slots

// Physical key positions, so WASD sits under the left hand on any keyboard layout.
Key keyFromScancode(SDL_Scancode s) {
    // SDL numbers the letters, F1 to F12 and 1 to 9 consecutively, so an offset is enough as long
    // as Key keeps the same runs in the same order: SDL_SCANCODE_D is A + 3 and becomes Key::A +
    // 3.
    if (s >= SDL_SCANCODE_A && s <= SDL_SCANCODE_Z)
        return static_cast<Key>(static_cast<int>(Key::A) + (s - SDL_SCANCODE_A));
    if (s >= SDL_SCANCODE_F1 && s <= SDL_SCANCODE_F12)
        return static_cast<Key>(static_cast<int>(Key::F1) + (s - SDL_SCANCODE_F1));
    // Zero is not part of this run, as SDL places it after 9; it has its own case below.
    if (s >= SDL_SCANCODE_1 && s <= SDL_SCANCODE_9)
        return static_cast<Key>(static_cast<int>(Key::Num1) + (s - SDL_SCANCODE_1));
    switch (s) {
        case SDL_SCANCODE_ESCAPE:
        case SDL_SCANCODE_AC_BACK:  // the phone's Back key
            return Key::Escape;
        case SDL_SCANCODE_SPACE:
            return Key::Space;
        case SDL_SCANCODE_UP:
            return Key::Up;
        case SDL_SCANCODE_DOWN:
            return Key::Down;
        case SDL_SCANCODE_LEFT:
            return Key::Left;
        case SDL_SCANCODE_RIGHT:
            return Key::Right;
        case SDL_SCANCODE_RETURN:
        // Both Enter keys become one Key, so the game cannot tell them apart.
        case SDL_SCANCODE_KP_ENTER:
            return Key::Return;
        case SDL_SCANCODE_0:
            return Key::Num0;
        case SDL_SCANCODE_TAB:
            return Key::Tab;
        case SDL_SCANCODE_BACKSPACE:
            return Key::Backspace;
        case SDL_SCANCODE_DELETE:
            return Key::Delete;
        case SDL_SCANCODE_LSHIFT:
            return Key::LeftShift;
        case SDL_SCANCODE_RSHIFT:
            return Key::RightShift;
        case SDL_SCANCODE_LCTRL:
            return Key::LeftCtrl;
        case SDL_SCANCODE_RCTRL:
            return Key::RightCtrl;
        case SDL_SCANCODE_LALT:
            return Key::LeftAlt;
        case SDL_SCANCODE_RALT:
            return Key::RightAlt;
        case SDL_SCANCODE_COMMA:
            return Key::Comma;
        case SDL_SCANCODE_PERIOD:
            return Key::Period;
        case SDL_SCANCODE_SLASH:
            return Key::Slash;
        case SDL_SCANCODE_SEMICOLON:
            return Key::Semicolon;
        case SDL_SCANCODE_APOSTROPHE:
            return Key::Apostrophe;
        case SDL_SCANCODE_MINUS:
            return Key::Minus;
        case SDL_SCANCODE_EQUALS:
            return Key::Equals;
        case SDL_SCANCODE_LEFTBRACKET:
            return Key::LeftBracket;
        case SDL_SCANCODE_RIGHTBRACKET:
            return Key::RightBracket;
        case SDL_SCANCODE_BACKSLASH:
            return Key::Backslash;
        // Keys without a counterpart are not dropped: handle() queues them as Unknown.
        default:
            return Key::Unknown;
    }
}

// SDL_GetError() gives an empty string when it has nothing to say, which would leave bare brackets
// in the messages. The copy matters too, since SDL reuses its error buffer.
std::string sdlError() {
    const char* e = SDL_GetError();
    return e && *e ? e : "unknown SDL error";
}

}  // namespace

std::unique_ptr<SdlPlatform> SdlPlatform::create(const SdlWindowOptions& o, std::string& error) {
    // Fingers come as touch events only; SDL's synthetic mouse events would press twice.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    // The reverse as well: handle() already feeds the mouse in as MOUSE_FINGER, so it must not
    // also arrive as a finger.
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");    // the game decides with setKeepScreenOn
    SDL_SetHint(SDL_HINT_ACCELEROMETER_AS_JOYSTICK, "0");  // read through the sensor API instead
    // Read by llvmpipe as it loads; every other driver ignores it. Past a few threads the software
    // renderer spends more handing work around than it gains (every core of a big machine is its
    // default), so the game picks the count unless the player has.
    if (o.softwareThreads > 0) {
        if (const char* set = std::getenv("LP_NUM_THREADS"); set && *set) {
            spdlog::info("sdl: software renderer threads as LP_NUM_THREADS says ({})", set);
        } else {
            // Held to 1..64, so an option of 200 asks for 64 threads. The overwrite flag of
            // setenv() only matters for a variable that exists but is empty, which counts as unset
            // here.
            const int n = std::clamp(o.softwareThreads, 1, 64);
            setenv("LP_NUM_THREADS", std::to_string(n).c_str(), 1);
            spdlog::info("sdl: software renderer threads, if it is the one: {}", n);
        }
    }
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER) != 0) {
        error = "cannot open a window: no display (" + sdlError() + "). Use --headless to play without one.";
        return nullptr;
    }
    // Without a display SDL falls back to drawing off screen, which would run a game nobody
    // sees: only accept that when asked for by name (SDL_VIDEODRIVER=offscreen).
    const char* driver = SDL_GetCurrentVideoDriver();
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    // The whole variable has to equal the driver's name. Unset, with SDL on "offscreen", start-up
    // is refused; set to "offscreen" it goes on; a list such as "x11,offscreen" does not count as
    // asking.
    if (driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0) &&
        !(asked && std::strcmp(asked, driver) == 0)) {
        SDL_Quit();
        error = "cannot open a window: no display found. Use --headless to play without one.";
        return nullptr;
    }
    spdlog::info("sdl: video driver {}", driver ? driver : "?");
    // Controllers and sensors are optional: a machine without them still plays with the keyboard.
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0)
        spdlog::warn("sdl: no game controller support: {}", sdlError());
    if (SDL_InitSubSystem(SDL_INIT_SENSOR) != 0) spdlog::info("sdl: no sensor support: {}", sdlError());

    // These attributes apply to windows and contexts made afterwards, so the block has to stay
    // ahead of SDL_CreateWindow(). The sizes are minimums; the driver may give more.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);

    // From here on the object owns SDL: p.reset() runs the destructor, which closes whatever
    // exists so far and ends with SDL_Quit(). A failing step therefore writes its message first,
    // while SDL's error text is still there, and resets afterwards.
    std::unique_ptr<SdlPlatform> p(new SdlPlatform());
    // With high-DPI allowed the drawable can have more pixels than the window has screen units,
    // which is why both sizes are kept.
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (o.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    p->window_ = SDL_CreateWindow(o.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, o.width,
                                  o.height, flags);
    if (!p->window_) {
        error = "cannot create the game window: " + sdlError();
        p.reset();
        return nullptr;
    }
    p->glContext_ = SDL_GL_CreateContext(p->window_);
    if (!p->glContext_) {
        error = "this display has no OpenGL 3.3 core context (" + sdlError() +
                "). Update the graphics driver, or use --headless.";
        p.reset();
        return nullptr;
    }
    // epoxy reports ten times the major version plus the minor, so 3.3 is 33 and 4.6 is 46. It
    // asks the current context, which SDL_GL_CreateContext() has just made this one.
    if (epoxy_gl_version() < 33) {
        error = "the OpenGL context is version " + std::to_string(epoxy_gl_version()) +
                "; the game needs 3.3. Update the graphics driver, or use --headless.";
        p.reset();
        return nullptr;
    }
    spdlog::info("sdl: OpenGL {} on {}", reinterpret_cast<const char*>(glGetString(GL_VERSION)),
                 reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
    p->fullscreen_ = o.fullscreen;
    p->swapInterval_ = 0;
    if (o.vsync) {
        // Interval -1 is adaptive vsync, where a late frame is shown at once instead of waiting
        // for the next refresh. Where it is refused, plain vsync is tried; if that fails too,
        // swapInterval_ stays 0 and measureFrame() does the pacing.
        if (SDL_GL_SetSwapInterval(-1) == 0)
            p->swapInterval_ = -1;
        else if (SDL_GL_SetSwapInterval(1) == 0)
            p->swapInterval_ = 1;
        else
            spdlog::info("sdl: no vsync ({}); frames are paced by the clock", sdlError());
    } else {
        // A new context may start with an interval of 1, so running without vsync takes an
        // explicit 0.
        SDL_GL_SetSwapInterval(0);
    }
    p->counterFreq_ = static_cast<double>(SDL_GetPerformanceFrequency());
    // Both start from one reading: realTime() counts from here, and the first measureFrame()
    // covers everything since, up to its clamp.
    p->counterStart_ = p->lastFrameCounter_ = SDL_GetPerformanceCounter();
    p->refreshDrawableSize();
    // dpi_ stays 0 when the display reports no density, so users of screenDpi() have to expect
    // that.
    float ddpi = 0;
    if (SDL_GetDisplayDPI(SDL_GetWindowDisplayIndex(p->window_), &ddpi, nullptr, nullptr) == 0)
        p->dpi_ = ddpi;

    // Extra controller mappings: SDL reads the file named by its hint at start; read it again here
    // so the log says what it gave.
    if (const char* file = SDL_GetHint(SDL_HINT_GAMECONTROLLERCONFIG_FILE); file && *file) {
        const int n = SDL_GameControllerAddMappingsFromFile(file);
        if (n < 0)
            spdlog::warn("sdl: controller mappings {} unreadable: {}", file, sdlError());
        else
            spdlog::info("sdl: {} controller mappings from {}", n, file);
    }
    p->openAccelerometer();
    if (!o.virtualPadFile.empty()) {
        p->virtualPad_ = std::make_unique<VirtualPadFeed>();
        // A feed that cannot open is dropped, so a non-null virtualPad_ is ready to poll and the
        // game starts without it otherwise.
        if (!p->virtualPad_->open(o.virtualPadFile)) p->virtualPad_.reset();
    }
    p->setKeepScreenOn(false);
    return p;
}

// The order matters. Controllers, the virtual pad and the sensor are closed by hand because
// members are destroyed after this body, when SDL_Quit() has already run. The GL context goes
// before the window it was made for. The null checks let this run on an object that create() gave
// up on halfway.
SdlPlatform::~SdlPlatform() {
    gamepads_.closeAll();
    virtualPad_.reset();
    if (accelerometer_) SDL_SensorClose(static_cast<SDL_Sensor*>(accelerometer_));
    if (glContext_) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(glContext_));
    if (window_) SDL_DestroyWindow(window_);
    SDL_Quit();
}

// Reads both sizes together, since handle() divides one by the other to scale the mouse.
void SdlPlatform::refreshDrawableSize() {
    SDL_GL_GetDrawableSize(window_, &drawableW_, &drawableH_);
    SDL_GetWindowSize(window_, &windowW_, &windowH_);
    if (drawableW_ <= 0 || drawableH_ <= 0) {  // minimised: keep a sane size for layouts
        // Only the drawable size is raised to 1; a window size of 0 is caught in handle(), where
        // the scale falls back to 1.
        drawableW_ = std::max(drawableW_, 1);
        drawableH_ = std::max(drawableH_, 1);
    }
}

double SdlPlatform::realTime() const {
    // The difference is taken in whole ticks before the conversion to double, so a large counter
    // value costs no precision.
    return static_cast<double>(SDL_GetPerformanceCounter() - counterStart_) / counterFreq_;
}

// Measures from the previous call and moves lastFrameCounter_ on, so it belongs once in a frame: a
// second call would see next to no time. The result stays within 0.001 to 0.1 s, so a two-second
// stall comes back as 0.1.
double SdlPlatform::measureFrame() {
    const unsigned long long now = SDL_GetPerformanceCounter();
    double dt = static_cast<double>(now - lastFrameCounter_) / counterFreq_;
    lastFrameCounter_ = now;
    // Without vsync, pace to the target rate rather than spin a core.
    if (swapInterval_ == 0 && targetFps_ > 0) {
        const double want = 1.0 / targetFps_;
        if (dt < want) {
            // At a target of 50 the wanted length is 0.02 s; a frame of 0.0125 s leaves 7.5 ms,
            // cut to a sleep of 7. SDL_Delay() may overrun, so the time really slept is measured
            // and added instead of assumed.
            SDL_Delay(static_cast<Uint32>((want - dt) * 1000.0));
            const unsigned long long after = SDL_GetPerformanceCounter();
            dt += static_cast<double>(after - now) / counterFreq_;
            // The mark moves past the sleep, or the next frame would count it again.
            lastFrameCounter_ = after;
        }
    }
    // A stall (a dragged window, a breakpoint) must not become one giant step.
    return std::clamp(dt, 1.0 / 1000.0, 0.1);
}

// SDL's switch works the other way round: keeping the screen on means disabling the screen saver.
void SdlPlatform::setKeepScreenOn(bool on) {
    Platform::setKeepScreenOn(on);
    if (on)
        SDL_DisableScreenSaver();
    else
        SDL_EnableScreenSaver();
}

bool SdlPlatform::openUrl(const std::string& url) {
    // Window tests and kiosks press the game's links without a browser coming up.
    if (Settings::instance().getString("platform.openUrl", "system") == "log") {
        // Returns false, as for a failure, because no page was opened.
        spdlog::info("sdl: would open {} (platform.openUrl=log)", url);
        return false;
    }
    if (SDL_OpenURL(url.c_str()) != 0) {
        spdlog::warn("sdl: cannot open {}: {}", url, sdlError());
        return false;
    }
    return true;
}

void SdlPlatform::setClipboardText(const std::string& text) {
    // Handed to the base class first, so it gets the text even when SDL refuses it.
    Platform::setClipboardText(text);
    if (SDL_SetClipboardText(text.c_str()) != 0)
        spdlog::warn("sdl: cannot set the clipboard: {}", sdlError());
}

// Walks the user's locales in order of preference and stops at the first one
// languageNameForLocale() has a name for; an entry with a null language ends the list. Only the
// language part is passed, so pt_BR and pt_PT both ask for "pt". The result is empty when SDL has
// no list or nothing matches.
std::string SdlPlatform::systemLanguage() const {
    SDL_Locale* locales = SDL_GetPreferredLocales();
    std::string name;
    if (locales) {
        for (const SDL_Locale* l = locales; l->language && name.empty(); ++l)
            name = languageNameForLocale(l->language);
        SDL_free(locales);
    }
    return name;
}

// fullscreen_ changes only once SDL has accepted the switch, so after a refusal the next toggle
// still starts from the real state. The sizes are read again at once, without waiting for the
// resize event.
void SdlPlatform::setFullscreen(bool on) {
    if (SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
        spdlog::warn("sdl: cannot {} fullscreen: {}", on ? "enter" : "leave", sdlError());
        return;
    }
    fullscreen_ = on;
    refreshDrawableSize();
}

// Takes the first accelerometer that opens; one that fails just moves the loop on. If none does,
// accelerometer_ stays null, hasAccelerometer() is false and handle() ignores sensor events.
void SdlPlatform::openAccelerometer() {
    for (int i = 0; i < SDL_NumSensors(); ++i) {
        if (SDL_SensorGetDeviceType(i) != SDL_SENSOR_ACCEL) continue;
        if (SDL_Sensor* s = SDL_SensorOpen(i)) {
            accelerometer_ = s;
            spdlog::info("sdl: accelerometer {}", SDL_SensorGetName(s) ? SDL_SensorGetName(s) : "");
            return;
        }
    }
}

// Gives a finger's slot, 0 to 9, or -1. Known fingers are looked up first, so a repeated press
// keeps its slot. Both ids must match, as two touch devices may use the same finger id.
int SdlPlatform::fingerSlot(long long touchId, long long fingerId, bool allocate) {
    for (int i = 0; i < 10; ++i)
        if (fingers_[i].used && fingers_[i].touchId == touchId && fingers_[i].fingerId == fingerId) return i;
    if (!allocate) return -1;
    // The lowest free slot is taken: with slots 0 and 1 in use and 0 lifted, the next finger
    // becomes 0. An eleventh finger finds none and gets -1.
    for (int i = 0; i < 10; ++i)
        if (!fingers_[i].used) {
            fingers_[i] = {touchId, fingerId, true};
            return i;
        }
    return -1;
}

void SdlPlatform::handle(const SDL_Event& e) {
    // The controllers look first; true means the event was theirs and goes no further.
    if (gamepads_.handle(e)) return;
    // Mouse coordinates are window units from the top; Input wants drawable pixels from the bottom.
    const float sx = windowW_ > 0 ? static_cast<float>(drawableW_) / static_cast<float>(windowW_) : 1.0f;
    const float sy = windowH_ > 0 ? static_cast<float>(drawableH_) / static_cast<float>(windowH_) : 1.0f;
    switch (e.type) {
        case SDL_QUIT:
            requestQuit();
            break;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || e.window.event == SDL_WINDOWEVENT_RESIZED)
                refreshDrawableSize();
            // Only the hovering pointer is dropped. A mouse touch in progress stays down until its
            // button-up arrives.
            if (e.window.event == SDL_WINDOWEVENT_LEAVE) Input::setPointer(false);
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                // Keys released while another window has focus never reach us.
                gamepads_.releaseAll();
                // Only keys that Input has as held get a release: losing the focus with W and
                // Shift down queues two events.
                for (int k = 1; k < static_cast<int>(Key::Count); ++k)
                    if (Input::getKey(static_cast<Key>(k))) Input::queueKey(static_cast<Key>(k), false);
            }
            // Every window event goes on to the pause causes, including those acted on above.
            trackPause(e);
            break;
        case SDL_APP_WILLENTERBACKGROUND:
        case SDL_APP_DIDENTERBACKGROUND:
        case SDL_APP_WILLENTERFOREGROUND:
        case SDL_APP_DIDENTERFOREGROUND:
            trackPause(e);
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            const bool down = e.type == SDL_KEYDOWN;
            const SDL_Scancode s = e.key.keysym.scancode;
            if (down && e.key.repeat) break;  // held keys are held, not pressed again
            // Both fullscreen shortcuts are still queued below, so the game sees the key as well.
            // The repeat check above keeps a held F11 from flipping back and forth.
            if (down && s == SDL_SCANCODE_F11) setFullscreen(!fullscreen_);
            if (down && s == SDL_SCANCODE_RETURN && (e.key.keysym.mod & KMOD_ALT))
                setFullscreen(!fullscreen_);
            Input::queueKey(keyFromScancode(s), down);
            break;
        }
        case SDL_MOUSEBUTTONDOWN:
            // The hint in create() turns off mouse events made from touches; this check covers any
            // that still come, as the finger events queue the same press.
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
            mouseDown_ = true;
            // For a 1280x720 window with a 2560x1440 drawable sx and sy are 2, so a click at (100,
            // 100) lands at (200, 1440 - 200), that is (200, 1240).
            Input::setPointer(true, {static_cast<float>(e.button.x) * sx,
                                     static_cast<float>(drawableH_) - static_cast<float>(e.button.y) * sy});
            Input::queueTouch(MOUSE_FINGER, static_cast<float>(e.button.x) * sx,
                              static_cast<float>(drawableH_) - static_cast<float>(e.button.y) * sy);
            break;
        case SDL_MOUSEMOTION:
            if (e.motion.which == SDL_TOUCH_MOUSEID) break;
            Input::setPointer(true, {static_cast<float>(e.motion.x) * sx,
                                     static_cast<float>(drawableH_) - static_cast<float>(e.motion.y) * sy});
            // With the button up the mouse only hovers; with it down, motion drags the touch.
            if (!mouseDown_) break;
            Input::queueTouch(MOUSE_FINGER, static_cast<float>(e.motion.x) * sx,
                              static_cast<float>(drawableH_) - static_cast<float>(e.motion.y) * sy);
            break;
        case SDL_MOUSEBUTTONUP:
            // mouseDown_ pairs each release with a press seen here, so a button-up without one
            // queues nothing.
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT || !mouseDown_)
                break;
            mouseDown_ = false;
            Input::queueRelease(MOUSE_FINGER);
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION: {
            // Finger positions are normalised to the window; top-left origin.
            const int slot = fingerSlot(e.tfinger.touchId, e.tfinger.fingerId, e.type == SDL_FINGERDOWN);
            // Only a finger going down may take a slot. One that found none, such as the eleventh,
            // has its movements dropped here.
            if (slot < 0) break;
            // SDL's y grows downward: 0.25 on a drawable 800 high gives 0.75 * 800 = 600 from the
            // bottom.
            Input::queueTouch(slot, e.tfinger.x * static_cast<float>(drawableW_),
                              (1.0f - e.tfinger.y) * static_cast<float>(drawableH_));
            break;
        }
        case SDL_FINGERUP: {
            const int slot = fingerSlot(e.tfinger.touchId, e.tfinger.fingerId, false);
            if (slot < 0) break;
            // The slot is freed and its release queued in one step, so a new finger that reuses
            // the number is queued after it.
            fingers_[slot].used = false;
            Input::queueRelease(slot);
            break;
        }
        case SDL_SENSORUPDATE:
            if (accelerometer_ &&
                e.sensor.which == SDL_SensorGetInstanceID(static_cast<SDL_Sensor*>(accelerometer_))) {
                // SDL reports m/s^2 with +z out of a flat screen; the game wants g, lying flat
                // reading (0, 0, -1).
                Input::setAcceleration({-e.sensor.data[0] / SDL_STANDARD_GRAVITY,
                                        -e.sensor.data[1] / SDL_STANDARD_GRAVITY,
                                        -e.sensor.data[2] / SDL_STANDARD_GRAVITY});
            }
            break;
        default:
            break;
    }
}

// Each cause has events that set it and events that clear it: the switch picks the cause and which
// way it goes. Anything else returns false before `causes` or `cause` is touched. It uses no
// window or member, so it also works on events made by hand.
bool SdlPlatform::pauseEvent(const SDL_Event& e, ApplicationPause& causes, ApplicationPause::Cause& cause) {
    using C = ApplicationPause::Cause;
    bool on = false;
    switch (e.type) {
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
                case SDL_WINDOWEVENT_FOCUS_LOST:
                case SDL_WINDOWEVENT_FOCUS_GAINED:
                    cause = C::Unfocused;
                    on = e.window.event == SDL_WINDOWEVENT_FOCUS_LOST;
                    break;
                case SDL_WINDOWEVENT_MINIMIZED:
                case SDL_WINDOWEVENT_RESTORED:
                // A window may come back straight to its maximised size, so this clears the cause
                // just as RESTORED does.
                case SDL_WINDOWEVENT_MAXIMIZED:
                    cause = C::Minimised;
                    on = e.window.event == SDL_WINDOWEVENT_MINIMIZED;
                    break;
                case SDL_WINDOWEVENT_HIDDEN:
                case SDL_WINDOWEVENT_SHOWN:
                    cause = C::Hidden;
                    on = e.window.event == SDL_WINDOWEVENT_HIDDEN;
                    break;
                default:
                    return false;
            }
            break;
        // A phone's home button or a call, a desktop's suspend: the system takes the game away.
        case SDL_APP_WILLENTERBACKGROUND:
        case SDL_APP_DIDENTERBACKGROUND:
        case SDL_APP_WILLENTERFOREGROUND:
        case SDL_APP_DIDENTERFOREGROUND:
            cause = C::Background;
            // The will and did events of a pair give the same value, so the second repeats the
            // first and either alone is enough.
            on = e.type == SDL_APP_WILLENTERBACKGROUND || e.type == SDL_APP_DIDENTERBACKGROUND;
            break;
        default:
            return false;
    }
    causes.set(cause, on);
    return true;
}

// Compares what the causes now add up to with the flags kept from the last event, so only a real
// change is logged and stored. Being in view and being paused are tested separately, as one can
// change without the other. The cause named in the log is that of the event which tipped the
// state.
void SdlPlatform::trackPause(const SDL_Event& e) {
    ApplicationPause::Cause cause{};
    if (!pauseEvent(e, pauseCauses_, cause)) return;
    if (pauseCauses_.shown() != windowShown_) {
        windowShown_ = pauseCauses_.shown();
        const unsigned long long now = SDL_GetTicks64();
        if (windowShown_) {
            const double away = static_cast<double>(now - hiddenSinceMs_) / 1000.0;
            spdlog::info("window: in view, drawing again (out of view {:.1f} s: {} frames, none drawn)", away,
                         hiddenFrames_);
        } else {
            hiddenSinceMs_ = now;
            // present() counts up from here. At 100 ms a frame with no events coming in, three
            // seconds out of view log about 30 frames.
            hiddenFrames_ = 0;
            spdlog::info("window: out of view; nothing is drawn until it is back");
        }
    }
    if (pauseCauses_.paused() == applicationPaused_) return;
    applicationPaused_ = pauseCauses_.paused();
    spdlog::info("window: the game is {} ({})", applicationPaused_ ? "away" : "back",
                 ApplicationPause::name(cause));
}

void SdlPlatform::beginFrame(double /*frameSeconds*/) {
    // The virtual pad goes first, so that the buttons it sets come out of the event loop below in
    // the same frame. The sticks are read last, after controllers plugged or unplugged in this
    // frame have been handled.
    if (virtualPad_) virtualPad_->poll();
    SDL_Event e;
    while (SDL_PollEvent(&e)) handle(e);
    gamepads_.poll();
}

void SdlPlatform::present() {
    // With vsync on, the swap is also what paces the loop.
    if (windowShown_) {
        SDL_GL_SwapWindow(window_);
        return;
    }
    // No frame to show, and no vsync to wait on: sleep until the next event (being restored
    // wakes us at once), at most a few frames' worth, so that routines and the clock go on.
    ++hiddenFrames_;
    // Given a null pointer, SDL leaves the event it woke for in the queue, so the next
    // beginFrame() still handles it.
    SDL_WaitEventTimeout(nullptr, HIDDEN_FRAME_MS);
}

}  // namespace engine
