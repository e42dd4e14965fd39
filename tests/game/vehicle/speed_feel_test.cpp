// How fast the car feels: the field of view, the streaks and the cockpit's vibration as functions
// of the speed, and the camera shake giving way to the motion-effects option.

#include <cmath>
#include <limits>
#include <memory>

#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/platform/HeadlessPlatform.h"
#include "engine/render/RenderComponents.h"
#include "game/race/Globals.h"
#include "game/vehicle/CameraEffects.h"
#include "game/vehicle/SpeedFeel.h"

namespace {

using game::SpeedFeel;

// Checks SpeedFeel's functions at chosen speeds and distances, then the camera shake in a running
// engine. The SpeedFeel functions need no engine: a speed gives a field of view, a streak strength
// or a vibration amplitude, and a distance with an amplitude gives the offset. The last test
// instead sends a crash to CameraShaker, runs frames and reads the main camera's viewShake. It
// switches Globals::motionEffects, which outlives the test, and leaves it on.
TEST(SpeedFeel, TheFieldOfViewWidensByItsAmountFromTheLaunchToTopSpeedAndNoFurther) {
    constexpr float top = 240;
    const float base = SpeedFeel::BASE_FIELD_OF_VIEW, wide = base + SpeedFeel::FIELD_OF_VIEW_WIDENING;
    struct Case {
        float speed;
        float fov;
    };
    // The rows cover the flat stretch, both ends of the easing, its midpoint and the outside:
    // above top speed the wide value holds, below zero the base.
    for (const Case c : {Case{0, base}, Case{25, base}, Case{SpeedFeel::FIELD_OF_VIEW_FROM, base},
                         Case{(SpeedFeel::FIELD_OF_VIEW_FROM + top) / 2, base + 3}, Case{top, wide},
                         Case{top + 100, wide}, Case{-50, base}})
        EXPECT_NEAR(SpeedFeel::fieldOfViewFor(c.speed, top), c.fov, 1e-4) << "at " << c.speed;
    // Eased: gentle near both ends, never going back as the speed rises.
    float last = base;
    // Steps of 5 give 49 samples from 0 to 240, so a dip between the speeds in the table above is
    // caught too.
    for (float v = 0; v <= top; v += 5) {
        const float f = SpeedFeel::fieldOfViewFor(v, top);
        EXPECT_GE(f, last) << "at " << v;
        last = f;
    }
    EXPECT_LT(SpeedFeel::fieldOfViewFor(60, top) - base, 0.1f * SpeedFeel::FIELD_OF_VIEW_WIDENING);
    // Nothing to ease toward, or no number to ease with: the base.
    EXPECT_FLOAT_EQ(SpeedFeel::fieldOfViewFor(100, 0), base);
    // Speed 100 is beyond a top speed of 0 or 20, yet the answer is the base and not the wide
    // view: an unusable easing range takes precedence over the limit at the top.
    EXPECT_FLOAT_EQ(SpeedFeel::fieldOfViewFor(100, 20), base);
    EXPECT_FLOAT_EQ(SpeedFeel::fieldOfViewFor(std::numeric_limits<float>::quiet_NaN(), top), base);
}

TEST(SpeedFeel, StreaksStartAbove150AndTheVibrationAbove100) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        float speed;
        bool streaks, vibration;
    };
    // Both thresholds are exclusive: exactly 100 gives no vibration and exactly 150 no streaks,
    // while 101 and 151 already do.
    for (const Case c :
         {Case{0, false, false}, Case{100, false, false}, Case{101, false, true}, Case{150, false, true},
          Case{151, true, true}, Case{300, true, true}, Case{nan, false, false}}) {
        EXPECT_EQ(SpeedFeel::streakStrength(c.speed) > 0, c.streaks) << "at " << c.speed;
        EXPECT_EQ(SpeedFeel::vibrationAmplitude(c.speed) > 0, c.vibration) << "at " << c.speed;
    }
    EXPECT_FLOAT_EQ(SpeedFeel::streakStrength(SpeedFeel::STREAKS_FULL), 1.0f);
    EXPECT_FLOAT_EQ(SpeedFeel::vibrationAmplitude(SpeedFeel::VIBRATION_FULL), SpeedFeel::VIBRATION_AMPLITUDE);
    EXPECT_FLOAT_EQ(SpeedFeel::vibrationAmplitude(400), SpeedFeel::VIBRATION_AMPLITUDE);
}

TEST(SpeedFeel, TheVibrationIsAFineRumbleThatRepeatsExactly) {
    const float a = SpeedFeel::VIBRATION_AMPLITUDE;
    // The minimum starts high and the maximum low, so that the samples replace both; this relies
    // on offsets staying within 1 either way.
    float minY = 1, maxY = -1;
    for (float d = 0; d < 2000; d += 8.7f) {  // about one frame's travel at top speed each
        const glm::vec3 o = SpeedFeel::vibrationOffset(d, a);
        EXPECT_LE(std::fabs(o.x), a);
        EXPECT_LE(std::fabs(o.y), a);
        EXPECT_EQ(o.z, 0.0f) << "never along the view";
        minY = std::min(minY, o.y);
        maxY = std::max(maxY, o.y);
        // Compared without tolerance, because the offset must depend on its two arguments alone,
        // with no state kept between calls and no random draw.
        EXPECT_EQ(o, SpeedFeel::vibrationOffset(d, a)) << "the same road, the same rumble";
    }
    EXPECT_GT(maxY - minY, a) << "it moves up and down by a good share of its amplitude";
    EXPECT_EQ(SpeedFeel::vibrationOffset(1234, 0), glm::vec3(0.0f));
    // Far down the road the pattern still moves from frame to frame.
    EXPECT_NE(SpeedFeel::vibrationOffset(3.0e5f, a), SpeedFeel::vibrationOffset(3.0e5f + 8.7f, a));
}

TEST(SpeedFeel, WithMotionEffectsOffTheCameraShakeLeavesTheViewStill) {
    engine::HeadlessPlatform platform;
    engine::Engine eng(platform);
    eng.registerScene("s", [](engine::Scene&) {});
    eng.loadSceneNow("s");
    engine::GameObject* cam = eng.activeScene().createObject("Main Camera");
    cam->setTag("MainCamera");
    auto* camera = cam->addComponent<engine::Camera>();
    // The shaker is never handed the camera, so it has to find it in the scene.
    auto* shaker = eng.activeScene().createObject("shaker")->addComponent<game::CameraShaker>();
    game::Globals::motionEffects = false;
    shaker->CrashWithSpeed(200);
    // Ten frames and not one, so that a shake which merely started late would still show.
    for (int i = 0; i < 10; ++i) eng.frame(1.0 / 60.0);
    EXPECT_EQ(camera->viewShake, glm::mat4(1.0f));
    game::Globals::motionEffects = true;
    // A second crash is needed after the switch, so the result does not depend on whether the
    // first one was dropped or only hidden.
    shaker->CrashWithSpeed(200);
    eng.frame(1.0 / 60.0);
    EXPECT_NE(camera->viewShake, glm::mat4(1.0f)) << "back on, the crash shakes the view";
}

}  // namespace
