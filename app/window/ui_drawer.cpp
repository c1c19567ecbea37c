/*
 * Draws a frame's 2D layer into an ImGui draw list: particles first, then popups, then the UI
 * elements, so later ones cover earlier ones. World positions go through the main camera, and
 * coordinates that count y up from the bottom are turned into ImGui's y-down points. For the UI,
 * EffectOf folds the transforms and view transitions of an object and its ancestors into one
 * affine map; an element is drawn at its plain rect and the new vertices are then moved through
 * that map. Text and sprite images come from caches kept between frames, and loading an image
 * needs a current GL context.
 */
#include "app/window/ui_drawer.h"

#include "app/window/imgui_layer.h"
#include "engine/core/app_context.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/log/log.h"
#include "engine/render/camera.h"
#include "engine/render/draw_list.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/joystick.h"
#include "engine/ui/label.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/sprite.h"
#include "engine/ui/ui_module.h"
#include "engine/ui/view.h"

#include <glm/gtc/quaternion.hpp>
#include <glm/matrix.hpp>
#include <imgui.h>
#include <stb_image.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <filesystem>

namespace app::window {

namespace {

constexpr float kPi = 3.14159265358979f;

// Multiplies the extra alpha into the colour's own before clamping, so out-of-range input
// saturates instead of wrapping a byte. Rounding is to nearest: 0.5 gives 127.5, which becomes
// 128.
ImU32 ToU32(eng::Color c, float alpha = 1.0f) {
    auto byte = [](float v) { return int(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
    return IM_COL32(byte(c.r), byte(c.g), byte(c.b), byte(c.a * alpha));
}

ImVec2 V(glm::vec2 p) { return ImVec2(p.x, p.y); }

// The GL name is widened to pointer size first, because a GLuint is narrower than a pointer on
// 64-bit targets.
ImTextureID TexId(GLuint id) { return reinterpret_cast<ImTextureID>(static_cast<std::uintptr_t>(id)); }

// A small integer hash for per-particle randomness that never changes between frames.
float Hash01(uint64_t a, uint64_t b) {
    uint64_t x = a * 0x9E3779B97F4A7C15ull ^ (b + 0x632BE59BD9B4E019ull);
    x ^= x >> 31;
    x *= 0xBF58476D1CE4E5B9ull;
    x ^= x >> 27;
    x *= 0x94D049BB133111EBull;
    x ^= x >> 33;
    // Keeps the top 24 bits, which a float holds exactly, so the result is at least 0 and strictly
    // below 1.
    return float(x >> 40) / float(1ull << 24);
}

// The scale and rotation of an object's transform as a map of ImGui points
// about the pivot of its rect (the screen's centre without one).
ViewEffect TransformEffectOf(const eng::SceneObject& object, int width, int height) {
    ViewEffect effect;
    const eng::Transform& t = object.GetTransform();
    const glm::vec3 scale = t.LocalScale();
    const glm::quat rotation = t.LocalRotation();
    // An exact comparison is enough to spot an untouched transform, and returning the default
    // effect lets DrawUi skip the vertex pass.
    if (scale == glm::vec3(1.0f) && rotation == eng::kIdentityRotation) return effect;
    // The object's x and y axes as they land on the screen (y up), then in ImGui's y-down points.
    const glm::vec3 ax = rotation * glm::vec3(scale.x, 0.0f, 0.0f);
    const glm::vec3 ay = rotation * glm::vec3(0.0f, scale.y, 0.0f);
    // The two axes become the matrix columns. Their z is dropped, so a turn about x or y shows as
    // foreshortening: 60 degrees about y halves the width.
    const glm::mat2 screen(glm::vec2(ax.x, ax.y), glm::vec2(ay.x, ay.y));
    const glm::mat2 flip(glm::vec2(1.0f, 0.0f), glm::vec2(0.0f, -1.0f));
    // The right-hand flip takes a y-down point to y-up, the left-hand one brings the result back.
    // With a 90 degree counterclockwise turn, (1, 0) goes to (0, 1) on the screen and to (0, -1)
    // in points, which is still up.
    effect.m = flip * screen * flip;
    glm::vec2 pivot(float(width) * 0.5f, float(height) * 0.5f);
    if (auto* rect = object.GetComponent<eng::ui::RectTransform>()) {
        const eng::PixelRect r = rect->ScreenRect();
        const glm::vec2 p = rect->layout.pivot;
        // The pivot is a fraction of the rect counted from its bottom left, so y is measured up
        // from the bottom and then subtracted from the height.
        pivot = {r.x + r.width * p.x, float(height) - (r.y + r.height * p.y)};
    }
    // Chosen so that the pivot maps to itself. With a scale of 2 and a pivot of (100, 50) the
    // offset is (-100, -50), and 2 * 100 - 100 is 100 again.
    effect.offset = pivot - effect.m * pivot;
    return effect;
}

// Walks from the object up to the root, wrapping each level around what has been gathered below
// it. At one level the object's own scale and rotation apply first and its views' transitions
// after them, so a slide is not turned by the rotation of the object that carries the view, though
// it is by that of its ancestors.
ViewEffect EffectOf(const eng::SceneObject& object, int width, int height) {
    ViewEffect effect;
    for (const eng::Transform* t = &object.GetTransform(); t; t = t->Parent()) {
        eng::SceneObject& o = t->Object();
        effect = TransformEffectOf(o, width, height).After(effect);
        for (eng::ui::View* view : o.GetComponents<eng::ui::View>()) {
            if (!view->IsActiveAndEnabled()) continue;
            // A hidden view anywhere up the chain hides the element, whatever lies further up, so
            // the walk can stop here.
            if (view->IsHidden()) {
                effect.hidden = true;
                return effect;
            }
            // A view that is fully shown adds nothing; what remains below is a view on its way in
            // or out.
            if (view->IsVisible()) continue;
            const bool hiding = view->IsHiding();
            // For both directions 1 means in place and 0 means fully out; the slide distance below
            // is scaled by 1 - p.
            const float p = std::clamp(view->Progress(), 0.0f, 1.0f);
            const eng::ui::ViewTransition kind = hiding ? view->hideTransition : view->showTransition;
            float k = 1.0f;
            glm::vec2 o2{0.0f};
            glm::vec2 direction{0.0f};
            // Stays 0 for the kinds that do not slide, which switches the offset off. Slides cover
            // a whole screen side, not the rect's size. SlideUp on an 800-point screen at p = 0.25
            // gives 600 points below its place while showing and 600 above it while hiding.
            float extent = 0.0f;
            switch (kind) {
                case eng::ui::ViewTransition::None: break;
                case eng::ui::ViewTransition::Fade: effect.alpha *= p; break;
                case eng::ui::ViewTransition::SlideUp: direction = {0.0f, -1.0f}, extent = float(height); break;
                case eng::ui::ViewTransition::SlideDown: direction = {0.0f, 1.0f}, extent = float(height); break;
                case eng::ui::ViewTransition::SlideLeft: direction = {-1.0f, 0.0f}, extent = float(width); break;
                case eng::ui::ViewTransition::SlideRight: direction = {1.0f, 0.0f}, extent = float(width); break;
                case eng::ui::ViewTransition::Scale: k = p; break;
            }
            // Showing moves into place along the direction; hiding moves on out along it.
            if (extent > 0.0f) o2 = direction * (1.0f - p) * extent * (hiding ? 1.0f : -1.0f);
            glm::vec2 centre(float(width) * 0.5f, float(height) * 0.5f);
            if (auto* rect = o.GetComponent<eng::ui::RectTransform>()) {
                const eng::PixelRect r = rect->ScreenRect();
                centre = {r.x + r.width * 0.5f, float(height) - (r.y + r.height * 0.5f)};
            }
            ViewEffect transition;
            transition.m = glm::mat2(k);
            // Scales about the rect's centre, or the screen's centre without a rect, then adds the
            // slide. At a scale of 0 the matrix collapses and DrawUi skips the element.
            transition.offset = centre - centre * k + o2;
            effect = transition.After(effect);
        }
    }
    return effect;
}

// Where a sprite sits in its image, in texture coordinates (rects count from
// the bottom left, images load top row first).
void SpriteUv(const eng::ui::Sprite& sprite, const TextureCache::Texture& tex, ImVec2& uv0, ImVec2& uv1) {
    glm::vec4 r = sprite.rect;
    // A rect without a positive width and height stands for the whole image.
    if (r.z <= 0.0f || r.w <= 0.0f) r = {0.0f, 0.0f, float(tex.width), float(tex.height)};
    // uv0 is the top left corner and uv1 the bottom right, so v is flipped. For a 64 by 64 image
    // the rect (0, 32, 32, 32) gives uv0 = (0, 0) and uv1 = (0.5, 0.5), the top left quarter.
    uv0 = ImVec2(r.x / float(tex.width), 1.0f - (r.y + r.w) / float(tex.height));
    uv1 = ImVec2((r.x + r.z) / float(tex.width), 1.0f - r.y / float(tex.height));
}

// A convex fan from a centre, texture coordinates interpolated over the rect.
void FillFan(ImDrawList& list, glm::vec2 centre, const std::vector<glm::vec2>& rim, glm::vec2 min, glm::vec2 max,
             ImVec2 uv0, ImVec2 uv1, ImU32 color, ImTextureID texture) {
    // The rim is an open line: n points make n - 1 triangles and the last point is not joined to
    // the first, so fewer than two points draw nothing.
    if (rim.size() < 2) return;
    list.PushTextureID(texture);
    const int triangles = int(rim.size()) - 1;
    // The reserved counts must match exactly what the loop writes, three vertices and three
    // indices for each triangle.
    list.PrimReserve(triangles * 3, triangles * 3);
    auto uvOf = [&](glm::vec2 p) {
        // A rect without width or height would divide by zero, so its texture coordinate stays at
        // the start.
        const float u = max.x > min.x ? (p.x - min.x) / (max.x - min.x) : 0.0f;
        const float v = max.y > min.y ? (p.y - min.y) / (max.y - min.y) : 0.0f;
        return ImVec2(uv0.x + (uv1.x - uv0.x) * u, uv0.y + (uv1.y - uv0.y) * v);
    };
    for (int i = 0; i < triangles; ++i) {
        // Must be read before the vertices are written, because each PrimWriteVtx advances the
        // list's current index.
        const ImDrawIdx base = ImDrawIdx(list._VtxCurrentIdx);
        list.PrimWriteVtx(V(centre), uvOf(centre), color);
        list.PrimWriteVtx(V(rim[std::size_t(i)]), uvOf(rim[std::size_t(i)]), color);
        list.PrimWriteVtx(V(rim[std::size_t(i) + 1]), uvOf(rim[std::size_t(i) + 1]), color);
        list.PrimWriteIdx(base);
        list.PrimWriteIdx(ImDrawIdx(base + 1));
        list.PrimWriteIdx(ImDrawIdx(base + 2));
    }
    list.PopTextureID();
}

// The part of a rect a radial fill shows: clockwise from the top, as rim
// points on the rect's border.
std::vector<glm::vec2> RadialRim(glm::vec2 min, glm::vec2 max, float amount) {
    std::vector<glm::vec2> rim;
    const glm::vec2 c = (min + max) * 0.5f;
    const glm::vec2 half = (max - min) * 0.5f;
    // About 64 segments for a full turn and at least two points, which also keeps steps - 1 from
    // being zero. An amount of 0.25 gives 17 points, 5.625 degrees apart.
    const int steps = std::max(2, int(std::ceil(64.0f * amount)) + 1);
    for (int i = 0; i < steps; ++i) {
        const float angle = amount * 2.0f * kPi * float(i) / float(steps - 1);
        const glm::vec2 d(std::sin(angle), -std::cos(angle));  // y down: the top first, then right
        // tx and ty are the distances along the ray to the vertical and horizontal sides; the
        // smaller one is where it meets the border. A ray nearly parallel to a side gets FLT_MAX
        // instead of a division by almost zero. In a 200 by 100 rect the ray to the right has tx =
        // 100 and ends in the middle of the right edge.
        const float tx = std::abs(d.x) > 1e-6f ? half.x / std::abs(d.x) : FLT_MAX;
        const float ty = std::abs(d.y) > 1e-6f ? half.y / std::abs(d.y) : FLT_MAX;
        rim.push_back(c + d * std::min(tx, ty));
    }
    return rim;
}

// Indices past the palette wrap around, so 7 gives the same colour as 2. The index must not be
// negative; DrawText checks that before it calls.
ImU32 SpriteGlyphColor(int index) {
    static const ImU32 kPalette[] = {IM_COL32(255, 200, 40, 255), IM_COL32(90, 200, 90, 255),
                                     IM_COL32(80, 160, 255, 255), IM_COL32(240, 90, 90, 255),
                                     IM_COL32(190, 120, 255, 255)};
    return kPalette[std::size_t(index) % (sizeof(kPalette) / sizeof(kPalette[0]))];
}

// Scales the alpha byte the colour already has and leaves the other channels alone: 90 at half
// strength becomes 45.
ImU32 WithAlpha(ImU32 color, float alpha) {
    const float a = float((color >> IM_COL32_A_SHIFT) & 0xFF) * std::clamp(alpha, 0.0f, 1.0f);
    return (color & ~IM_COL32_A_MASK) | (ImU32(std::lround(a)) << IM_COL32_A_SHIFT);
}

}  // namespace

// The square root of the area factor, so scales of 2 and 8 give 4. The absolute value lets a
// mirrored map report a positive scale.
float ViewEffect::Scale() const { return std::sqrt(std::abs(glm::determinant(m))); }

// Builds the map that applies inner first and this one second: m * (inner.m * p + inner.offset) +
// offset. The order matters, since this map's matrix also scales and turns the inner offset.
ViewEffect ViewEffect::After(const ViewEffect& inner) const {
    ViewEffect out;
    out.m = m * inner.m;
    out.offset = m * inner.offset + offset;
    out.alpha = alpha * inner.alpha;
    out.hidden = hidden || inner.hidden;
    return out;
}

const TextureCache::Texture* TextureCache::Get(const eng::ui::Sprite& sprite) {
    if (sprite.image.empty()) return nullptr;
    if (auto it = textures_.find(sprite.image); it != textures_.end()) return &it->second;
    // Remembering failures avoids searching the disk and logging the same warning on every frame.
    if (failed_.count(sprite.image)) return nullptr;
    namespace fs = std::filesystem;
    const std::string root = eng::AppContext::Get().AssetsRoot();
    std::string path;
    // A name without an extension may name a PNG.
    const bool bare = std::filesystem::path(sprite.image).extension().empty();
    std::vector<std::string> candidates{root + "/images/" + sprite.image, root + "/" + sprite.image};
    // The PNG guess goes second, so an exact file name wins. For "coin" the order is images/coin,
    // images/coin.png, then coin directly under the root.
    if (bare) candidates.insert(candidates.begin() + 1, root + "/images/" + sprite.image + ".png");
    for (const std::string& candidate : candidates) {
        // The error code overload makes a path that cannot be examined count as not found instead
        // of throwing.
        std::error_code ec;
        if (fs::is_regular_file(candidate, ec)) {
            path = candidate;
            break;
        }
    }
    int width = 0;
    int height = 0;
    int channels = 0;
    // The final 4 forces four channels whatever the file holds, which the GL_RGBA upload below
    // relies on.
    stbi_uc* pixels = path.empty() ? nullptr : stbi_load(path.c_str(), &width, &height, &channels, 4);
    if (!pixels) {
        failed_.insert(sprite.image);
        eng::log::Warning("Sprite '{}': image '{}' {} (looked in {}/images); drawn as plain colour", sprite.Name(),
                          sprite.image, path.empty() ? "not found" : "could not be read", root);
        return nullptr;
    }
    Texture tex;
    tex.width = width;
    tex.height = height;
    glGenTextures(1, &tex.id);
    glBindTexture(GL_TEXTURE_2D, tex.id);
    // No mipmaps are uploaded, and GL's default minifying filter needs them; without this line the
    // texture would be incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // Clamping keeps linear filtering from blending in the opposite edge at the image's border.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    // glTexImage2D has already copied the pixels, so the buffer can go.
    stbi_image_free(pixels);
    return &textures_.emplace(sprite.image, tex).first->second;
}

// Needs the GL context that owns the textures to be current. Names in failed_ are kept, so they
// are not tried again.
void TextureCache::Release() {
    for (auto& [name, tex] : textures_) glDeleteTextures(1, &tex.id);
    textures_.clear();
}

// The reference points into parsed_ and may die at a later call that empties the cache, so use it
// before parsing another text. Emptying comes before the insert, which keeps the new entry alive.
const std::vector<TextRun>& UiDrawer::Parse(const std::string& text) {
    if (auto it = parsed_.find(text); it != parsed_.end()) return it->second;
    if (parsed_.size() > 512) parsed_.clear();  // changing texts (timers, counters) must not pile up
    return parsed_.emplace(text, ParseRichText(text)).first->second;
}

void UiDrawer::Draw(eng::World& world, const eng::render::DrawList& scene, ImDrawList& list, int width,
                    int height) {
    // Stored before anything is drawn, because the helpers below read the screen size from these
    // members.
    width_ = width;
    height_ = height;
    DrawParticles(world, scene, list);
    DrawPopups(world, scene, list);
    DrawUi(world, list);
}

void UiDrawer::DrawParticles(eng::World& world, const eng::render::DrawList& scene, ImDrawList& list) {
    eng::render::Camera* camera = eng::render::Camera::Main(world);
    if (!camera) return;
    // Points covered by one world unit at depth 1. Dividing by 360 halves the angle and turns
    // degrees into radians in one step: 60 degrees on a 1080-point screen gives about 935.
    const float focal = float(height_) / (2.0f * std::tan(camera->fieldOfView * kPi / 360.0f));
    for (const eng::render::ParticleItem& effect : scene.particles) {
        // A fallback lifetime keeps the fmod and the division by life below from using zero.
        const float life = effect.duration > 0.0f ? effect.duration : 1.0f;
        const int count = std::clamp(effect.count, 0, 500);
        for (int i = 0; i < count; ++i) {
            // The seed depends only on the object and the particle's index, so direction and speed
            // stay the same from frame to frame without any stored state. The factor is far above
            // the 500 cap, which keeps neighbouring ids from sharing seeds.
            const uint64_t seed = effect.objectId * 1000003ull + uint64_t(i);
            // Looping effects spread their particles over the lifetime; a burst starts them together.
            const float a =
                effect.loop ? std::fmod(effect.age + life * float(i) / float(std::max(count, 1)), life) : effect.age;
            // Drops a burst that has ended or not begun. Looping ages wrap instead: with a life of
            // 2, four particles and an age of 1.7, the second particle is at 2.2, which wraps to
            // 0.2.
            if (a < 0.0f || a > life) continue;
            const float theta = Hash01(seed, 1) * 2.0f * kPi;
            // At least 0.35 upward, so particles spray above the horizon. The sideways part
            // completes a unit vector: up = 0.6 leaves side = 0.8.
            const float up = 0.35f + 0.65f * Hash01(seed, 2);
            const float side = std::sqrt(std::max(0.0f, 1.0f - up * up));
            const glm::vec3 dir(std::cos(theta) * side, up, std::sin(theta) * side);
            const float speed = effect.speed * (0.6f + 0.4f * Hash01(seed, 3));
            // The position is computed directly from the age: a straight flight plus a fall of 2 *
            // a * a, which is 0.5 units after half a second.
            const glm::vec3 p = effect.position + dir * speed * a + glm::vec3(0.0f, -2.0f * a * a, 0.0f);
            const glm::vec3 s = camera->WorldToScreenPoint(p);
            // Skips points at or before the near plane; s.z is also the divisor for the size
            // below.
            if (s.z <= camera->nearClip) continue;
            // Fading by shrinking, not by alpha: a half-faded spark over the black opening would
            // turn into a dark dot. A dark rim and a light core keep it readable over bright
            // ground too.
            const float u = a / life;
            // The projected radius has a floor of 2.5 points so that distant sparks stay visible,
            // then shrinks to 45 percent by the end of life.
            const float radius = std::max(2.5f, effect.size * 0.5f * focal / s.z) * (1.0f - 0.55f * u);
            // Opaque for the first three quarters of life, then a linear fade: u = 0.875 gives
            // 0.5.
            const float alpha = u < 0.75f ? 1.0f : std::max(0.0f, 1.0f - (u - 0.75f) / 0.25f);
            const ImVec2 at(s.x, float(height_) - s.y);
            eng::Color core = effect.color;
            // Moves each channel 60 percent of the way to white, so 0.5 becomes 0.8.
            core.r += (1.0f - core.r) * 0.6f;
            core.g += (1.0f - core.g) * 0.6f;
            core.b += (1.0f - core.b) * 0.6f;
            list.AddCircleFilled(at, radius * 1.3f, IM_COL32(0, 0, 0, int(80 * alpha * effect.color.a)), 12);
            list.AddCircleFilled(at, radius, ToU32(effect.color, alpha), 12);
            list.AddCircleFilled(at, radius * 0.45f, ToU32(core, alpha), 8);
        }
    }
}

void UiDrawer::DrawPopups(eng::World& world, const eng::render::DrawList& scene, ImDrawList& list) {
    eng::render::Camera* camera = eng::render::Camera::Main(world);
    if (!camera) return;
    for (const eng::render::PopupItem& popup : scene.popups) {
        const glm::vec3 s = camera->WorldToScreenPoint(popup.position);
        if (s.z <= camera->nearClip || popup.color.a <= 0.0f) continue;
        const float size = float(height_) * 0.035f * popup.scale;
        const glm::vec2 centre(s.x, float(height_) - s.y);
        // The popup's fade travels in the separate alpha argument, which also dims the outline and
        // shadow. Leaving it in the colour would apply it twice to the letters.
        eng::Color opaque = popup.color;
        opaque.a = 1.0f;
        // Full strength for most of its life, so that it does not darken over the opening
        // before it goes; outlined, so that it reads over light and dark ground alike.
        const float alpha = std::min(1.0f, popup.color.a / 0.35f);
        // The box is two screens wide, so ordinary text does not wrap, and two font sizes high,
        // which holds one line at full size. Without a label, inline sprites fall back to coloured
        // discs.
        DrawText(list, Parse(popup.text), centre - glm::vec2(float(width_), size),
                 centre + glm::vec2(float(width_), size), size, ToU32(opaque), alpha, nullptr, true);
    }
}

void UiDrawer::DrawUi(eng::World& world, ImDrawList& list) {
    auto* module = world.FindModule<eng::ui::UiModule>();
    if (!module) return;
    for (eng::ui::UiElement* element : module->ElementsInDrawOrder()) {
        const ViewEffect effect = EffectOf(element->Object(), width_, height_);
        // Besides invisible elements this skips maps that flatten everything to a line or point.
        // Written as a negated comparison, it also catches a NaN determinant.
        if (effect.hidden || effect.alpha <= 0.0f || !(std::abs(glm::determinant(effect.m)) > 1e-6f)) continue;
        // Drawn where its rect lies, then its vertices are carried through the map.
        const int first = list.VtxBuffer.Size;
        // Alpha goes into the colours while drawing; only the matrix and offset are left for the
        // vertex pass.
        DrawElement(*element, effect, list);
        if (effect.IsIdentity()) continue;
        for (int i = first; i < list.VtxBuffer.Size; ++i) {
            ImDrawVert& v = list.VtxBuffer[i];
            const glm::vec2 p = effect.Apply({v.pos.x, v.pos.y});
            v.pos = ImVec2(p.x, p.y);
        }
    }
}

void UiDrawer::DrawElement(eng::ui::UiElement& element, const ViewEffect& effect, ImDrawList& list) {
    eng::SceneObject& object = element.Object();
    const eng::PixelRect r = element.ScreenRect();
    // ImGui points: origin top left, y down.
    const glm::vec2 min{r.x, float(height_) - (r.y + r.height)};
    // The rect's lower edge, the larger y here. On an 800-point screen a rect with y = 100 and
    // height 50 spans 650 to 700.
    const glm::vec2 max{r.x + r.width, float(height_) - r.y};
    auto toImGui = [&](glm::vec2 screen) { return glm::vec2(screen.x, float(height_) - screen.y); };
    float alpha = effect.alpha;
    float shade = 1.0f;
    // Looks upward, so the label and image inside a disabled button dim along with it.
    if (auto* button = object.GetComponentInParent<eng::ui::Button>()) {
        if (!button->interactable || !button->IsActiveAndEnabled()) {
            shade = 0.55f;
            alpha *= 0.8f;
        }
    }
    auto tint = [&](eng::Color c) { return eng::Color{c.r * shade, c.g * shade, c.b * shade, c.a}; };

    if (auto* image = dynamic_cast<eng::ui::Image*>(&element)) {
        const ImU32 color = ToU32(tint(image->color), alpha);
        const TextureCache::Texture* tex = image->sprite ? textures_.Get(*image->sprite) : nullptr;
        ImVec2 uv0(0, 0), uv1(1, 1);
        ImTextureID texture = ImGui::GetIO().Fonts->TexID;
        if (tex) {
            SpriteUv(*image->sprite, *tex, uv0, uv1);
            texture = TexId(tex->id);
        } else {
            // Without a texture both corners sit on the font atlas's white pixel, so every vertex
            // samples plain white and the tint alone shows.
            uv0 = uv1 = ImGui::GetIO().Fonts->TexUvWhitePixel;
        }
        const float amount = image->fillMethod == eng::ui::FillMethod::None ? 1.0f : image->FillAmount();
        if (amount <= 0.0f) return;
        // A full radial fill falls through to the ordinary rectangle below, which needs no fan.
        if (image->fillMethod == eng::ui::FillMethod::Radial && amount < 1.0f) {
            FillFan(list, (min + max) * 0.5f, RadialRim(min, max, amount), min, max, uv0, uv1, color, texture);
            return;
        }
        glm::vec2 fillMax = max;
        ImVec2 fillUv1 = uv1;
        // Crops the texture along with the rect, so the picture is revealed rather than squeezed:
        // a quarter of a 200-point bar is 50 points wide and ends a quarter of the way through the
        // texture range.
        if (image->fillMethod == eng::ui::FillMethod::Horizontal) {
            fillMax.x = min.x + (max.x - min.x) * amount;
            fillUv1.x = uv0.x + (uv1.x - uv0.x) * amount;
        }
        if (tex) {
            list.AddImage(texture, V(min), V(fillMax), uv0, fillUv1, color);
        } else {
            // Plain panels get soft corners; a part-filled one keeps its left ones (no clip
            // rect, which the map would not carry).
            float rounding = std::min(14.0f, 0.2f * std::min(max.x - min.x, max.y - min.y));
            ImDrawFlags corners = ImDrawFlags_RoundCornersAll;
            if (fillMax.x < max.x) {
                // Keeps two roundings within the visible width. On a 200 by 40 panel the rounding
                // is 8: filled to 50 only the left corners are round, while filled to 194, past
                // 192, all four are.
                rounding = std::min(rounding, 0.5f * (fillMax.x - min.x));
                if (fillMax.x < max.x - rounding) corners = ImDrawFlags_RoundCornersLeft;
            }
            list.AddRectFilled(V(min), V(fillMax), color, rounding, corners);
        }
    } else if (auto* label = dynamic_cast<eng::ui::Label*>(&element)) {
        // The colour keeps its own alpha and the element's alpha goes separately, so that the
        // shadow fades too.
        DrawText(list, Parse(label->text), min, max, label->fontSize, ToU32(tint(label->color)), alpha, label);
    } else if (auto* stick = dynamic_cast<eng::ui::Joystick*>(&element)) {
        if (!stick->ShowsBase()) return;
        const glm::vec2 centre = toImGui(stick->BaseCentre());
        const float radius = stick->EffectiveRadius();
        const float line = std::max(2.0f, radius * 0.035f);
        // Dark glass with a light rim reads over a bright ground and over the black opening alike.
        list.AddCircleFilled(V(centre), radius, IM_COL32(20, 24, 32, int(90 * alpha)), 48);
        list.AddCircle(V(centre), radius, IM_COL32(255, 255, 255, int(170 * alpha)), 48, line);
        // Vertical is negated because points count downward. With a radius of 100, an input of
        // (0.6, 0.8) puts the knob 60 to the right and 80 up.
        const glm::vec2 knob = centre + glm::vec2(stick->Horizontal(), -stick->Vertical()) * radius;
        const float knobRadius = radius * 0.42f;
        list.AddCircleFilled(V(knob + glm::vec2(0.0f, knobRadius * 0.08f)), knobRadius * 1.04f,
                             IM_COL32(0, 0, 0, int(70 * alpha)), 32);
        list.AddCircleFilled(V(knob), knobRadius, IM_COL32(255, 255, 255, int(235 * alpha)), 32);
    } else if (dynamic_cast<eng::ui::Button*>(&element)) {
        // A button without an image of its own gets a plain look.
        if (!object.GetComponent<eng::ui::Image>()) {
            const float rounding = std::min(18.0f, 0.3f * (max.y - min.y));
            list.AddRectFilled(V(min), V(max), ToU32(tint({1.0f, 0.6f, 0.15f, 1.0f}), alpha), rounding);
            // A darker strip over the lowest 12 percent, 6 points on a button 50 high, drawn
            // second so that it covers the base.
            list.AddRectFilled(V(glm::vec2(min.x, max.y - (max.y - min.y) * 0.12f)), V(max),
                               ToU32(tint({0.8f, 0.4f, 0.05f, 1.0f}), alpha), rounding, ImDrawFlags_RoundCornersBottom);
        }
    }
}

// Lays the runs out word by word, shrinks the font until they fit the box, then draws the lines
// centred both ways. min and max are in ImGui points.
void UiDrawer::DrawText(ImDrawList& list, const std::vector<TextRun>& runs, glm::vec2 min, glm::vec2 max,
                        float fontSize, unsigned baseColor, float alpha, const eng::ui::Label* label, bool outline) {
    if (runs.empty() || alpha <= 0.0f) return;
    // Holds a pointer into runs, so the run list must stay alive and unchanged for the whole call.
    struct Piece {
        const TextRun* run;
        std::string text;  // a word with its trailing spaces; empty for a sprite
        float size;
        float width;
        bool breakAfter;
    };
    const float boxWidth = std::max(1.0f, max.x - min.x);
    const float boxHeight = std::max(1.0f, max.y - min.y);

    float fit = 1.0f;
    std::vector<std::vector<Piece>> lines;
    std::vector<float> lineWidths, lineHeights;
    // Each attempt lays everything out afresh at the current fit, since a smaller font also
    // changes where lines break. The fourth layout is accepted even if it is still too large.
    for (int attempt = 0; attempt < 4; ++attempt) {
        lines.assign(1, {});
        lineWidths.assign(1, 0.0f);
        lineHeights.assign(1, 0.0f);
        auto place = [&](Piece piece) {
            // The first piece on a line is placed even when it is wider than the box; wrapping it
            // would only leave an empty line behind.
            if (!lines.back().empty() && lineWidths.back() + piece.width > boxWidth) {
                lines.emplace_back();
                lineWidths.push_back(0.0f);
                lineHeights.push_back(0.0f);
            }
            lineWidths.back() += piece.width;
            lineHeights.back() = std::max(lineHeights.back(), piece.size * 1.15f);
            lines.back().push_back(std::move(piece));
        };
        for (const TextRun& run : runs) {
            const float size = (run.absoluteSize > 0.0f ? run.absoluteSize : fontSize * run.sizeScale) * fit;
            if (run.lineBreak) {
                // A line with nothing on it takes its height from the break's own size, so blank
                // lines still take up space.
                if (lineHeights.back() == 0.0f) lineHeights.back() = size * 1.15f;
                lines.emplace_back();
                lineWidths.push_back(0.0f);
                lineHeights.push_back(0.0f);
                continue;
            }
            if (run.sprite >= 0) {
                place(Piece{&run, {}, size, size * 1.1f, false});
                continue;
            }
            ImFont* font = run.bold ? imgui_.Bold() : imgui_.Regular();
            std::size_t start = 0;
            while (start < run.text.size()) {
                std::size_t end = run.text.find(' ', start);
                // Takes the word plus the spaces after it, so "a  b" gives "a  " and "b". Each
                // pass moves forward by at least one character, even on leading spaces, which
                // become a piece of their own.
                end = end == std::string::npos ? run.text.size() : run.text.find_first_not_of(' ', end);
                if (end == std::string::npos) end = run.text.size();
                std::string word = run.text.substr(start, end - start);
                // FLT_MAX and a wrap width of 0 turn off ImGui's own limit and wrapping, so this
                // is the plain width of the word.
                const float w = font->CalcTextSizeA(size, FLT_MAX, 0.0f, word.c_str()).x;
                place(Piece{&run, std::move(word), size, w, false});
                start = end;
            }
        }
        float total = 0.0f;
        float widest = 0.0f;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            total += lineHeights[i];
            widest = std::max(widest, lineWidths[i]);
        }
        // Accepts a slight overflow, 5 percent in height and 2 in width, rather than shrinking
        // again for a hair's breadth.
        if ((total <= boxHeight * 1.05f && widest <= boxWidth * 1.02f) || attempt == 3) break;
        // Shrinks by the worse of the two ratios, with 2 percent to spare, and by no more than
        // about half per round, because smaller text may need fewer lines. A layout 120 high in a
        // box of 60 gets 0.5 * 0.98 = 0.49.
        fit *= std::max(0.5f, std::min(boxHeight / total, widest > boxWidth ? boxWidth / widest : 1.0f)) * 0.98f;
    }

    float totalHeight = 0.0f;
    for (float h : lineHeights) totalHeight += h;
    float y = (min.y + max.y) * 0.5f - totalHeight * 0.5f;
    for (std::size_t li = 0; li < lines.size(); ++li) {
        float x = (min.x + max.x) * 0.5f - lineWidths[li] * 0.5f;
        const float lineHeight = lineHeights[li];
        for (const Piece& piece : lines[li]) {
            // Puts 80 percent of the spare height above a smaller piece, so mixed sizes sit near a
            // common baseline. A piece of size 20 on a line set by size 40 has 46 - 23 = 23 to
            // spare and moves down 18.4.
            const float top = y + (lineHeight - piece.size * 1.15f) * 0.8f;
            if (piece.run->sprite >= 0) {
                const glm::vec2 c(x + piece.width * 0.5f, top + piece.size * 0.6f);
                const float radius = piece.size * 0.42f;
                // The sprite is looked up through the label; if the label, sprite or texture is
                // absent, a disc coloured by the index takes its place.
                eng::ui::Sprite* sprite = label ? label->SpriteAt(piece.run->sprite) : nullptr;
                const TextureCache::Texture* tex = sprite ? textures_.Get(*sprite) : nullptr;
                if (tex) {
                    ImVec2 uv0, uv1;
                    SpriteUv(*sprite, *tex, uv0, uv1);
                    list.AddImage(TexId(tex->id), V(c - radius * 1.15f), V(c + radius * 1.15f), uv0, uv1,
                                  IM_COL32(255, 255, 255, int(255 * alpha)));
                } else {
                    const ImU32 glyph = SpriteGlyphColor(piece.run->sprite);
                    list.AddCircleFilled(V(c + glm::vec2(0.0f, piece.size * 0.05f)), radius,
                                         WithAlpha(IM_COL32(0, 0, 0, 90), alpha), 24);
                    list.AddCircleFilled(V(c), radius, WithAlpha(glyph, alpha), 24);
                    list.AddCircle(V(c), radius * 0.72f, WithAlpha(IM_COL32(255, 255, 255, 120), alpha), 24,
                                   std::max(1.0f, radius * 0.12f));
                }
            } else {
                ImFont* font = piece.run->bold ? imgui_.Bold() : imgui_.Regular();
                const ImU32 color = piece.run->color ? ToU32(*piece.run->color) : ImU32(baseColor);
                const float shadow = std::max(1.0f, piece.size * 0.06f);
                // Four dark copies shifted left, right, up and down form the outline. They come
                // before the shadow and the letters, which must end up on top.
                if (outline) {
                    const float w = std::max(1.5f, piece.size * 0.06f);
                    for (const ImVec2 d : {ImVec2(-w, 0), ImVec2(w, 0), ImVec2(0, -w), ImVec2(0, w)})
                        list.AddText(font, piece.size, ImVec2(x + d.x, top + d.y + shadow * 0.5f),
                                     WithAlpha(IM_COL32(10, 12, 20, 170), alpha), piece.text.c_str());
                }
                list.AddText(font, piece.size, ImVec2(x, top + shadow), WithAlpha(IM_COL32(0, 0, 0, 110), alpha),
                             piece.text.c_str());
                list.AddText(font, piece.size, ImVec2(x, top), WithAlpha(color, alpha), piece.text.c_str());
            }
            // Advances by the width measured during layout, trailing spaces included, so the drawn
            // line matches the width it was centred with.
            x += piece.width;
        }
        y += lineHeight;
    }
}

}  // namespace app::window
