/*
 * Forwards each call to the running engine's platform and stores nothing here, so every read asks
 * the platform again.
 */
#include "engine/platform/Screen.h"

#include "engine/core/Engine.h"
#include "engine/platform/Platform.h"

namespace engine {

int Screen::width() {
    return Engine::get().platform().screenWidth();
}
int Screen::height() {
    return Engine::get().platform().screenHeight();
}
float Screen::dpi() {
    return Engine::get().platform().screenDpi();
}
void Screen::setKeepScreenOn(bool on) {
    Engine::get().platform().setKeepScreenOn(on);
}

}  // namespace engine
