#include "content/looks/CarPreviews.h"

#include <algorithm>
#include <cmath>
#include <string>

#include <spdlog/spdlog.h>
#include <glm/gtc/quaternion.hpp>

#include "content/ui/Canvas.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/render/Environment.h"
#include "engine/render/GlRenderer.h"
#include "engine/render/Meshes.h"
#include "engine/render/RenderComponents.h"
#include "engine/render/Textures.h"
#include "game/race/Globals.h"

namespace content {

namespace {

using glm::vec3;

// A rotation whose forward (+z, the engine's view direction) points along dir, up kept up.
glm::quat lookAlong(vec3 dir) {
    // dir must be neither zero nor vertical: the first cannot be normalized, and the second leaves
    // no sideways axis against the up vector.
    return glm::quatLookAtLH(glm::normalize(dir), vec3(0, 1, 0));
}

// The picture's edges: transparent pixels take their neighbours' colour, so the UI's filtering
// blends the car's outline with the car and not with black.
engine::TextureData bled(const engine::TextureData& t) {
    art::Canvas cv(t.width, t.height);
    for (int y = 0; y < t.height; ++y)
        for (int x = 0; x < t.width; ++x) {
            // Four bytes a pixel, row after row; the casts come before the products, so the index
            // is computed in std::size_t and not in int.
            const std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(t.width) + static_cast<std::size_t>(x)) * 4;
            cv.blend(x, y, {t.rgba[i] / 255.0f, t.rgba[i + 1] / 255.0f, t.rgba[i + 2] / 255.0f, t.rgba[i + 3] / 255.0f}, 1.0f);
        }
    return cv.texture(false);
}

}  // namespace

void renderCarPreviews(engine::GlRenderer& renderer) {
    engine::Engine& eng = engine::Engine::get();
    engine::Scene& scene = eng.activeScene();
    for (int i = 0; i < game::Globals::CAR_COUNT; ++i) {
        const engine::MeshData* mesh = engine::Meshes::instance().find("car_outside" + std::to_string(i));
        vec3 lo(-7, 0, -13), hi(7, 11, 18);
        if (mesh && !mesh->vertices.empty()) {
            lo = hi = mesh->vertices.front().position;
            for (const engine::Vertex& v : mesh->vertices) {
                lo = glm::min(lo, v.position);
                hi = glm::max(hi, v.position);
            }
        }
        const vec3 centre = (lo + hi) * 0.5f;

        engine::GameObject* root = scene.createObject("CarPreview");
        engine::GameObject* car = scene.createObject("car", root);
        car->addComponent<engine::Renderer>()->mesh = "car_outside" + std::to_string(i);
        engine::GameObject* shade = scene.createObject("shadow", root);
        // The car's origin is not the middle of its length, so the shadow is moved to the middle
        // of the measured box.
        shade->transform()->localPosition = {0, 0.05f, centre.z};
        shade->transform()->localScale = {1.05f, 1, 1.15f};
        auto* s = shade->addComponent<engine::Renderer>();
        s->mesh = "shadow";
        s->transparent = true;

        // A studio: soft ambient light, a key light from above the camera, a cool rim behind.
        auto* env = scene.createObject("Environment", root)->addComponent<engine::Environment>();
        env->ambient = {0.55f, 0.55f, 0.6f};
        env->fogStart = 0;
        env->fogEnd = 0;
        engine::GameObject* key = scene.createObject("Key", root);
        key->transform()->localRotation = lookAlong({0.55f, -1.0f, -0.45f});
        auto* k = key->addComponent<engine::Light>();
        k->type = engine::Light::Type::Directional;
        k->color = {0.78f, 0.76f, 0.72f};
        engine::GameObject* rim = scene.createObject("Rim", root);
        // Behind the car and on the side away from the camera, which stands at negative x and in
        // front, so this light catches the edges the key light leaves dim.
        rim->transform()->localPosition = {22, 18, centre.z - 26};
        auto* rl = rim->addComponent<engine::Light>();
        rl->type = engine::Light::Type::Point;
        rl->range = 70;
        rl->color = {0.55f, 0.62f, 0.8f};

        // Three-quarter view from the front left, a little above, as near as lets the whole car
        // (every vertex of its mesh) fill most of the picture.
        const vec3 fwd = glm::normalize(vec3(31, -14, -30)), right = glm::normalize(glm::cross(vec3(0, 1, 0), fwd)),
                   up = glm::cross(fwd, right);
        constexpr float FOV = 25;
        // The half extents of the view at distance 1, cut to leave a margin: ty is tan(12.5
        // degrees) x 0.9, about 0.2, and tx, widened by the picture's 280 / 162, about 0.34.
        const float ty = std::tan(glm::radians(FOV) * 0.5f) * 0.9f,
                    tx = ty * static_cast<float>(CAR_PREVIEW_WIDTH) / static_cast<float>(CAR_PREVIEW_HEIGHT) * 0.98f;
        float distance = 10;
        if (mesh)
            for (const engine::Vertex& v : mesh->vertices) {
                // A vertex lies distance + dot(d, fwd) in front of the camera and fits while its
                // sideways offset is at most tx times that, and its height offset at most ty times
                // it. Solved for distance, a vertex 7 to the side and 2 nearer the camera asks for
                // 7 / 0.34 + 2, about 22.6. The largest demand wins, and never less than 10.
                const vec3 d = v.position - centre;
                distance = std::max({distance, std::fabs(glm::dot(d, right)) / tx - glm::dot(d, fwd),
                                     std::fabs(glm::dot(d, up)) / ty - glm::dot(d, fwd)});
            }
        else
            distance = 50;
        engine::GameObject* cam = scene.createObject("PreviewCamera", root);
        cam->transform()->localPosition = centre - fwd * distance;
        cam->transform()->localRotation = lookAlong(fwd);
        auto* c = cam->addComponent<engine::Camera>();
        c->fieldOfView = FOV;
        c->nearPlane = 1;
        c->farPlane = 400;

        engine::GlRenderer::OffscreenView view;
        view.root = root;
        view.camera = cam;
        view.width = CAR_PREVIEW_WIDTH;
        view.height = CAR_PREVIEW_HEIGHT;
        engine::TextureData picture = renderer.renderOffscreen(view);
        // Removed before the picture is checked, so the studio of a failed picture does not stay
        // in the scene either.
        eng.destroy(root);
        // A width of 0 marks a picture that could not be made; the car gets no texture and the
        // loop goes on with the next.
        if (picture.width == 0) {
            spdlog::warn("garage: no picture of car {}", i);
            continue;
        }
        engine::Textures::instance().add("car_preview_" + std::to_string(i), bled(picture));
    }
}

}  // namespace content
