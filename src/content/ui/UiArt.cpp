/*
 * Paints the interface pictures on the CPU and registers them as textures under their sprite
 * names. A fixed list of painters, built on first use, pairs the names of each group with a
 * function that produces its canvases; registering a group runs that function once, keeps the
 * texture data and adds it to the registry on every call. Flags differ from the rest: their names
 * and shapes come from a JSON file, whose elements are drawn in order on a flat canvas that is
 * then shaded like cloth. Names can be listed without painting, so a group's name list must match
 * what its function returns.
 */
#include "content/ui/UiArt.h"

#include <cmath>
#include <functional>
#include <map>
#include <mutex>
#include <utility>

#include <spdlog/spdlog.h>
#include <nlohmann/json.hpp>

#include "content/ContentPaths.h"
#include "content/ui/UiArtParts.h"
#include "engine/core/Engine.h"
#include "engine/core/Json.h"
#include "engine/render/Textures.h"

namespace content {

namespace art {

namespace {

using nlohmann::json;

constexpr float kPi = 3.14159265f;

// Anything but a string becomes "" and fails the same check as a string of the wrong length. The
// length check also limits the value to six hex digits, so it fits in 32 bits.
vec4 colorOf(const json& j, const std::string& where) {
    const std::string s = j.is_string() ? j.get<std::string>() : "";
    if (s.size() != 7 || s[0] != '#')
        throw engine::FatalError("flags: " + where + ": a colour is \"#RRGGBB\"");
    return hex(static_cast<std::uint32_t>(std::stoul(s.substr(1), nullptr, 16)));
}
// A missing key or a value that is not a number gives the fallback without an error, so a misspelt
// "x" draws at 0. Required values such as "color" are read with at() instead, which throws.
float num(const json& j, const char* key, float fallback = 0) {
    auto it = j.find(key);
    return it != j.end() && it->is_number() ? it->get<float>() : fallback;
}

// One flag on a canvas of height H: flag units (height 1, y from the top) to pixels.
class FlagPainter {
  public:
    FlagPainter(Canvas& cv, float aspect) : cv_(cv), h_(static_cast<float>(cv.height())), aspect_(aspect) {}

    // Both axes scale by the height, so circles stay round whatever the aspect. The y axis is
    // flipped: at height 80, the point (0.8, 0.25) becomes pixel (64, 60).
    vec2 px(float x, float y) const { return {x * h_, (1 - y) * h_}; }

    // Draws one element over what is already there, so the order in the file is the stacking
    // order. The object's single key picks the shape and its value holds the parameters. Shapes
    // are given as signed distances in pixels, negative inside.
    void element(const json& e, const std::string& where) {
        if (!e.is_object() || e.size() != 1)
            throw engine::FatalError("flags: " + where + ": one element per object");
        const std::string kind = e.begin().key();
        const json& a = e.begin().value();
        const Box all = cv_.all();
        if (kind == "fill") {
            // A constant distance of -1 counts every pixel as inside, so the colour covers the
            // whole canvas.
            cv_.fill([](vec2) { return -1.0f; }, colorOf(a, where), all);
        } else if (kind == "stripes") {
            const json& colors = a.at("colors");
            // Weights default to 1 and surplus ones are ignored, so a short list leaves the
            // remaining stripes at 1.
            std::vector<float> w(colors.size(), 1.0f);
            if (a.contains("weights"))
                for (std::size_t i = 0; i < w.size() && i < a["weights"].size(); ++i)
                    w[i] = a["weights"][i].get<float>();
            float total = 0;
            for (float v : w) total += v;
            const bool horizontal = a.value("dir", "h") == "h";
            float at = 0;
            for (std::size_t i = 0; i < colors.size(); ++i) {
                // Stripe edges are running sums over the total. Weights 1, 2, 1 give 0 to 0.25,
                // 0.25 to 0.75 and 0.75 to 1, so at height 80 the middle horizontal stripe runs
                // from pixel 60 down to 20.
                const float t0 = at / total, t1 = (at + w[i]) / total;
                at += w[i];
                // Because px flips y, the lower corner takes the larger flag y; swapping the two
                // would make the half size negative.
                const vec2 lo = horizontal ? px(0, t1) : px(t0 * aspect_, 1),
                           hi = horizontal ? px(aspect_, t0) : px(t1 * aspect_, 0);
                cv_.fill(RoundBox{(lo + hi) * 0.5f, (hi - lo) * 0.5f}, colorOf(colors[i], where), all, 0.6f);
            }
        } else if (kind == "disc") {
            cv_.fill(Circle{px(num(a, "x"), num(a, "y")), num(a, "r") * h_}, colorOf(a.at("color"), where),
                     all);
        } else if (kind == "crescent") {
            // The cutting circle shares the disc's y, so the horns can only open sideways: a cutX
            // greater than x opens them to the right.
            cv_.fill(Subtract<Circle, Circle>{{px(num(a, "x"), num(a, "y")), num(a, "r") * h_},
                                              {px(num(a, "cutX"), num(a, "y")), num(a, "cutR") * h_}},
                     colorOf(a.at("color"), where), all);
        } else if (kind == "star") {
            const vec2 c = px(num(a, "x"), num(a, "y"));
            // Turns clockwise degrees from up into counter-clockwise radians from the x axis: 0
            // gives pi/2 and 90 gives 0, pointing right.
            float angle = kPi / 2 - num(a, "angle") * kPi / 180;  // 0: up, clockwise
            // A "towardX" overrides "angle" and aims a point of the star at that position. Both
            // ends go through px first, so the flipped y is already accounted for.
            if (a.contains("towardX")) {
                const vec2 d = px(num(a, "towardX"), num(a, "towardY")) - c;
                angle = std::atan2(d.y, d.x);
            }
            const float r = num(a, "r") * h_;
            // "inner" is a share of the outer radius, not a length in flag units.
            cv_.fill(star(c, r, r * num(a, "inner", 0.382f), 5, angle), colorOf(a.at("color"), where), all);
        } else if (kind == "saltire") {
            const float hw = num(a, "width") * h_ * 0.5f;
            const vec4 c = colorOf(a.at("color"), where);
            cv_.fill(Capsule{px(0, 0), px(aspect_, 1), hw}, c, all, 0.7f);
            cv_.fill(Capsule{px(0, 1), px(aspect_, 0), hw}, c, all, 0.7f);
        } else if (kind == "plus" || kind == "cross") {
            const float hw = num(a, "width") * h_ * 0.5f;
            // The two kinds differ only in the upright: "plus" centres it, "cross" places it at
            // "x". The horizontal bar is at mid-height in both.
            const float x = kind == "plus" ? aspect_ * 0.5f : num(a, "x");
            const vec4 c = colorOf(a.at("color"), where);
            // The full height is used as a half size, so the bar runs past both edges and no
            // rounded or softened end shows on the flag.
            cv_.fill(RoundBox{px(x, 0.5f), {hw, h_}}, c, all, 0.6f);
            cv_.fill(RoundBox{px(aspect_ * 0.5f, 0.5f), {aspect_ * h_, hw}}, c, all, 0.6f);
        } else if (kind == "rect") {
            // The lower corner uses y + h because y counts from the top. With x 0, y 0, w 0.5 and
            // h 0.5 at height 80, the box spans (0, 40) to (40, 80).
            const vec2 lo = px(num(a, "x"), num(a, "y") + num(a, "h")),
                       hi = px(num(a, "x") + num(a, "w"), num(a, "y"));
            cv_.fill(RoundBox{(lo + hi) * 0.5f, (hi - lo) * 0.5f, num(a, "radius") * h_},
                     colorOf(a.at("color"), where), all);
        } else if (kind == "rhombus") {
            // Insets are the distances from the flag's edges to the four tips, so 0 makes a tip
            // touch its edge.
            const float ix = num(a, "insetX"), iy = num(a, "insetY");
            cv_.fill(Polygon{{px(ix, 0.5f), px(aspect_ * 0.5f, iy), px(aspect_ - ix, 0.5f),
                              px(aspect_ * 0.5f, 1 - iy)}},
                     colorOf(a.at("color"), where), all);
        } else if (kind == "band") {
            // An arc: the outline of one circle, kept only where it lies inside a second one.
            // "width" is the full thickness, hence the half.
            cv_.fill(
                Intersect<Outline<Circle>, Circle>{
                    {{px(num(a, "cx"), num(a, "cy")), num(a, "r") * h_}, num(a, "width") * h_ * 0.5f},
                    {px(num(a, "inX"), num(a, "inY")), num(a, "inR") * h_}},
                colorOf(a.at("color"), where), all);
        } else if (kind == "taegeuk") {
            const vec2 c = px(num(a, "x"), num(a, "y"));
            const float r = num(a, "r") * h_;
            // The dividing line runs along the flag's diagonal, hoist-top to fly-bottom.
            const vec2 u = glm::normalize(vec2(aspect_, -1.0f));
            const vec4 top = colorOf(a.at("top"), where), bottom = colorOf(a.at("bottom"), where);
            // The whole disc is painted in the bottom colour first, so the upper shape alone has
            // to describe the curved boundary.
            cv_.fill(Circle{c, r}, bottom, all);
            // Combines distances: max intersects, min joins and a negated distance cuts away. The
            // half disc above the line gains a circle of radius r/2 on the fly side and loses one
            // on the hoist side. At c + u * r/2 the result is -r/2, inside; at c - u * r/2 it is
            // r/2, so the bottom colour stays.
            auto upper = [c, u, r](vec2 p) {
                const vec2 d = p - c;
                const float side = -(u.x * d.y - u.y * d.x);  // > 0 below the line
                const float half = std::max(glm::length(d) - r, side);
                const float bulge = glm::length(p - (c + u * (r * 0.5f))) - r * 0.5f;
                const float dent = glm::length(p - (c - u * (r * 0.5f))) - r * 0.5f;
                return std::max(std::min(half, bulge), -dent);
            };
            cv_.fill(upper, top, all);
        } else if (kind == "trigram") {
            const vec2 c = px(num(a, "x"), num(a, "y"));
            // The bars stack along the direction to the flag's centre and lie across it, so each
            // trigram turns by itself to suit its corner.
            const vec2 toCentre = glm::normalize(px(aspect_ * 0.5f, 0.5f) - c);
            const vec2 along(-toCentre.y, toCentre.x);
            // len and thick are half sizes. At height 80 a bar is 20 long and 3.36 thick, with
            // 1.68 between bars.
            const float len = 0.125f * h_, thick = 0.021f * h_, gap = 0.021f * h_;
            const vec4 col = colorOf(a.at("color"), where);
            const json& bars = a.at("bars");
            for (std::size_t i = 0; i < bars.size(); ++i) {
                // The -1 centres a set of three on c: bar 0 is farthest from the flag's centre,
                // bar 1 on c and bar 2 nearest.
                const vec2 m = c + toCentre * ((static_cast<float>(i) - 1) * (thick * 2 + gap));
                auto bar = [&](vec2 from, vec2 to) {
                    const vec2 mid = (from + to) * 0.5f;
                    cv_.fill(
                        RoundBox{
                            mid, {glm::length(to - from) * 0.5f, thick}, 0, std::atan2(along.y, along.x)},
                        col, all, 0.7f);
                };
                // 1 is an unbroken bar; any other integer gives two halves with a small opening in
                // the middle.
                if (bars[i].get<int>() == 1)
                    bar(m - along * len, m + along * len);
                else {
                    bar(m - along * len, m - along * (gap * 0.6f));
                    bar(m + along * (gap * 0.6f), m + along * len);
                }
            }
        } else {
            throw engine::FatalError("flags: " + where + ": unknown element \"" + kind + "\"");
        }
    }

  private:
    Canvas& cv_;
    float h_, aspect_;
};

}  // namespace

// Lists the keys of "flags" without painting. An unreadable or misshapen file gives an empty list
// instead of an exception, so building the painter list does not fail here.
std::vector<std::string> flagLanguages(const std::filesystem::path& file) {
    std::string why;
    const json doc = engine::readJsonFile(file, why, engine::LinkPolicy::Follow);
    std::vector<std::string> out;
    if (doc.is_object() && doc.contains("flags") && doc["flags"].is_object())
        for (const auto& [name, elements] : doc["flags"].items()) out.push_back(name);
    return out;  // what is wrong with the file, painting it says
}

// Returns one finished canvas per flag, keyed by its name in the file. A file that cannot be
// parsed or has the wrong structure throws FatalError; nothing is skipped or replaced.
std::map<std::string, Canvas> paintFlags(const std::filesystem::path& file) {
    std::string why;
    const json doc = engine::readJsonFile(file, why, engine::LinkPolicy::Follow);
    if (doc.is_discarded()) throw engine::FatalError("flags: " + why);
    if (!doc.is_object() || !doc.contains("flags") || !doc["flags"].is_object())
        throw engine::FatalError("flags " + file.string() + " is not a JSON object with \"flags\"");
    const float aspect = num(doc, "aspect", 1.6f);
    constexpr int H = 80;
    // The default aspect of 1.6 gives 128 by 80 pixels.
    const int W = static_cast<int>(std::lround(H * aspect));
    std::map<std::string, Canvas> out;
    for (const auto& [name, elements] : doc["flags"].items()) {
        if (!elements.is_array()) throw engine::FatalError("flags: " + name + " is not a list of elements");
        Canvas flat(W, H);
        FlagPainter painter(flat, aspect);
        try {
            for (const json& e : elements) painter.element(e, name);
        } catch (const json::exception& e) {
            throw engine::FatalError("flags: " + name + ": " + e.what());
        }
        // Cloth on a pole: rounded corners, a soft wave of light across, a thin dark edge.
        Canvas cv(W, H);
        const vec2 c(static_cast<float>(W) * 0.5f, static_cast<float>(H) * 0.5f);
        // One pixel smaller than the canvas on each side, which leaves a margin for the smoothed
        // edge.
        const RoundBox shape{c, c - vec2(1), 7};
        cv.fill(
            shape,
            [&](vec2 p) {
                const vec4 s =
                    flat.at(std::min(static_cast<int>(p.x), W - 1), std::min(static_cast<int>(p.y), H - 1));
                // Brightness varies by up to 0.09 across and 0.03 from the middle to the top or
                // bottom, so it stays between 0.88 and 1.12; the min below stops light colours
                // going over 1.
                const float wave = 1.0f +
                                   0.09f * std::sin(p.x / static_cast<float>(W) * 2 * kPi * 1.3f + 0.6f) +
                                   0.06f * (p.y / static_cast<float>(H) - 0.5f);
                return vec4(glm::min(glm::vec3(s) * wave, glm::vec3(1)), 1);
            },
            cv.all());
        // Inset by 0.6 more than the cloth with a radius 0.6 smaller, so the dark line follows the
        // rounded corners evenly.
        cv.fill(Outline<RoundBox>{{c, c - vec2(1.6f), 6.4f}, 0.7f}, hex(0x000000, 0.35f), cv.all());
        out.emplace(name, std::move(cv));
    }
    return out;
}

}  // namespace art

namespace {

// Pressed and disabled looks of a button face: a shade darker, or faded and grey.
art::Canvas disabledLook(art::Canvas cv) {
    cv.transform([](art::vec4 c, art::vec2) {
        // Averages the channels, darkens the grey and fades the alpha: an opaque (1, 0.5, 0)
        // becomes grey 0.4 with alpha 0.55.
        const float g = (c.x + c.y + c.z) / 3;
        return art::vec4(glm::vec3(g * 0.8f), c.w * 0.55f);
    });
    return cv;
}

// The pictures in groups, each painted by one call: a picture, a button face with its pressed and
// disabled looks, or the flags.
using Group = std::vector<std::pair<std::string, art::Canvas>>;
struct Painter {
    std::vector<std::string> names;  // what the group holds; the flags' are read from their file
    std::function<Group()> paint;
};

// Built once, on the first call, and constant afterwards. Positions in this list serve as group
// numbers for registerGroup and the boot steps, so they must not change while the program runs.
const std::vector<Painter>& painters() {
    static const std::vector<Painter> all = [] {
        using namespace art;
        std::vector<Painter> out;
        auto put = [&](std::string name, Canvas (*paint)()) {
            // Name and function are captured by value because the closure outlives this call.
            out.push_back({{name}, [name, paint] { return Group{{name, paint()}}; }});
        };
        put("menu_background", paintMenuBackground);
        put("level_preview_japan", [] { return paintLevel(Place::JAPAN); });
        put("level_preview_suburb", [] { return paintLevel(Place::SUBURB); });
        put("level_preview_desert", [] { return paintLevel(Place::DESERT); });
        put("level_preview_forest", [] { return paintLevel(Place::FOREST); });
        {
            Painter flags;
            // Only the names are read now; the paint function reads the file again. With a broken
            // file this group has no names, and the error comes when it is painted.
            for (const std::string& lang : flagLanguages(assetDir() / "ui" / "flags.json"))
                flags.names.push_back("flag_" + lang);
            flags.paint = [] {
                Group g;
                for (auto& [lang, cv] : paintFlags(assetDir() / "ui" / "flags.json"))
                    g.emplace_back("flag_" + lang, std::move(cv));
                return g;
            };
            out.push_back(std::move(flags));
        }
        put("cash", paintCash);
        put("red_mark", paintRedMark);
        put("premium_star", paintPremiumStar);
        put("lock", paintLock);
        put("check", paintCheck);
        put("trophy", paintTrophy);
        put("score_up", paintScoreUp);
        put("wheel", paintWheel);
        put("dirty_lens", paintDirtyLens);
        put("white_thunder", paintWhiteThunder);
        put("slider_fill", paintSliderFill);
        put("focus_frame", paintFocusFrame);
        // Button faces with their pressed and disabled looks.
        auto button = [&](std::string name, Canvas (*normal)(), Canvas (*pressed)()) {
            out.push_back({{name, name + "_pressed", name + "_disabled"}, [name, normal, pressed] {
                               Canvas face = normal();
                               // The disabled look is copied from the normal face, so it must be
                               // made before the face is moved into the group. The pressed look is
                               // painted separately.
                               Canvas off = disabledLook(face);
                               return Group{{name, std::move(face)},
                                            {name + "_pressed", pressed()},
                                            {name + "_disabled", std::move(off)}};
                           }});
        };
        button(
            "pedal_brake", [] { return paintPedal(false, false); }, [] { return paintPedal(false, true); });
        button(
            "pedal_gas", [] { return paintPedal(true, false); }, [] { return paintPedal(true, true); });
        button(
            "arrow_left", [] { return paintArrow(false, false); }, [] { return paintArrow(false, true); });
        button(
            "arrow_right", [] { return paintArrow(true, false); }, [] { return paintArrow(true, true); });
        button(
            "pause", [] { return paintPause(false); }, [] { return paintPause(true); });
        button(
            "close", [] { return paintClose(false); }, [] { return paintClose(true); });
        button(
            "selektor", [] { return paintSelektor(false); }, [] { return paintSelektor(true); });
        button(
            "camera_view", [] { return paintCameraView(false); }, [] { return paintCameraView(true); });
        button(
            "leaderboard_key", [] { return paintLeaderboardKey(false); },
            [] { return paintLeaderboardKey(true); });
        button(
            "trophy_key", [] { return paintTrophyKey(false); }, [] { return paintTrophyKey(true); });
        return out;
    }();
    return all;
}

// Paints one group (once per process) and registers it (again after the registry was cleared).
void registerGroup(std::size_t index) {
    static std::vector<std::once_flag> once(painters().size());
    static std::vector<std::vector<std::pair<std::string, engine::TextureData>>> made(painters().size());
    std::call_once(once[index], [index] {
        for (auto& [name, cv] : painters()[index].paint()) made[index].emplace_back(name, cv.texture(false));
    });
    auto& textures = engine::Textures::instance();
    for (const auto& [name, texture] : made[index]) textures.add(name, texture);
}

}  // namespace

void registerUiArt() {
    for (std::size_t i = 0; i < painters().size(); ++i) registerGroup(i);
}

std::vector<std::function<void()>> uiArtSteps() {
    std::vector<std::function<void()>> steps;
    // Each step carries only its group number. Running them all has the effect of registerUiArt,
    // and a repeated step adds its textures again without painting.
    for (std::size_t i = 0; i < painters().size(); ++i) steps.emplace_back([i] { registerGroup(i); });
    return steps;
}

std::vector<std::string> uiArtNames() {
    std::vector<std::string> names;
    // Uses the declared names, so nothing is painted, though the first call may read the flags
    // file to build the list.
    for (const Painter& p : painters()) names.insert(names.end(), p.names.begin(), p.names.end());
    return names;
}

bool isHousePanelSprite(std::string_view name) {
    // Matched exactly, so the painted picture "white_thunder" is not taken for the plain fill, and
    // "white" has no pressed or disabled variant.
    if (name == "white") return true;
    for (std::string_view base : {"button", "round_button", "tile", "dialog"}) {
        if (name == base) return true;
        // substr shortens to what is there, so a name shorter than the base simply fails to match.
        // "tile_pressed" passes; "tile_x" does not.
        if (name.substr(0, base.size()) == base) {
            const std::string_view rest = name.substr(base.size());
            if (rest == "_pressed" || rest == "_disabled") return true;
        }
    }
    return false;
}

bool isCarPreviewSprite(std::string_view name) {
    constexpr std::string_view prefix = "car_preview_";
    // At least one character must follow the prefix, so "car_preview_" alone is refused. What
    // follows is not checked to be a number.
    return name.substr(0, prefix.size()) == prefix && name.size() > prefix.size();
}

}  // namespace content
