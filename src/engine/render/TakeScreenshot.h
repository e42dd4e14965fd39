#pragma once
// The developer screenshot key: F9 saves the screen as "screenshot<N>.png" in the game's data
// folder (AppInfo::screenshotFolder; the working folder when none is set), N counting on from the
// last name tried to the first one no file has yet.

#include <string_view>

#include "engine/core/AppInfo.h"
#include "engine/core/Component.h"
#include "engine/input/Input.h"
#include "engine/render/Screenshot.h"

namespace engine {

class TakeScreenshot : public Component {
  public:
    std::string_view typeName() const override { return "TakeScreenshot"; }
    int screenshotCount = 0;  // the number of the last name tried

    void update() override {
        if (Input::getKeyDown(Key::F9))
            Screenshot::request(Screenshot::nextFreeName(screenshotCount, AppInfo::get().screenshotFolder));
    }
};

}  // namespace engine
