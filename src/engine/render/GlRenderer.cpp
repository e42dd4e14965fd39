#include "engine/render/GlRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include <epoxy/gl.h>  // GL 3.3 core entry points
#include <spdlog/spdlog.h>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <glm/mat3x3.hpp>
#include <glm/mat4x4.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/platform/Platform.h"
#include "engine/render/DrawOrder.h"
#include "engine/render/Environment.h"
#include "engine/render/GlProgram.h"
#include "engine/render/Graphics.h"
#include "engine/render/MaterialOverride.h"
#include "engine/render/Meshes.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderComponents.h"
#include "engine/render/Screenshot.h"
#include "engine/render/Textures.h"
#include "engine/render/UiPass.h"

namespace engine {

namespace {

constexpr int MAX_LIGHTS = 4;  // point and spot lights per frame, nearest the camera
// Draws and triangles queued before the frame so far is handed to the rasterizer (see render()).
constexpr int FLUSH_DRAWS = 8, FLUSH_TRIANGLES = 8000;

// Shader bodies use only what GLSL ES 3.00 has; the version line is chosen at compile time.
// Lighting and fog are worked out per vertex: on a software renderer the fragment stage is what
// costs, and the meshes are made fine enough (road and ground in patches) for vertex lighting.
constexpr const char* kLitVs = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aColor;
layout(location = 4) in float aGlow;
uniform mat4 uModel;
uniform mat4 uViewProj;
uniform mat3 uNormalMat;
uniform vec3 uAmbient;
uniform vec3 uSunDir;
uniform vec3 uSunColor;
uniform int uLightCount;
uniform vec4 uLightPos[4];
uniform vec4 uLightColor[4];
uniform vec4 uLightDir[4];
uniform vec3 uCamPos;
uniform vec2 uFog;
uniform vec4 uTexST;
uniform vec4 uColor;
uniform vec3 uEmissive;
uniform vec3 uFogColor;
// The fragment's colour is vScale * texel + vAdd: lighting, emissive and fog folded in here;
// untextured, that is one colour, worked out here whole (one input fewer for every pixel).
#ifdef NM_TEXTURED
out vec2 vUv;
out vec4 vScale;
out vec3 vAdd;
#else
out vec4 vColor;
#endif
void main() {
    vec4 w = uModel * vec4(aPos, 1.0);
    vec3 n = normalize(uNormalMat * aNormal);
    // Two-sided: a face lit from behind is lit as if it faced the light (thin walls, quads).
    vec3 light = uAmbient + uSunColor * abs(dot(n, -uSunDir)) * (dot(n, -uSunDir) > 0.0 ? 1.0 : 0.35);
#ifdef NM_POINT_LIGHTS
    for (int i = 0; i < 4; ++i) {
        if (i >= uLightCount) break;
        vec3 d = uLightPos[i].xyz - w.xyz;
        float dist = length(d);
        vec3 l = d / max(dist, 0.001);
        float att = clamp(1.0 - dist / uLightPos[i].w, 0.0, 1.0);
        att *= att;
        if (uLightDir[i].w > -1.5) {
            float c = dot(-l, uLightDir[i].xyz);
            att *= smoothstep(uLightDir[i].w, uLightDir[i].w + 0.08, c);
        }
        light += uLightColor[i].rgb * att * (0.35 + 0.65 * abs(dot(n, l)));
    }
#endif
    light = mix(light, vec3(1.0), aGlow);
    float dist = length(w.xyz - uCamPos);
    float fog = uFog.y > uFog.x ? clamp((dist - uFog.x) / (uFog.y - uFog.x), 0.0, 1.0) : 0.0;
    fog *= 1.0 - 0.6 * aGlow;
    vec4 base = aColor * uColor;
    vec3 scale = base.rgb * light * (1.0 - fog), add = uEmissive * (1.0 - fog) + uFogColor * fog;
#ifdef NM_TEXTURED
    vScale = vec4(scale, base.a);
    vAdd = add;
    vUv = aUv * uTexST.xy + uTexST.zw;
#else
    vColor = vec4(scale + add, base.a);
#endif
    gl_Position = uViewProj * w;
}
)";

// Untextured items (nearly all of the world) skip the texture fetch and its coordinates: the
// software renderer runs every instruction of this stage for every covered pixel.
constexpr const char* kLitFs = R"(
out vec4 fragColor;
#ifdef NM_TEXTURED
in vec4 vScale;
in vec3 vAdd;
in vec2 vUv;
uniform sampler2D uTex;
void main() {
    vec4 t = texture(uTex, vUv);
    fragColor = vec4(vScale.rgb * t.rgb + vAdd, vScale.a * t.a);
}
#else
in vec4 vColor;
void main() {
    fragColor = vColor;
}
#endif
)";

// The lit program comes in variants: with or without a texture, with or without the point and
// spot lights (most of the view lies beyond every light's reach; the light loop is the costliest
// part of the vertex stage).
constexpr int LIT_TEXTURED = 1, LIT_POINT_LIGHTS = 2, LIT_VARIANTS = 4;

// The sky: a grid over the screen at the far plane, coloured per vertex by the height of the view
// ray through it (fine enough that the gradient reads as smooth), so the fragment stage only
// passes the colour on. Below the horizon the sky is the fog colour, which the clear has put there
// already: cells wholly below it collapse to a point and cost nothing.
constexpr int SKY_COLS = 8, SKY_ROWS = 48;
constexpr const char* kSkyVs = R"(
uniform mat4 uInvViewProj;
uniform vec3 uTop;
uniform vec3 uHorizon;
uniform vec3 uBelow;
uniform ivec2 uGrid;  // columns, rows
out vec3 vColor;
// The height (y) of the unit view ray through a point of the screen (-1..1).
float rayHeight(vec2 p) {
    vec4 a = uInvViewProj * vec4(p, -1.0, 1.0);
    vec4 b = uInvViewProj * vec4(p, 1.0, 1.0);
    return normalize(b.xyz / b.w - a.xyz / a.w).y;
}
void main() {
    // Six vertices a cell, two triangles: (0,0) (1,0) (1,1), (0,0) (1,1) (0,1).
    int cell = gl_VertexID / 6, corner = gl_VertexID - cell * 6;
    int cx = (corner == 1 || corner == 2 || corner == 4) ? 1 : 0;
    int cy = (corner == 2 || corner == 4 || corner == 5) ? 1 : 0;
    int col = cell - (cell / uGrid.x) * uGrid.x, row = cell / uGrid.x;
    vec2 cellSize = 2.0 / vec2(uGrid);
    vec2 origin = vec2(float(col), float(row)) * cellSize - 1.0;
    vec2 p = origin + vec2(float(cx), float(cy)) * cellSize;
    float h = rayHeight(p);
    vColor = h >= 0.0 ? mix(uHorizon, uTop, sqrt(clamp(h * 2.5, 0.0, 1.0))) : uBelow;
    float top = max(max(rayHeight(origin), rayHeight(origin + vec2(cellSize.x, 0.0))),
                    max(rayHeight(origin + cellSize), rayHeight(origin + vec2(0.0, cellSize.y))));
    gl_Position = top < 0.0 ? vec4(0.0, 0.0, 1.0, 1.0) : vec4(p, 1.0, 1.0);
}
)";
constexpr const char* kSkyFs = R"(
in vec3 vColor;
out vec4 fragColor;
void main() {
    fragColor = vec4(vColor, 1.0);
}
)";

// Particles: camera-facing quads made on the CPU each frame, already in world space.
constexpr const char* kParticleVs = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in float aFade;
uniform mat4 uViewProj;
out vec2 vUv;
out vec3 vWorld;
out float vFade;
void main() {
    vUv = aUv;
    vFade = aFade;
    vWorld = aPos;
    gl_Position = uViewProj * vec4(aPos, 1.0);
}
)";
constexpr const char* kParticleFs = R"(
in vec2 vUv;
in vec3 vWorld;
in float vFade;
uniform vec4 uColor;
uniform sampler2D uTex;
uniform float uUseTex;
uniform vec3 uCamPos;
uniform vec3 uFogColor;
uniform vec2 uFog;
out vec4 fragColor;
void main() {
    vec4 c = uColor;
    c.a *= vFade;
    if (uUseTex > 0.5) c *= texture(uTex, vUv);
    else {
        vec2 d = vUv * 2.0 - 1.0;
        c.a *= clamp(1.0 - dot(d, d), 0.0, 1.0);
    }
    float dist = length(vWorld - uCamPos);
    float fog = uFog.y > uFog.x ? clamp((dist - uFog.x) / (uFog.y - uFog.x), 0.0, 1.0) : 0.0;
    fragColor = vec4(mix(c.rgb, uFogColor, fog), c.a);
}
)";

GLuint link(const char* vs, const char* fs, bool gles) {
    return buildGlProgram(vs, fs, gles, "render");
}

// An object's world matrix from its transform chain (hierarchies are shallow).
glm::mat4 worldMatrix(const Transform* t) {
    glm::mat4 m = glm::translate(glm::mat4(1.0f), t->localPosition) * glm::mat4_cast(t->localRotation) *
                  glm::scale(glm::mat4(1.0f), t->localScale);
    for (const Transform* p = t->parent(); p; p = p->parent())
        m = glm::translate(glm::mat4(1.0f), p->localPosition) * glm::mat4_cast(p->localRotation) *
            glm::scale(glm::mat4(1.0f), p->localScale) * m;
    return m;
}

// Large opaque meshes (a road piece's roadside, a horizon strip) are cut into clusters at upload
// (Meshes.h), so the parts behind the camera or beside the view are not drawn, the parts out of
// every light's reach take the cheaper shader, and the near parts are drawn first.
constexpr std::size_t CLUSTER_MIN_TRIANGLES = 256;
constexpr float CLUSTER_MIN_RADIUS = 60;  // scene units; smaller meshes are seen whole or not at all

struct GpuMesh {
    GLuint vao = 0, vbo = 0, ibo = 0;
    GLsizei count = 0;
    std::vector<MeshCluster> clusters;  // empty: drawn whole; first and count in indices
    bool valid = false;
    bool blended = false;
    bool cull = false;
    glm::vec3 centre{0.0f};  // bounding sphere, object space
    float radius = 0;
    std::string lodMesh;  // the far stand-in, looked up on first need (lodFor)
    float lodDistance = 0;
};

// The six planes of a view-projection matrix (inside: dot(plane.xyz, p) + plane.w >= 0).
struct Frustum {
    glm::vec4 planes[6];
    explicit Frustum(const glm::mat4& m) {
        const glm::vec4 r0(m[0][0], m[1][0], m[2][0], m[3][0]), r1(m[0][1], m[1][1], m[2][1], m[3][1]),
            r2(m[0][2], m[1][2], m[2][2], m[3][2]), r3(m[0][3], m[1][3], m[2][3], m[3][3]);
        planes[0] = r3 + r0;
        planes[1] = r3 - r0;
        planes[2] = r3 + r1;
        planes[3] = r3 - r1;
        planes[4] = r3 + r2;
        planes[5] = r3 - r2;
        for (glm::vec4& p : planes) p /= glm::length(glm::vec3(p));
    }
    bool sphereVisible(const glm::vec3& c, float r) const {
        for (const glm::vec4& p : planes)
            if (glm::dot(glm::vec3(p), c) + p.w < -r) return false;
        return true;
    }
};

struct Particle {
    glm::vec3 pos, vel;
    float age, life, swayPhase;
};

struct ParticlePool {
    std::vector<Particle> live;
    float owed = 0;  // particles due but not yet emitted (fractional)
    bool seen = false;
    int burstsTaken = -1;  // the emitter's burst serial already thrown; -1 until first seen
};

struct ParticleVertex {
    glm::vec3 pos;
    glm::vec2 uv;
    float fade;  // 1, or the share of life left for emitters that fade with age
};

// A framebuffer of w x h with a colour and a depth renderbuffer, left bound: whether the GL
// completes it. The caller deletes the three names either way.
bool makeRenderbufferTarget(int w, int h, GLuint& fbo, GLuint& color, GLuint& depth) {
    glGenFramebuffers(1, &fbo);
    glGenRenderbuffers(1, &color);
    glGenRenderbuffers(1, &depth);
    glBindRenderbuffer(GL_RENDERBUFFER, color);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, w, h);
    glBindRenderbuffer(GL_RENDERBUFFER, depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, w, h);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
    return glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
}

}  // namespace

struct GlRenderer::Impl {
    Platform& platform;
    bool gles = false;
    // The lit program's variants (LIT_TEXTURED | LIT_POINT_LIGHTS) and their uniforms.
    struct LitProgram {
        GLuint id = 0;
        GLint uModel = -1, uViewProj = -1, uNormalMat = -1, uColor = -1, uEmissive = -1, uTexST = -1,
              uAmbient = -1, uSunDir = -1, uSunColor = -1, uLightCount = -1, uLightPos = -1, uLightColor = -1,
              uLightDir = -1, uCamPos = -1, uFogColor = -1, uFog = -1, uTex = -1;
    };
    LitProgram litPrograms[LIT_VARIANTS];
    bool lit = false;  // every variant built
    GLuint sky = 0, particle = 0, skyVao = 0, particleVao = 0, particleVbo = 0, whiteTex = 0;
    std::unordered_map<std::string, GpuMesh> meshes;
    std::unordered_map<std::string, GLuint> textures;
    std::unordered_map<const ParticleSystem*, ParticlePool> pools;
    std::vector<ParticleVertex> particleVerts;
    std::minstd_rand rng{12345};  // particle scatter only; never the game's generator

    struct Item {
        const Renderer* renderer;
        const GpuMesh* mesh;
        glm::mat4 model;
        GLuint texture;
        glm::vec3 centre{0.0f};  // bounding sphere, world space
        float radius = 0;
        float scale = 1;  // the model matrix's largest axis scale
    };
    std::vector<Item> items;
    // The clusters of the item being drawn that are in view, near first, and the shader each takes.
    struct ClusterDraw {
        const MeshCluster* cluster;
        float distance;
        bool lit;
    };
    std::vector<ClusterDraw> clusterDraws;
    std::vector<DrawKey> keys;
    struct LightPick {
        glm::vec4 pos, color, dir;
        float score;
    };
    std::vector<LightPick> lights;
    std::vector<const ParticleSystem*> systems;
    std::vector<unsigned char> pixels;
    Stats stats;
    // While renderOffscreen draws: its view (camera, objects, size); nullptr for the screen.
    const OffscreenView* offscreen = nullptr;
    // The screen's 3D view when it is drawn smaller than the window: its framebuffer, made again
    // only when its size changes, and stretched over the window before the UI is drawn.
    GLuint viewFbo = 0, viewColor = 0, viewDepth = 0;
    int viewFboW = 0, viewFboH = 0;
    DynamicScale dynamicScale;
    float shownScale = 1.0f;       // the scale of the last frame, for the log line on a change
    int shownStep = 0;             // the same for the auto setting's step
    float particleDensity = 1.0f;  // of the frame being drawn (GraphicsProfile)
    float sceneryReach = 1.0f;
    std::unique_ptr<UiPass> ui;
    UiPass::TextureLookup uiTextures;
    // The layers the view being drawn shows (its camera's cullingMask).
    std::uint32_t layerMask = ~0u;
    // The textures cameras draw into, by name, each with its framebuffer; kept while the scene
    // lasts and made again only when a camera asks for another size.
    struct RenderTarget {
        GLuint fbo = 0, color = 0, depth = 0;
        int width = 0, height = 0;
    };
    std::unordered_map<std::string, RenderTarget> targets;
    Stats targetStats;

    explicit Impl(Platform& p) : platform(p) {
        const char* ver = reinterpret_cast<const char*>(glGetString(GL_VERSION));
        gles = ver && std::strstr(ver, "OpenGL ES") != nullptr;
        lit = true;
        for (int v = 0; v < LIT_VARIANTS; ++v) {
            const std::string defines = std::string(v & LIT_TEXTURED ? "#define NM_TEXTURED\n" : "") +
                                        (v & LIT_POINT_LIGHTS ? "#define NM_POINT_LIGHTS\n" : "");
            LitProgram& p = litPrograms[v];
            p.id = link((defines + kLitVs).c_str(), (defines + kLitFs).c_str(), gles);
            if (!p.id) {
                lit = false;
                continue;
            }
            auto u = [&](const char* n) { return glGetUniformLocation(p.id, n); };
            p.uModel = u("uModel");
            p.uViewProj = u("uViewProj");
            p.uNormalMat = u("uNormalMat");
            p.uColor = u("uColor");
            p.uEmissive = u("uEmissive");
            p.uTexST = u("uTexST");
            p.uAmbient = u("uAmbient");
            p.uSunDir = u("uSunDir");
            p.uSunColor = u("uSunColor");
            p.uLightCount = u("uLightCount");
            p.uLightPos = u("uLightPos");
            p.uLightColor = u("uLightColor");
            p.uLightDir = u("uLightDir");
            p.uCamPos = u("uCamPos");
            p.uFogColor = u("uFogColor");
            p.uFog = u("uFog");
            p.uTex = u("uTex");
        }
        sky = link(kSkyVs, kSkyFs, gles);
        particle = link(kParticleVs, kParticleFs, gles);
        if (!lit || !sky || !particle) spdlog::error("render: drawing the sky colour only");
        glGenVertexArrays(1, &skyVao);
        glGenVertexArrays(1, &particleVao);
        glGenBuffers(1, &particleVbo);
        glBindVertexArray(particleVao);
        glBindBuffer(GL_ARRAY_BUFFER, particleVbo);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(ParticleVertex),
                              reinterpret_cast<void*>(offsetof(ParticleVertex, pos)));
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(ParticleVertex),
                              reinterpret_cast<void*>(offsetof(ParticleVertex, uv)));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 1, GL_FLOAT, GL_FALSE, sizeof(ParticleVertex),
                              reinterpret_cast<void*>(offsetof(ParticleVertex, fade)));
        glBindVertexArray(0);
        const unsigned char white[4] = {255, 255, 255, 255};
        glGenTextures(1, &whiteTex);
        glBindTexture(GL_TEXTURE_2D, whiteTex);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        items.reserve(4096);
        keys.reserve(4096);
        lights.reserve(256);
        clusterDraws.reserve(MAX_MESH_CLUSTERS);
        systems.reserve(64);
        particleVerts.reserve(6 * 4096);
        ui = std::make_unique<UiPass>(gles);
        // Sprites without artwork are the rule, not a fault: looked up quietly.
        uiTextures = [this](const std::string& name) { return static_cast<unsigned>(texture(name, true)); };
    }

    ~Impl() {
        releaseTargets();
        for (auto& [name, m] : meshes) {
            if (!m.valid) continue;
            glDeleteBuffers(1, &m.vbo);
            glDeleteBuffers(1, &m.ibo);
            glDeleteVertexArrays(1, &m.vao);
        }
        for (auto& [name, t] : textures)
            if (t) glDeleteTextures(1, &t);
        glDeleteTextures(1, &whiteTex);
        glDeleteBuffers(1, &particleVbo);
        glDeleteVertexArrays(1, &particleVao);
        glDeleteVertexArrays(1, &skyVao);
        for (const LitProgram& p : litPrograms)
            if (p.id) glDeleteProgram(p.id);
        if (sky) glDeleteProgram(sky);
        if (particle) glDeleteProgram(particle);
        releaseViewTarget();
    }

    void releaseViewTarget() {
        if (viewFbo) glDeleteFramebuffers(1, &viewFbo);
        if (viewColor) glDeleteRenderbuffers(1, &viewColor);
        if (viewDepth) glDeleteRenderbuffers(1, &viewDepth);
        viewFbo = viewColor = viewDepth = 0;
        viewFboW = viewFboH = 0;
    }

    // Binds a framebuffer of w x h for the 3D view; false (logged once) where the GL has none, and
    // the view is then drawn at the window's size.
    bool bindViewTarget(int w, int h) {
        if (viewFbo && viewFboW == w && viewFboH == h) {
            glBindFramebuffer(GL_FRAMEBUFFER, viewFbo);
            return true;
        }
        releaseViewTarget();
        if (!makeRenderbufferTarget(w, h, viewFbo, viewColor, viewDepth)) {
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
            releaseViewTarget();
            if (!viewTargetFailed)
                spdlog::warn("render: no framebuffer for a smaller 3D view; drawn at full size");
            viewTargetFailed = true;
            return false;
        }
        viewFboW = w;
        viewFboH = h;
        return true;
    }
    bool viewTargetFailed = false;

    const GpuMesh* mesh(const std::string& name) {
        if (auto it = meshes.find(name); it != meshes.end()) return it->second.valid ? &it->second : nullptr;
        GpuMesh& g = meshes[name];
        const MeshData* data = Meshes::instance().find(name);
        if (!data || data->indices.empty()) return nullptr;
        glGenVertexArrays(1, &g.vao);
        glGenBuffers(1, &g.vbo);
        glGenBuffers(1, &g.ibo);
        glBindVertexArray(g.vao);
        glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data->vertices.size() * sizeof(Vertex)),
                     data->vertices.data(), GL_STATIC_DRAW);
        // Blended meshes keep their triangles' order, which their look may rely on.
        std::vector<std::uint32_t> clustered;
        if (!data->blended && data->indices.size() / 3 >= CLUSTER_MIN_TRIANGLES &&
            glm::length(data->boundsMax - data->boundsMin) * 0.5f >= CLUSTER_MIN_RADIUS)
            g.clusters = clusterTriangles(*data, clustered);
        const std::vector<std::uint32_t>& indices = g.clusters.empty() ? data->indices : clustered;
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(std::uint32_t)),
                     indices.data(), GL_STATIC_DRAW);
        auto attr = [](GLuint loc, GLint n, std::size_t off) {
            glEnableVertexAttribArray(loc);
            glVertexAttribPointer(loc, n, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(off));
        };
        attr(0, 3, offsetof(Vertex, position));
        attr(1, 3, offsetof(Vertex, normal));
        attr(2, 2, offsetof(Vertex, uv));
        attr(3, 4, offsetof(Vertex, color));
        attr(4, 1, offsetof(Vertex, glow));
        glBindVertexArray(0);
        g.count = static_cast<GLsizei>(data->indices.size());
        g.blended = data->blended;
        g.cull = data->cullBackFaces && !data->blended;
        g.centre = (data->boundsMin + data->boundsMax) * 0.5f;
        g.radius = glm::length(data->boundsMax - data->boundsMin) * 0.5f;
        g.lodMesh = data->lodMesh;
        g.lodDistance = data->lodDistance;
        g.valid = true;
        return &g;
    }

    GLuint texture(const std::string& name, bool quiet = false) {
        if (name.empty()) return 0;
        if (auto it = textures.find(name); it != textures.end()) return it->second;
        GLuint& t = textures[name];
        const TextureData* data = Textures::instance().find(name);
        if (!data) {
            if (!quiet) spdlog::warn("render: no texture named '{}'; drawn untextured", name);
            return 0;
        }
        glGenTextures(1, &t);
        glBindTexture(GL_TEXTURE_2D, t);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, data->width, data->height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     data->rgba.data());
        glGenerateMipmap(GL_TEXTURE_2D);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        const GLint wrap = data->repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
        return t;
    }

    static bool under(const Transform* t, const Transform* root) {
        for (; t; t = t->parent())
            if (t == root) return true;
        return false;
    }

    // Everything drawable of the scene (with a root: only that object and its children).
    void collect(const Scene& scene, const Frustum& frustum, const glm::vec3& camPos, const glm::vec3& camFwd,
                 const Environment*& env, glm::vec3& sunDir, glm::vec3& sunColor, bool& haveSun,
                 const Transform* root = nullptr) {
        for (const auto& obj : scene.objects()) {
            if (!obj->activeInHierarchy() || obj->pendingDestroy()) continue;
            if (root && !under(obj->transform(), root)) continue;
            const MaterialOverride* ov = nullptr;
            for (const auto& c : obj->components())
                if (auto* o = dynamic_cast<const MaterialOverride*>(c.get())) ov = o;
            for (const auto& c : obj->components()) {
                if (!c->enabled() || c->destroyed()) continue;
                if (auto* r = dynamic_cast<const Renderer*>(c.get())) {
                    if (r->mesh.empty() || !(layerMask >> (static_cast<unsigned>(r->layer) & 31u) & 1u))
                        continue;
                    const GpuMesh* m = mesh(r->mesh);
                    if (!m) continue;
                    Item it{r, m, worldMatrix(obj->transform()), texture(r->texture)};
                    // Out of view (behind the camera, or parked road pieces far away): not drawn.
                    const glm::vec3 centre(it.model * glm::vec4(m->centre, 1.0f));
                    const float scale =
                        std::max({glm::length(glm::vec3(it.model[0])), glm::length(glm::vec3(it.model[1])),
                                  glm::length(glm::vec3(it.model[2]))});
                    if (!frustum.sphereVisible(centre, m->radius * scale)) {
                        ++stats.culled;
                        continue;
                    }
                    it.centre = centre;
                    it.radius = m->radius * scale;
                    it.scale = scale;
                    // Scenery beyond its reach (shortened by the graphics setting) is left out.
                    if (r->drawDistance > 0 && !offscreen &&
                        glm::length(centre - camPos) - it.radius > r->drawDistance * sceneryReach) {
                        ++stats.culled;
                        continue;
                    }
                    // Culled by the nearest version's sphere: the farther ones keep within its bounds.
                    it.mesh = m = lodFor(m, glm::length(centre - camPos),
                                         [this](const std::string& name) { return mesh(name); });
                    const glm::vec3 p(it.model[3]);
                    DrawKey k;
                    k.transparent = r->transparent || m->blended || r->color.w < 0.999f;
                    k.queue = ov ? ov->renderQueue : (k.transparent ? 3000 : 2000);
                    k.viewDepth = glm::dot(p - camPos, camFwd);
                    k.index = items.size();
                    items.push_back(it);
                    keys.push_back(k);
                } else if (auto* l = dynamic_cast<const Light*>(c.get())) {
                    const glm::vec3 p = obj->transform()->position();
                    const glm::vec3 d = obj->transform()->forward();
                    const glm::vec3 col = l->color * l->intensity;
                    if (l->type == Light::Type::Directional) {
                        if (!haveSun) {
                            sunDir = d;
                            sunColor = col;
                            haveSun = true;
                        }
                        continue;
                    }
                    const float dist = glm::length(p - camPos);
                    if (dist - l->range > 1500.0f) continue;  // too far to light anything seen
                    const float cosCut =
                        l->type == Light::Type::Spot
                            ? std::cos(glm::radians(std::clamp(l->spotAngle, 1.0f, 179.0f) * 0.5f))
                            : -2.0f;
                    lights.push_back({glm::vec4(p, std::max(l->range, 0.01f)), glm::vec4(col, 0),
                                      glm::vec4(d, cosCut), dist - l->range * 0.5f});
                } else if (auto* ps = dynamic_cast<const ParticleSystem*>(c.get())) {
                    systems.push_back(ps);
                } else if (auto* e = dynamic_cast<const Environment*>(c.get())) {
                    if (!env) env = e;
                }
            }
        }
    }

    void simulate(const ParticleSystem& ps, ParticlePool& pool, float dt) {
        const Transform* t = ps.gameObject()->transform();
        const glm::vec3 origin = t->position();
        const glm::quat rot = t->rotation();
        glm::vec3 dir = ps.direction;
        if (glm::length(dir) < 1e-6f) dir = {0, -1, 0};
        dir = rot * glm::normalize(dir);
        const std::size_t cap = static_cast<std::size_t>(
            std::lround(static_cast<float>(std::max(ps.maxParticles, 0)) * particleDensity));
        if (pool.live.capacity() < cap) pool.live.reserve(cap);  // once, when first seen
        std::uniform_real_distribution<float> u(-1.0f, 1.0f);
        for (std::size_t i = 0; i < pool.live.size();) {
            Particle& p = pool.live[i];
            p.age += dt;
            p.vel.y -= ps.gravity * dt;
            p.pos += p.vel * dt;
            if (ps.sway > 0) p.pos.x += std::sin(p.age * 2.0f + p.swayPhase) * ps.sway * dt;
            if (p.age >= p.life || p.pos.y < ps.killBelowY) {
                p = pool.live.back();
                pool.live.pop_back();
            } else {
                ++i;
            }
        }
        const auto spawn = [&] {
            Particle p;
            p.pos = origin + rot * (glm::vec3(u(rng), u(rng), u(rng)) * ps.boxHalfExtents);
            glm::vec3 d = dir;
            if (ps.spread > 0) {
                const glm::vec3 j{u(rng), u(rng), u(rng)};
                d = dir + ps.spread * j;
                d = glm::length(d) > 1e-4f ? glm::normalize(d) : dir;
            }
            p.vel = d * ps.startSpeed * (1.0f + ps.speedJitter * u(rng)) + ps.inheritVelocity;
            p.age = 0;
            p.life = std::max(ps.lifetime * (1.0f + 0.1f * u(rng)), 0.01f);
            p.swayPhase = u(rng) * 3.14159f;
            pool.live.push_back(p);
        };
        // A burst asked for since the last frame (one seen before this emitter was: not thrown).
        if (pool.burstsTaken < 0) pool.burstsTaken = ps.burstSerial();
        if (pool.burstsTaken != ps.burstSerial()) {
            pool.burstsTaken = ps.burstSerial();
            for (int k = 0; k < ps.lastBurstCount() && pool.live.size() < cap; ++k) spawn();
        }
        if (!ps.isPlaying()) {
            pool.owed = 0;
            return;
        }
        pool.owed += ps.emissionRate * particleDensity * dt;
        while (pool.owed >= 1.0f) {
            pool.owed -= 1.0f;
            if (pool.live.size() >= cap) continue;
            spawn();
        }
    }

    void drawParticles(const glm::mat4& viewProj, const glm::vec3& camPos, const glm::vec3& camRight,
                       const glm::vec3& camUp, const Environment& env) {
        if (!particle || systems.empty()) return;
        const float dt = Time::deltaTime();
        for (auto& [ps, pool] : pools) pool.seen = false;
        glUseProgram(particle);
        glUniformMatrix4fv(glGetUniformLocation(particle, "uViewProj"), 1, GL_FALSE,
                           glm::value_ptr(viewProj));
        glUniform3fv(glGetUniformLocation(particle, "uCamPos"), 1, glm::value_ptr(camPos));
        glUniform3fv(glGetUniformLocation(particle, "uFogColor"), 1, glm::value_ptr(env.fogColor));
        glUniform2f(glGetUniformLocation(particle, "uFog"), env.fogStart, env.fogEnd);
        glUniform1i(glGetUniformLocation(particle, "uTex"), 0);
        glBindVertexArray(particleVao);
        glBindBuffer(GL_ARRAY_BUFFER, particleVbo);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glDepthMask(GL_FALSE);
        for (const ParticleSystem* ps : systems) {
            ParticlePool& pool = pools[ps];
            pool.seen = true;
            simulate(*ps, pool, dt);
            if (pool.live.empty()) continue;
            particleVerts.clear();
            for (const Particle& p : pool.live) {
                const float h = ps->size * 0.5f;
                glm::vec3 up = camUp * h, right = camRight * h;
                // Motion relative to what the emitter rides on: sparks thrown off a moving wreck
                // streak the way they fly off it.
                const glm::vec3 rel = p.vel - ps->inheritVelocity;
                if (ps->stretch > 1.0f && glm::length(rel) > 1e-3f) {
                    // A streak along the motion (rain): the quad's long side follows the velocity.
                    const glm::vec3 v = glm::normalize(rel);
                    up = v * h * ps->stretch;
                    glm::vec3 side = glm::cross(v, p.pos - camPos);
                    right = glm::length(side) > 1e-4f ? glm::normalize(side) * h : camRight * h;
                }
                const float fade = ps->fadeWithAge ? std::clamp(1.0f - p.age / p.life, 0.0f, 1.0f) : 1.0f;
                const ParticleVertex a{p.pos - right - up, {0, 0}, fade}, b{p.pos + right - up, {1, 0}, fade},
                    c{p.pos + right + up, {1, 1}, fade}, d{p.pos - right + up, {0, 1}, fade};
                particleVerts.insert(particleVerts.end(), {a, b, c, a, c, d});
            }
            const GLuint tex = texture(ps->texture);
            glActiveTexture(GL_TEXTURE0);
            glBindTexture(GL_TEXTURE_2D, tex ? tex : whiteTex);
            glUniform1f(glGetUniformLocation(particle, "uUseTex"), tex ? 1.0f : 0.0f);
            glUniform4fv(glGetUniformLocation(particle, "uColor"), 1, glm::value_ptr(ps->color));
            glBufferData(GL_ARRAY_BUFFER,
                         static_cast<GLsizeiptr>(particleVerts.size() * sizeof(ParticleVertex)),
                         particleVerts.data(), GL_STREAM_DRAW);
            glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(particleVerts.size()));
            stats.particles += static_cast<int>(pool.live.size());
        }
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
        glBindVertexArray(0);
        // Emitters that left the scene take their particles with them.
        for (auto it = pools.begin(); it != pools.end();)
            it = it->second.seen ? std::next(it) : pools.erase(it);
    }

    // The camera the screen shows: the main camera, or while it is switched off the first other
    // enabled screen camera of the game's scenes.
    static const GameObject* screenCamera(Engine& engine) {
        const GameObject* main = engine.findWithTag("MainCamera");
        const Camera* cam = main ? main->getComponent<Camera>() : nullptr;
        if (!cam || cam->enabled()) return main;
        for (const Camera* c : Camera::all())
            if (c != cam && shown(*c, engine) && c->targetTexture.empty()) return c->gameObject();
        return main;
    }

    // An enabled camera on an active object of the active or the survivor scene.
    static bool shown(const Camera& c, Engine& engine) {
        const GameObject* o = c.gameObject();
        return c.enabled() && !c.destroyed() && o && o->activeInHierarchy() && !o->pendingDestroy() &&
               (o->scene() == &engine.activeScene() || o->scene() == &engine.survivorScene());
    }

    void releaseTargets() {
        for (auto& [name, t] : targets) {
            glDeleteFramebuffers(1, &t.fbo);
            glDeleteRenderbuffers(1, &t.depth);
            glDeleteTextures(1, &t.color);
            textures.erase(name);
        }
        targets.clear();
    }

    // A texture of w x h that a framebuffer draws into, registered under its name for the
    // renderers that show it; nullptr (logged once, and not tried again) where the GL cannot make one.
    RenderTarget* target(const std::string& name, int w, int h) {
        if (targetFailed) return nullptr;
        RenderTarget& t = targets[name];
        if (t.fbo && t.width == w && t.height == h) return &t;
        if (!t.fbo) {
            glGenFramebuffers(1, &t.fbo);
            glGenTextures(1, &t.color);
            glGenRenderbuffers(1, &t.depth);
        }
        glBindTexture(GL_TEXTURE_2D, t.color);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glBindRenderbuffer(GL_RENDERBUFFER, t.depth);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, w, h);
        glBindFramebuffer(GL_FRAMEBUFFER, t.fbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.color, 0);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, t.depth);
        t.width = w;
        t.height = h;
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
            glDeleteFramebuffers(1, &t.fbo);
            glDeleteRenderbuffers(1, &t.depth);
            glDeleteTextures(1, &t.color);
            targets.erase(name);
            textures.erase(name);
            if (!targetFailed)
                spdlog::warn("render: no framebuffer for the view '{}'; it is not drawn", name);
            targetFailed = true;
            return nullptr;
        }
        textures[name] = t.color;
        return &t;
    }
    bool targetFailed = false;

    // Every enabled camera with a target texture, drawn into it: objects and sky only.
    void drawTargetViews() {
        targetStats = {};
        Engine& engine = Engine::get();
        for (const Camera* c : Camera::all()) {
            if (c->targetTexture.empty() || !shown(*c, engine)) continue;
            const int w = std::clamp(c->targetWidth, 1, 2048), h = std::clamp(c->targetHeight, 1, 2048);
            RenderTarget* t = target(c->targetTexture, w, h);
            if (!t) continue;
            glBindFramebuffer(GL_FRAMEBUFFER, t->fbo);
            OffscreenView view;
            view.camera = c->gameObject();
            view.width = w;
            view.height = h;
            view.transparent = false;
            offscreen = &view;
            render();
            offscreen = nullptr;
            ++targetStats.targetViews;
            targetStats.drawn += stats.drawn;
            targetStats.triangles += stats.triangles;
        }
        if (targetStats.targetViews) glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }

    void render() {
        if (!offscreen) drawTargetViews();
        stats = {};
        if (!offscreen) {
            stats.targetViews = targetStats.targetViews;
            stats.targetDrawn = targetStats.drawn;
            stats.targetTriangles = targetStats.triangles;
        }
        items.clear();
        keys.clear();
        lights.clear();
        systems.clear();
        const int w = offscreen ? offscreen->width : platform.screenWidth();
        const int h = offscreen ? offscreen->height : platform.screenHeight();
        glViewport(0, 0, w, h);
        const GraphicsProfile profile = offscreen ? GraphicsProfile{} : GraphicsSettings::profile();
        particleDensity = std::clamp(profile.particleDensity, 0.0f, 1.0f);
        sceneryReach = std::max(profile.sceneryReach, 0.0f);
        if (!offscreen && !profile.dynamicScale) {
            dynamicScale.reset();  // auto starts again from the full view
        } else if (!offscreen) {
            const DynamicScale::Step& step = dynamicScale.current();
            particleDensity *= step.particleDensity;
            sceneryReach *= step.sceneryReach;
            if (dynamicScale.step() != shownStep)
                spdlog::info(
                    "render: auto graphics at step {} of {} (scale {}, particles {}, scenery reach {})",
                    dynamicScale.step() + 1, DynamicScale::STEPS.size(), step.scale, step.particleDensity,
                    step.sceneryReach);
            shownStep = dynamicScale.step();
        }
        if (!offscreen) {
            stats.particleDensity = particleDensity;
            stats.sceneryReach = sceneryReach;
        }

        Engine& engine = Engine::get();
        const GameObject* camObj = offscreen ? offscreen->camera : screenCamera(engine);
        const Camera* cam = camObj ? camObj->getComponent<Camera>() : nullptr;
        layerMask = cam ? cam->cullingMask : ~0u;
        static const Environment kDefaultEnv;
        const bool clearBackground = offscreen && offscreen->transparent;

        if (!cam || !lit) {
            if (offscreen) return;
            glClearColor(kDefaultEnv.skyHorizon.x, kDefaultEnv.skyHorizon.y, kDefaultEnv.skyHorizon.z, 1);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            ui->draw(w, h, uiTextures);  // menus have widgets and no 3D camera
            capture(w, h);
            return;
        }
        // The 3D view's own pixels: the window's, or fewer stretched over it.
        const float viewScale = offscreen
                                    ? 1.0f
                                    : std::clamp(profile.dynamicScale ? dynamicScale.scale() : profile.scale,
                                                 GraphicsSettings::MIN_SCALE, 1.0f);
        int vw = w, vh = h;
        if (viewScale < 1.0f) {
            vw = std::max(1, static_cast<int>(std::lround(static_cast<float>(w) * viewScale)));
            vh = std::max(1, static_cast<int>(std::lround(static_cast<float>(h) * viewScale)));
        }
        const bool scaled = (vw != w || vh != h) && bindViewTarget(vw, vh);
        if (!scaled) {
            vw = w;
            vh = h;
        }
        glViewport(0, 0, vw, vh);
        stats.viewWidth = vw;
        stats.viewHeight = vh;
        if (!offscreen && viewScale != shownScale) {
            spdlog::info("render: 3D view at {}x{} of {}x{} (scale {})", vw, vh, w, h, viewScale);
            shownScale = viewScale;
        }
        // Camera: the engine's space has z forward (left-handed); GL looks down -z.
        const Transform* ct = camObj->transform();
        const glm::vec3 camPos = ct->position();
        const glm::quat camRot = ct->rotation();
        const glm::vec3 camFwd = camRot * glm::vec3(0, 0, 1), camUp = camRot * glm::vec3(0, 1, 0),
                        camRight = camRot * glm::vec3(1, 0, 0);
        const glm::mat4 camWorld = glm::translate(glm::mat4(1.0f), camPos) * glm::mat4_cast(camRot);
        // The eye offset is in the engine's camera axes; the flip below turns its z into GL's -z.
        const glm::mat4 view = glm::translate(glm::mat4(1.0f), -cam->eyeOffset * glm::vec3(1, 1, -1)) *
                               cam->viewShake * glm::scale(glm::mat4(1.0f), glm::vec3(1, 1, -1)) *
                               glm::inverse(camWorld);
        const float aspect = static_cast<float>(w) / static_cast<float>(std::max(h, 1));
        const glm::mat4 proj =
            glm::perspective(glm::radians(std::clamp(cam->fieldOfView, 1.0f, 170.0f)), aspect,
                             std::max(cam->nearPlane, 0.01f), std::max(cam->farPlane, 1.0f));
        const glm::mat4 viewProj = proj * view;

        const Environment* env = nullptr;
        glm::vec3 sunDir(0.3f, -0.8f, 0.5f), sunColor(0.75f, 0.72f, 0.65f);
        bool haveSun = false;
        const Frustum frustum(viewProj);
        if (offscreen && offscreen->root) {
            collect(*offscreen->root->scene(), frustum, camPos, camFwd, env, sunDir, sunColor, haveSun,
                    offscreen->root->transform());
        } else {
            collect(engine.activeScene(), frustum, camPos, camFwd, env, sunDir, sunColor, haveSun);
            collect(engine.survivorScene(), frustum, camPos, camFwd, env, sunDir, sunColor, haveSun);
        }
        if (!env) env = &kDefaultEnv;
        sunDir = glm::normalize(sunDir);
        const float flash = std::clamp(env->flash, 0.0f, 1.0f);

        if (clearBackground)
            glClearColor(0, 0, 0, 0);
        else
            glClearColor(env->fogColor.x, env->fogColor.y, env->fogColor.z, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glDisable(GL_CULL_FACE);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);

        // The lights that matter most: nearest the camera, most MAX_LIGHTS.
        std::sort(lights.begin(), lights.end(),
                  [](const LightPick& a, const LightPick& b) { return a.score < b.score; });
        const int nLights = std::min(static_cast<int>(lights.size()), MAX_LIGHTS);
        glm::vec4 lp[MAX_LIGHTS], lc[MAX_LIGHTS], ld[MAX_LIGHTS];
        for (int i = 0; i < nLights; ++i) {
            lp[i] = lights[static_cast<std::size_t>(i)].pos;
            lc[i] = lights[static_cast<std::size_t>(i)].color;
            ld[i] = lights[static_cast<std::size_t>(i)].dir;
        }
        stats.lights = nLights;

        const glm::vec3 ambient = env->ambient + glm::vec3(flash * 0.8f);
        for (const LitProgram& p : litPrograms) {
            glUseProgram(p.id);
            glUniformMatrix4fv(p.uViewProj, 1, GL_FALSE, glm::value_ptr(viewProj));
            glUniform3fv(p.uAmbient, 1, glm::value_ptr(ambient));
            glUniform3fv(p.uSunDir, 1, glm::value_ptr(sunDir));
            glUniform3fv(p.uSunColor, 1, glm::value_ptr(sunColor));
            glUniform1i(p.uLightCount, nLights);
            if (nLights > 0 && p.uLightPos >= 0) {
                glUniform4fv(p.uLightPos, nLights, glm::value_ptr(lp[0]));
                glUniform4fv(p.uLightColor, nLights, glm::value_ptr(lc[0]));
                glUniform4fv(p.uLightDir, nLights, glm::value_ptr(ld[0]));
            }
            glUniform3fv(p.uCamPos, 1, glm::value_ptr(camPos));
            glUniform3fv(p.uFogColor, 1, glm::value_ptr(env->fogColor));
            glUniform2f(p.uFog, env->fogStart, env->fogEnd);
            if (p.uTex >= 0) glUniform1i(p.uTex, 0);
        }
        // Whether a bounding sphere (world space) lies within reach of a chosen light.
        auto nearLight = [&](const glm::vec3& centre, float radius) {
            for (int i = 0; i < nLights; ++i) {
                const glm::vec4& l = lp[i];
                const float reach = l.w + radius;
                const glm::vec3 d = glm::vec3(l) - centre;
                if (glm::dot(d, d) < reach * reach) return true;
            }
            return false;
        };
        const LitProgram* current = nullptr;
        int pendingDraws = 0, pendingTriangles = 0;  // since the last flush
        glActiveTexture(GL_TEXTURE0);

        // The view flips z (the engine's space is left-handed), which turns outward
        // counter-clockwise faces clockwise on screen.
        glFrontFace(GL_CW);
        glCullFace(GL_BACK);
        bool culling = false;
        // The sky after the opaque world, at the far plane: only pixels nothing covers are shaded.
        auto drawSky = [&] {
            if (!sky || clearBackground) return;
            glDisable(GL_CULL_FACE);
            culling = false;
            glUseProgram(sky);
            glDepthMask(GL_FALSE);
            const glm::mat4 rotOnly = proj * glm::scale(glm::mat4(1.0f), glm::vec3(1, 1, -1)) *
                                      glm::mat4_cast(glm::inverse(camRot));
            const glm::mat4 inv = glm::inverse(rotOnly);
            glUniformMatrix4fv(glGetUniformLocation(sky, "uInvViewProj"), 1, GL_FALSE, glm::value_ptr(inv));
            const glm::vec3 top = glm::mix(env->skyTop, glm::vec3(1), flash * 0.7f);
            const glm::vec3 hor = glm::mix(env->skyHorizon, glm::vec3(1), flash * 0.7f);
            glUniform3fv(glGetUniformLocation(sky, "uTop"), 1, glm::value_ptr(top));
            glUniform3fv(glGetUniformLocation(sky, "uHorizon"), 1, glm::value_ptr(hor));
            glUniform3fv(glGetUniformLocation(sky, "uBelow"), 1, glm::value_ptr(env->fogColor));
            glUniform2i(glGetUniformLocation(sky, "uGrid"), SKY_COLS, SKY_ROWS);
            glBindVertexArray(skyVao);
            glDrawArrays(GL_TRIANGLES, 0, 6 * SKY_COLS * SKY_ROWS);
            glDepthMask(GL_TRUE);
            current = nullptr;
        };
        bool skyDrawn = false;
        sortForDrawing(keys);
        bool blending = false;
        const GpuMesh* bound = nullptr;
        for (const DrawKey& k : keys) {
            const Item& it = items[k.index];
            if (k.transparent && !skyDrawn) {
                glFlush();  // the opaque world's last batch starts filling now
                drawSky();
                skyDrawn = true;
                bound = nullptr;
            }
            if (k.transparent != blending) {
                blending = k.transparent;
                if (blending) {
                    glEnable(GL_BLEND);
                    // Alpha adds up as coverage, so a clear offscreen background ends premultiplied.
                    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
                    glDepthMask(GL_FALSE);
                } else {
                    glDisable(GL_BLEND);
                    glDepthMask(GL_TRUE);
                }
            }
            if (it.mesh != bound) {
                glBindVertexArray(it.mesh->vao);
                bound = it.mesh;
                if (it.mesh->cull != culling) {
                    culling = it.mesh->cull;
                    if (culling)
                        glEnable(GL_CULL_FACE);
                    else
                        glDisable(GL_CULL_FACE);
                }
            }
            const Renderer& r = *it.renderer;
            const int textured = it.texture ? LIT_TEXTURED : 0;
            // The item's own uniforms, set on each variant it is drawn with.
            const glm::mat3 nm = glm::transpose(glm::inverse(glm::mat3(it.model)));
            std::size_t itemOf[LIT_VARIANTS] = {SIZE_MAX, SIZE_MAX, SIZE_MAX, SIZE_MAX};
            auto use = [&](bool lights) {
                const int variant = textured | (lights ? LIT_POINT_LIGHTS : 0);
                const LitProgram& p = litPrograms[variant];
                if (&p != current) {
                    glUseProgram(p.id);
                    current = &p;
                }
                if (itemOf[variant] == k.index) return;
                itemOf[variant] = k.index;
                glUniformMatrix4fv(p.uModel, 1, GL_FALSE, glm::value_ptr(it.model));
                glUniformMatrix3fv(p.uNormalMat, 1, GL_FALSE, glm::value_ptr(nm));
                glUniform4fv(p.uColor, 1, glm::value_ptr(r.color));
                glUniform3fv(p.uEmissive, 1, glm::value_ptr(r.emissive));
                if (it.texture)
                    glUniform4f(p.uTexST, r.textureScale.x, r.textureScale.y, r.textureOffset.x,
                                r.textureOffset.y);
            };
            if (it.texture) glBindTexture(GL_TEXTURE_2D, it.texture);
            int drawnTriangles = 0;
            if (it.mesh->clusters.empty()) {
                use(nearLight(it.centre, it.radius));
                glDrawElements(GL_TRIANGLES, it.mesh->count, GL_UNSIGNED_INT, nullptr);
                drawnTriangles = it.mesh->count / 3;
            } else {
                // The clusters in view (and in the scenery's reach), near first: what they hide
                // of the farther ones is then never shaded.
                clusterDraws.clear();
                const float reach = r.drawDistance > 0 && !offscreen ? r.drawDistance * sceneryReach : 0.0f;
                for (const MeshCluster& c : it.mesh->clusters) {
                    const glm::vec3 centre(it.model * glm::vec4(c.centre, 1.0f));
                    const float radius = c.radius * it.scale;
                    if (!frustum.sphereVisible(centre, radius)) continue;
                    const float distance = glm::length(centre - camPos);
                    if (reach > 0 && distance - radius > reach) continue;
                    clusterDraws.push_back({&c, distance, nearLight(centre, radius)});
                }
                std::sort(clusterDraws.begin(), clusterDraws.end(),
                          [](const ClusterDraw& a, const ClusterDraw& b) { return a.distance < b.distance; });
                for (const ClusterDraw& d : clusterDraws) {
                    use(d.lit);
                    glDrawElements(GL_TRIANGLES, d.cluster->count, GL_UNSIGNED_INT,
                                   reinterpret_cast<const void*>(static_cast<std::size_t>(d.cluster->first) *
                                                                 sizeof(std::uint32_t)));
                    drawnTriangles += d.cluster->count / 3;
                }
            }
            ++stats.drawn;
            stats.triangles += drawnTriangles;
            if (k.transparent) ++stats.transparent;
            // Hand the finished draws to the rasterizer now rather than at the swap: a software
            // renderer then fills pixels on its threads while this one transforms the next draws.
            // A few draws a batch, the near ones (which hide most) first.
            pendingTriangles += drawnTriangles;
            if (++pendingDraws >= FLUSH_DRAWS || pendingTriangles >= FLUSH_TRIANGLES) {
                glFlush();
                pendingDraws = pendingTriangles = 0;
            }
        }
        glDisable(GL_BLEND);
        glDepthMask(GL_TRUE);
        if (!skyDrawn) drawSky();
        glDisable(GL_CULL_FACE);
        glBindVertexArray(0);
        if (offscreen) return;  // the objects only: no particles, UI or screenshot

        drawParticles(viewProj, camPos, camRight, camUp, *env);
        if (scaled) {
            // Stretched over the window, smoothed; the UI then goes on top at full size.
            glBindFramebuffer(GL_READ_FRAMEBUFFER, viewFbo);
            glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
            glBlitFramebuffer(0, 0, vw, vh, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_LINEAR);
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
            glViewport(0, 0, w, h);
        }
        glFlush();  // the 3D view fills while the UI is gathered and drawn
        ui->draw(w, h, uiTextures);
        stats.widgets = ui->widgetsDrawn();
        capture(w, h);
        if (profile.dynamicScale) measureFrame();
    }

    // The frame's time as the renderer sees it: from the frame's start (the engine's real time) to
    // the rasterizer's end, without the wait for the display, for the dynamic scale.
    void measureFrame() {
        glFinish();  // the swap would wait for the same pixels; the wait is counted here instead
        const double now = platform.realTime();
        dynamicScale.addFrame(now, now - Time::realtimeSinceStartup());
    }

    void capture(int w, int h) {
        auto path = Screenshot::take();
        if (!path) return;
        pixels.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        for (std::size_t i = 3; i < pixels.size(); i += 4) pixels[i] = 255;  // the screen is opaque
        Screenshot::writePng(*path, w, h, pixels.data());
    }
};

GlRenderer::GlRenderer(Platform& platform) : impl_(std::make_unique<Impl>(platform)) {}
GlRenderer::~GlRenderer() = default;

void GlRenderer::render() {
    impl_->render();
}

void GlRenderer::sceneUnloading() {
    impl_->releaseTargets();
    impl_->pools.clear();
    impl_->ui->clear();
}

void GlRenderer::preloadTextures(const std::vector<std::string>& names) {
    for (const std::string& name : names)
        if (Textures::instance().find(name)) impl_->texture(name, true);
}

const GlRenderer::Stats& GlRenderer::lastFrame() const {
    return impl_->stats;
}

TextureData GlRenderer::renderOffscreen(const OffscreenView& view) {
    TextureData out;
    Impl& m = *impl_;
    if (!view.root || !view.camera || !view.root->scene() || view.width <= 0 || view.height <= 0 || !m.lit)
        return out;
    const int ss = std::clamp(view.supersample, 1, 4);
    const int w = view.width * ss, h = view.height * ss;
    GLint maxSize = 0;
    glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &maxSize);
    if (w > maxSize || h > maxSize) {
        spdlog::warn("render: an offscreen picture of {}x{} is beyond this GL ({})", w, h, maxSize);
        return out;
    }
    GLint previous = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    GLuint fbo = 0, color = 0, depth = 0;
    std::vector<unsigned char> big;
    if (makeRenderbufferTarget(w, h, fbo, color, depth)) {
        OffscreenView scaled = view;
        scaled.width = w;
        scaled.height = h;
        const Stats screen = m.stats;
        m.offscreen = &scaled;
        m.render();
        m.offscreen = nullptr;
        m.stats = screen;
        big.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, big.data());
    } else {
        spdlog::warn("render: no offscreen framebuffer on this GL; the picture is not made");
    }
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
    glDeleteRenderbuffers(1, &depth);
    glDeleteRenderbuffers(1, &color);
    glDeleteFramebuffers(1, &fbo);
    if (big.empty()) return out;
    // Each ss x ss block averaged (the framebuffer holds premultiplied colour), then straight alpha.
    out.width = view.width;
    out.height = view.height;
    out.repeat = false;
    out.rgba.resize(static_cast<std::size_t>(view.width) * static_cast<std::size_t>(view.height) * 4);
    for (int y = 0; y < view.height; ++y)
        for (int x = 0; x < view.width; ++x) {
            unsigned sum[4] = {0, 0, 0, 0};
            for (int dy = 0; dy < ss; ++dy)
                for (int dx = 0; dx < ss; ++dx) {
                    const std::size_t i =
                        (static_cast<std::size_t>(y * ss + dy) * static_cast<std::size_t>(w) +
                         static_cast<std::size_t>(x * ss + dx)) *
                        4;
                    for (int c = 0; c < 4; ++c) sum[c] += big[i + static_cast<std::size_t>(c)];
                }
            const std::size_t o = (static_cast<std::size_t>(y) * static_cast<std::size_t>(view.width) +
                                   static_cast<std::size_t>(x)) *
                                  4;
            const unsigned n = static_cast<unsigned>(ss * ss), a = sum[3];
            for (int c = 0; c < 3; ++c)
                out.rgba[o + static_cast<std::size_t>(c)] =
                    static_cast<std::uint8_t>(a ? std::min(255u, (sum[c] * 255u + a / 2) / a) : 0u);
            out.rgba[o + 3] = static_cast<std::uint8_t>((a + n / 2) / n);
        }
    return out;
}

}  // namespace engine
