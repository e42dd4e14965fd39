#pragma once
// RoadFixture: a bare engine with a main camera, a sound manager that only counts thunders, and
// road sets of plain objects, so that YolManager2's rules can be driven step by step by moving
// the camera and calling fixedUpdate.

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/platform/HeadlessPlatform.h"
#include "engine/render/ParticleSystem.h"
#include "game/sound/SoundManager.h"
#include "game/world/YolManager2.h"
#include "game/world/YolSet.h"

namespace nmtest {

// Stands in for the scene's sound manager: no channels, no saved volumes, thunders counted.
class ThunderCounter : public game::SoundManager {
  public:
    void awake() override {}
    void playRandomThunder() override { ++thunders; }
    int thunders = 0;
};

// Piece length and pass distance of the test roads.
inline constexpr float ROAD_PIECE = 100.0f;

struct SetSpec {
    int pieces;
    int repeats;
};

class RoadFixture : public ::testing::Test {
  protected:
    static constexpr float L = ROAD_PIECE;

    engine::HeadlessPlatform platform;
    std::unique_ptr<engine::Engine> eng;
    engine::Transform* camera = nullptr;
    ThunderCounter* sound = nullptr;
    game::YolManager2* yol = nullptr;
    // pieces[set][i]
    std::vector<std::vector<engine::Transform*>> pieces;

    void SetUp() override {
        eng = std::make_unique<engine::Engine>(platform);
        eng->registerScene("road", [](engine::Scene&) {});
        eng->loadSceneNow("road");
        for (const char* path : {game::YolManager2::RAIN_RESOURCE, game::YolManager2::SNOW_RESOURCE}) {
            const std::string name = std::string(path).substr(std::string("particles/").size());
            eng->registerTemplate(path, [name](engine::Scene& s) {
                engine::GameObject* fx = s.createObject(name);
                fx->addComponent<engine::ParticleSystem>();
                return fx;
            });
        }
    }
    void TearDown() override { eng.reset(); }

    // Builds camera, sound manager, sets and manager as a scene builder would: configure first,
    // awake once everything exists. `configure` may set weather and night cars before awake.
    template <class Configure>
    void build(const std::vector<SetSpec>& sets, Configure configure) {
        engine::Scene& scene = eng->activeScene();
        eng->beginBatch();
        engine::GameObject* cam = scene.createObject("Main Camera");
        cam->setTag("MainCamera");
        camera = cam->transform();
        camera->setPosition({0, 11, 0});
        sound = scene.createObject("SoundManager")->addComponent<ThunderCounter>();
        yol = scene.createObject("YolManager2")->addComponent<game::YolManager2>();
        yol->yollarArasiFark = L;
        yol->yolFarkToPass = L;
        pieces.clear();
        for (std::size_t n = 0; n < sets.size(); ++n) {
            auto* set = scene.createObject("set" + std::to_string(n))->addComponent<game::YolSet>();
            pieces.emplace_back();
            for (int i = 0; i < sets[n].pieces; ++i) {
                engine::GameObject* p = scene.createObject("p" + std::to_string(n) + "_" + std::to_string(i));
                // Scattered, as a scene might leave them: the manager must lay them out itself.
                p->transform()->setPosition({7.0f * static_cast<float>(i + 1), 1.5f,
                                             -5000.0f - 300.0f * static_cast<float>(n * 10 + i)});
                set->yolParcalari.push_back(p->transform());
                pieces.back().push_back(p->transform());
            }
            // The first piece of the first set lies where the race starts: half a piece behind.
            if (n == 0) pieces[0][0]->setPosition({0, 1.5f, -L / 2});
            yol->yolSetleri.push_back(set);
            yol->yolRepeats.push_back(sets[n].repeats);
        }
        configure(*yol);
        eng->endBatch();
        eng->frame(0);  // start: the manager finds the sound manager
    }
    void build(const std::vector<SetSpec>& sets) {
        build(sets, [](game::YolManager2&) {});
    }

    void setCamZ(float z) { camera->setPosition({0, 11, z}); }
    // One fixed step of the manager with the camera at z.
    void stepAt(float z) {
        setCamZ(z);
        yol->fixedUpdate();
    }

    // The set whose piece covers z ([origin, origin + L)), or -1 when no piece does. Two pieces
    // covering the same spot is a fault: reported as -2.
    int setUnder(float z) const {
        int found = -1;
        for (std::size_t n = 0; n < pieces.size(); ++n)
            for (const engine::Transform* t : pieces[n]) {
                const float oz = t->position().z;
                if (z >= oz && z < oz + L) found = found == -1 ? static_cast<int>(n) : -2;
            }
        return found;
    }
    // How far ahead of z the road runs without a gap.
    float roadAhead(float z) const {
        float reach = z;
        for (bool grew = true; grew;) {
            grew = false;
            for (const auto& set : pieces)
                for (const engine::Transform* t : set) {
                    const float oz = t->position().z;
                    if (oz <= reach && oz + L > reach) {
                        reach = oz + L;
                        grew = true;
                    }
                }
        }
        return reach - z;
    }
    std::vector<glm::vec3> positions() const {
        std::vector<glm::vec3> out;
        for (const auto& set : pieces)
            for (const engine::Transform* t : set) out.push_back(t->position());
        return out;
    }
};

}  // namespace nmtest
