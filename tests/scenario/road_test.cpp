// The road in headless races: at the fastest car's top speed the road is always under and ahead
// of the car, nothing is created or destroyed, and each level's weather follows along.

#include <algorithm>
#include <vector>

#include "RaceFixture.h"
#include "engine/core/Scene.h"
#include "engine/render/ParticleSystem.h"
#include "game/world/YolManager2.h"
#include "game/world/YolSet.h"

namespace {

// What one level should show while the race runs; a null follows means that no emitter of either
// known name may exist in the scene.
struct Weather {
    const char* level;
    const char* follows;  // emitter name, or nullptr
    bool thunder;
};

// Each level gets its own race, so the manager, piece pointers and object count are fetched afresh
// every time round. A failed ASSERT leaves the whole test, skipping the levels after it.
TEST_F(RaceFixture, TheRoadKeepsUpWithTheFastestCarAndTheWeatherWithTheRoad) {
    for (const Weather w : {Weather{"JAPAN", "my_rain", true}, Weather{"FOREST", "snow_low_2", false},
                            Weather{"SUBURB", nullptr, false}}) {
        SCOPED_TRACE(w.level);
        startRace(6, w.level);
        engine::Engine& eng = game->engine();
        auto* yol = eng.find("YolManager2")->getComponent<game::YolManager2>();
        ASSERT_NE(yol, nullptr);
        std::vector<engine::Transform*> pieces;
        for (game::YolSet* s : yol->yolSetleri)
            for (engine::Transform* t : s->getYolParcalari()) pieces.push_back(t);
        const float len = yol->yollarArasiFark;
        const std::size_t objects = eng.activeScene().objects().size();
        // Both names are counted whatever the level, so an emitter belonging to the other weather
        // also breaks the expected total of two or none.
        int fxCount = 0;
        for (const auto& o : eng.activeScene().objects())
            fxCount += o->name() == "my_rain" || o->name() == "snow_low_2";
        EXPECT_EQ(fxCount, w.follows ? 2 : 0);

        holdGas();
        std::vector<float> origins(pieces.size());
        float minAhead = 1e9f;
        // 7200 frames, two minutes at 60 frames a second.
        for (int f = 0; f < 120 * 60; ++f) {
            frames(1);
            const float carZ = car()->getPosZ();
            for (std::size_t i = 0; i < pieces.size(); ++i) origins[i] = pieces[i]->position().z;
            // The pass below extends the road in one sweep, which works only if the origins
            // ascend.
            std::sort(origins.begin(), origins.end());
            // The contiguous road from the piece under the car onwards.
            float reach = -1e30f;
            // With len 100, origins 0, 100, 200, 400 and the car at 50, reach goes 100, 200, 300
            // and stays there, since 400 lies past a gap: 250 ahead. If no piece covers the car,
            // reach keeps its sentinel and the assertion fails.
            for (float o : origins) {
                if (o <= carZ && o + len > carZ)
                    reach = o + len;
                else if (reach > -1e29f && o <= reach && o + len > reach)
                    reach = o + len;
            }
            ASSERT_GT(reach, carZ) << "no road under the car at z " << carZ << ", frame " << f;
            minAhead = std::min(minAhead, reach - carZ);
            ASSERT_EQ(eng.activeScene().objects().size(), objects) << "frame " << f;

            if (w.follows) {
                const float camZ = yol->cameraTransform->position().z;
                const float e0 = yol->fxParticles[0]->transform()->position().z;
                const float e1 = yol->fxParticles[1]->transform()->position().z;
                ASSERT_EQ(yol->fxParticles[0]->name(), w.follows);
                ASSERT_LE(std::min(e0, e1), camZ);
                // With len 100 and the camera at 250, the rearmost emitter must lie above 50 and
                // no further than 250.
                ASSERT_GT(std::min(e0, e1) + 2 * len, camZ) << "the emitters stay over the camera";
                ASSERT_TRUE(yol->fxParticles[0]->getComponent<engine::ParticleSystem>()->isPlaying());
            }
        }
        EXPECT_NEAR(car()->getSpeed(), car()->getMaxSpeed(), 0.1f) << "the run reached top speed";
        EXPECT_GT(car()->getPosZ(), 60 * 900) << "a long way at speed";
        // Eight pieces a set: at least seven lie ahead of the one under the camera.
        EXPECT_GE(minAhead, 6 * len) << "road ahead of the car";
        if (w.thunder) {
            EXPECT_GE(yol->thundersPlayed, 6);
        } else {
            // These levels run after the thundery one, so zero also requires that the count does
            // not carry over between races.
            EXPECT_EQ(yol->thundersPlayed, 0);
        }
    }
}

}  // namespace
