#include "app/window/SceneCollector.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <string>
#include <string_view>
#include <typeinfo>

#include "engine/Render.h"

namespace window {
namespace {

constexpr engine::Color kSeaColor{0.15f, 0.46f, 0.66f, 1};
constexpr engine::Color kSkyColor{0.56f, 0.77f, 0.9f, 1};
constexpr engine::Color kSunColor{0.68f, 0.66f, 0.6f, 1};
constexpr engine::Color kAmbient{0.42f, 0.44f, 0.48f, 1};

// What a renderer without a material looks like.
engine::Color DefaultColor(engine::Shape shape) {
    switch (shape) {
        case engine::Shape::Figure:
            return {0.2f, 0.45f, 0.8f, 1};
        case engine::Shape::Boat:
            return {0.55f, 0.33f, 0.18f, 1};
        case engine::Shape::Tree:
            return {0.24f, 0.58f, 0.25f, 1};
        default:
            return {0.8f, 0.8f, 0.78f, 1};
    }
}

// Whether `text` holds the lower-case `word`, in any case; without a copy, as it runs every frame.
bool Contains(std::string_view text, std::string_view word) {
    auto lower = [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); };
    return std::search(text.begin(), text.end(), word.begin(), word.end(),
                       [&](char a, char b) { return lower(a) == b; }) != text.end();
}

// A small hash giving repeatable pseudo-random numbers in 0..1 for particle directions.
float Random01(uint32_t seed) {
    seed ^= seed >> 16;
    seed *= 0x7feb352dU;
    seed ^= seed >> 15;
    seed *= 0x846ca68bU;
    seed ^= seed >> 16;
    // 24 bits fit a float exactly, so the largest result, 16777215 / 16777216, stays below 1. A
    // seed of 0 passes through unchanged and gives 0.
    return static_cast<float>(seed & 0xffffff) / static_cast<float>(0x1000000);
}

void SetColor(Instance& i, engine::Color c) {
    i.color[0] = c.r;
    i.color[1] = c.g;
    i.color[2] = c.b;
    i.color[3] = c.a;
}

void ShowAll(Instance& i) {
    i.plane[0] = i.plane[1] = i.plane[2] = 0;
    i.plane[3] = 1;
}

}  // namespace

void SceneCollector::SortByDistance(std::array<std::vector<Instance>, kShapeCount>& lists, engine::Vec3 from,
                                    bool farFirst, SortMemo* memos) {
    for (size_t l = 0; l < lists.size(); ++l) {
        std::vector<Instance>& list = lists[l];
        if (list.size() < 2) continue;
        order_.clear();
        for (size_t i = 0; i < list.size(); ++i) {
            engine::Vec3 d = list[i].model.Translation() - from;
            float key = engine::Vec3::Dot(d, d);
            order_.push_back({farFirst ? -key : key, static_cast<uint32_t>(i)});
        }
        // Ties go by index, so the order is a function of the keys alone: the same keys as last frame (an
        // eye and a scene standing still) give last frame's order without sorting.
        SortMemo& memo = memos[l];
        const bool same =
            memo.keys.size() == order_.size() &&
            std::equal(order_.begin(), order_.end(), memo.keys.begin(),
                       [](const auto& o, float k) { return std::memcmp(&o.first, &k, sizeof k) == 0; });
        if (!same) {
            memo.keys.resize(order_.size());
            for (size_t i = 0; i < order_.size(); ++i) memo.keys[i] = order_[i].first;
            std::sort(order_.begin(), order_.end());
            memo.order.resize(order_.size());
            for (size_t i = 0; i < order_.size(); ++i) memo.order[i] = order_[i].second;
        }
        sorted_.clear();
        for (uint32_t i : memo.order) sorted_.push_back(list[i]);
        list.swap(sorted_);
    }
}

size_t SceneFrame::InstanceCount() const {
    size_t n = 0;
    for (auto* lists : {&opaque, &cut, &transparent, &transparentCut})
        for (auto& v : *lists) n += v.size();
    return n;
}

void SceneCollector::Collect(engine::Engine& engine, float aspect, SceneFrame& out) {
    engine.PrepareDraw();
    ++frame_;
    now_ = engine.time.time;
    for (auto* lists : {&out.opaque, &out.cut, &out.transparent, &out.transparentCut})
        for (auto& v : *lists) v.clear();
    out.audio.clear();
    cubes_.clear();
    cubeKeys_.clear();

    mainCamera_ = nullptr;
    nextSlot_ = 0;
    nextModel_ = 0;
    for (engine::Scene* scene : engine.AllScenes())
        for (size_t i = 0; i < scene->rootCount(); ++i) Visit(scene->root(i), kNoParent, true, out);
    // Slots past this frame's walk would be checked against parents of an older frame: drop them.
    placed_.resize(nextSlot_);
    models_.resize(nextModel_);
    HideTouchingFaces();

    engine::Vec3 camPos{0, 22, -22};
    engine::Quat camRot = engine::Quat::Euler({45, 0, 0});
    float fov = 60, nearClip = 0.3f, farClip = 1000;
    if (const engine::Camera* cam = mainCamera_) {
        camPos = cam->object().position();
        camRot = cam->object().rotation();
        fov = cam->fieldOfView;
        nearClip = cam->nearClip;
        farClip = cam->farClip;
    }
    out.cameraPosition = camPos;
    out.view = Mat4::View(camPos, camRot);
    out.projection = Mat4::Perspective(fov, aspect, nearClip, farClip);
    out.lightDirection = engine::Vec3{-0.35f, 0.85f, -0.4f}.Normalized();
    out.lightColor = kSunColor;
    out.ambient = kAmbient;

    // Looking only at water (every corner ray heads down from above the sea), the lit sea is just the
    // clear colour; filling the screen with a plane would cost a software rasteriser a full-screen pass.
    float tanHalf = std::tan(fov * 0.5f * engine::kDeg2Rad);
    bool onlyWater = camPos.y > 0;
    for (float sx : {-1.0f, 1.0f})
        for (float sy : {-1.0f, 1.0f})
            if ((camRot * engine::Vec3{sx * tanHalf * aspect, sy * tanHalf, 1}).y >= -1e-3f)
                onlyWater = false;
    float sun = std::max(out.lightDirection.y, 0.0f);
    engine::Color litSea{kSeaColor.r * (kAmbient.r + kSunColor.r * sun),
                         kSeaColor.g * (kAmbient.g + kSunColor.g * sun),
                         kSeaColor.b * (kAmbient.b + kSunColor.b * sun), 1};
    out.clearColor = onlyWater ? litSea : kSkyColor;
    if (!onlyWater) {
        Instance sea;
        sea.model = Mat4::FromTrs({camPos.x, -0.05f, camPos.z}, {}, {kSeaSize, 1, kSeaSize});
        SetColor(sea, kSeaColor);
        ShowAll(sea);
        out.opaque[static_cast<size_t>(engine::Shape::Plane)].push_back(sea);
    }

    // Near to far lets the depth test skip hidden surfaces; see-through ones blend far to near.
    SortByDistance(out.opaque, camPos, false, &sortMemos_[0]);
    SortByDistance(out.cut, camPos, false, &sortMemos_[kShapeCount]);
    SortByDistance(out.transparent, camPos, true, &sortMemos_[2 * kShapeCount]);
    SortByDistance(out.transparentCut, camPos, true, &sortMemos_[3 * kShapeCount]);
    for (auto it = bursts_.begin(); it != bursts_.end();)
        it = it->second.seenFrame == frame_ ? std::next(it) : bursts_.erase(it);
}

SceneCollector::Kind SceneCollector::KindOf(const engine::Component& c) {
    // This runs for every component of the island every frame: compare type identities by address and
    // remember the answer per type (the engine's components are final in practice: copies go by type).
    const std::type_info* type = &typeid(c);
    for (auto& [t, k] : kinds_)
        if (t == type) return k;
    // Exact types only: a class derived from one of these becomes Other and is ignored, and the
    // casts in Visit rely on that. Should one type have two type_info addresses, this comparison
    // by value still finds the right kind and merely adds a second entry.
    Kind k = *type == typeid(engine::MeshRenderer)     ? Kind::Renderer
             : *type == typeid(engine::ParticleSystem) ? Kind::Particles
             : *type == typeid(engine::Camera)         ? Kind::Camera
             : *type == typeid(engine::Animator)       ? Kind::Animator
             : *type == typeid(engine::AudioSource)    ? Kind::Audio
                                                       : Kind::Other;
    kinds_.push_back({type, k});
    return k;
}

const engine::Animator* SceneCollector::AnimatorOf(const engine::SceneObject& o) {
    for (size_t c = 0; c < o.componentCount(); ++c)
        if (o.component(c).enabled() && KindOf(o.component(c)) == Kind::Animator)
            return static_cast<const engine::Animator*>(&o.component(c));
    return nullptr;
}

void SceneCollector::Visit(const engine::SceneObject& object, uint32_t parentSlot, bool parentKept,
                           SceneFrame& out) {
    if (!object.activeSelf()) return;
    const uint32_t slot = nextSlot_++;
    const engine::Vec3 position = object.localPosition(), scale = object.localScale();
    const engine::Quat rotation = object.localRotation();
    // Compared bit for bit, so that a kept matrix is exactly the one the same product would give.
    auto same = [](const auto& a, const auto& b) { return std::memcmp(&a, &b, sizeof a) == 0; };
    bool kept = parentKept && slot < placed_.size();
    if (kept) {
        const Placed& p = placed_[slot];
        kept = p.parentSlot == parentSlot && same(p.position, position) && same(p.scale, scale) &&
               same(p.rotation, rotation);
    }
    if (!kept) {
        const Mat4 local = Mat4::FromTrs(position, rotation, scale);
        Placed p{position, scale, rotation, parentSlot,
                 parentSlot == kNoParent ? Mat4::Identity() * local : placed_[parentSlot].world * local};
        if (slot < placed_.size())
            placed_[slot] = p;
        else
            placed_.push_back(p);
    }
    // A copy: the walk below may grow the list.
    const Mat4 world = placed_[slot].world;
    for (size_t c = 0; c < object.componentCount(); ++c) {
        engine::Component& comp = object.component(c);
        if (!comp.enabled()) continue;
        Kind kind = KindOf(comp);
        if (kind == Kind::Camera) {
            // The first active camera tagged "MainCamera", in the order Camera::Main finds it.
            if (!mainCamera_ && object.tag == "MainCamera") mainCamera_ = static_cast<engine::Camera*>(&comp);
        } else if (kind == Kind::Renderer) {
            auto* r = static_cast<engine::MeshRenderer*>(&comp);
            if (!r->visible || r->shape == engine::Shape::None) continue;
            size_t shape = static_cast<size_t>(r->shape);
            if (shape >= kShapeCount) shape = static_cast<size_t>(engine::Shape::Cube);
            const engine::Material* m = r->material();
            Instance inst;
            // A walking worker bobs a little; purely a look, the animator's state decides nothing here.
            const engine::Animator* anim = AnimatorOf(object);
            const bool bobs = anim && (Contains(anim->state, "walk") || Contains(anim->state, "run"));
            const uint32_t at = nextModel_++;
            const bool keep = kept && !bobs && at < models_.size() && models_[at].slot == slot &&
                              std::memcmp(&models_[at].size, &r->size, sizeof r->size) == 0;
            if (keep) {
                inst.model = models_[at].model;
            } else {
                Mat4 placed = world;
                if (bobs) {
                    float bob = 0.04f * std::fabs(std::sin(static_cast<float>(now_) * 9.0f));
                    placed = Mat4::FromTrs({0, bob, 0}, {}, {1, 1, 1}) * world;
                }
                inst.model = placed * Mat4::Scale(r->size);
                // A bobbing model is never kept: the slot is marked as nobody's.
                const Model entry{bobs ? kNoParent : slot, r->size, inst.model};
                if (at < models_.size())
                    models_[at] = entry;
                else
                    models_.push_back(entry);
            }
            SetColor(inst, m ? m->color : DefaultColor(r->shape));
            ShowAll(inst);
            bool cut = m && m->dissolve;
            if (cut) {
                engine::Vec3 n = m->planeNormal.Normalized();
                inst.plane[0] = n.x;
                inst.plane[1] = n.y;
                inst.plane[2] = n.z;
                inst.plane[3] = -engine::Vec3::Dot(n, m->planePosition);
            }
            bool seeThrough = m && (m->transparent || m->color.a < 0.999f);
            auto& lists =
                seeThrough ? (cut ? out.transparentCut : out.transparent) : (cut ? out.cut : out.opaque);
            lists[shape].push_back(inst);
            if (shape == static_cast<size_t>(engine::Shape::Cube)) {
                cubes_.push_back({&lists[shape], static_cast<uint32_t>(lists[shape].size() - 1)});
                CubeKey& key = cubeKeys_.emplace_back();
                std::copy(std::begin(inst.model.m), std::end(inst.model.m), key.model);
                key.solid = !cut && !seeThrough;
            }
        } else if (kind == Kind::Particles) {
            AddParticles(static_cast<engine::ParticleSystem&>(comp), world, out);
        } else if (kind == Kind::Audio) {
            out.audio.push_back(static_cast<const engine::AudioSource*>(&comp));
        }
    }
    // Most of the island's objects are switched off: test each child here, in a tight loop whose memory
    // reads can overlap, rather than in a call of its own, and ask for the next children ahead of time.
    const size_t children = object.childCount();
    constexpr size_t kAhead = 8;
    auto prefetch = [](const engine::SceneObject& o) {
        const char* at = reinterpret_cast<const char*>(&o);
        for (size_t line = 0; line < sizeof o; line += 64) __builtin_prefetch(at + line);
    };
    for (size_t i = 0; i < std::min(children, kAhead); ++i) prefetch(object.child(i));
    for (size_t i = 0; i < children; ++i) {
        if (i + kAhead < children) prefetch(object.child(i + kAhead));
        const engine::SceneObject& child = object.child(i);
        if (child.activeSelf()) Visit(child, slot, kept, out);
    }
}

void SceneCollector::HideTouchingFaces() {
    if (cubeKeys_ != lastCubeKeys_) {
        FindHiddenFaces();
        ++hiddenRebuilds_;
        lastCubeKeys_.swap(cubeKeys_);
    }
    for (size_t i = 0; i < cubes_.size(); ++i) (*cubes_[i].list)[cubes_[i].index].hiddenFaces = hidden_[i];
}

void SceneCollector::FindHiddenFaces() {
    const std::vector<CubeKey>& keys = cubeKeys_;
    std::vector<Face>& faces = faces_;
    faces.clear();
    for (uint32_t c = 0; c < keys.size(); ++c) {
        const float* m = keys[c].model;
        const engine::Vec3 axes[3] = {{m[0], m[1], m[2]}, {m[4], m[5], m[6]}, {m[8], m[9], m[10]}};
        const engine::Vec3 t{m[12], m[13], m[14]};
        if (axes[0].Length() < 1e-6f || axes[1].Length() < 1e-6f || axes[2].Length() < 1e-6f) continue;
        for (uint32_t axis = 0; axis < 3; ++axis)
            for (int side = 0; side < 2; ++side) {
                const float sign = side ? 1.0f : -1.0f;
                faces.push_back({t + axes[axis] * (0.5f * sign), axes[axis].Normalized() * sign,
                                 axes[(axis + 1) % 3] * 0.5f, axes[(axis + 2) % 3] * 0.5f, c,
                                 axis * 2 + static_cast<uint32_t>(side)});
            }
    }

    // Solid faces by the metre cells their rectangle spans; a face too large to list is left out, which
    // only hides less.
    constexpr float kCell = 1.0f;
    constexpr long kMaxCells = 4096;
    auto cellOf = [](float v) { return static_cast<int64_t>(std::floor(v / kCell)); };
    auto keyOf = [](int64_t x, int64_t y, int64_t z) {
        return (static_cast<uint64_t>(x & 0x1fffff) << 42) | (static_cast<uint64_t>(y & 0x1fffff) << 21) |
               static_cast<uint64_t>(z & 0x1fffff);
    };
    // The cells' lists keep their room from the last time: the island's cubes mostly stay where they were.
    std::unordered_map<uint64_t, std::vector<uint32_t>>& grid = grid_;
    if (grid.size() > 4 * faces.size()) grid.clear();
    for (auto& [cell, list] : grid) list.clear();
    for (uint32_t f = 0; f < faces.size(); ++f) {
        const Face& g = faces[f];
        if (!keys[g.cube].solid) continue;
        engine::Vec3 ext{std::fabs(g.u.x) + std::fabs(g.w.x), std::fabs(g.u.y) + std::fabs(g.w.y),
                         std::fabs(g.u.z) + std::fabs(g.w.z)};
        engine::Vec3 lo = g.centre - ext - engine::Vec3{kTouchGap, kTouchGap, kTouchGap};
        engine::Vec3 hi = g.centre + ext + engine::Vec3{kTouchGap, kTouchGap, kTouchGap};
        const int64_t x0 = cellOf(lo.x), x1 = cellOf(hi.x), y0 = cellOf(lo.y), y1 = cellOf(hi.y),
                      z0 = cellOf(lo.z), z1 = cellOf(hi.z);
        if ((x1 - x0 + 1) * (y1 - y0 + 1) * (z1 - z0 + 1) > kMaxCells) continue;
        for (int64_t x = x0; x <= x1; ++x)
            for (int64_t y = y0; y <= y1; ++y)
                for (int64_t z = z0; z <= z1; ++z) grid[keyOf(x, y, z)].push_back(f);
    }

    // A face is hidden when it faces a solid cube's face across at most the touching gap and lies wholly
    // within it: no line of sight reaches it that does not pass through that cube first.
    constexpr float kEdgeSlack = 1e-3f;
    hidden_.assign(keys.size(), 0);
    for (const Face& f : faces) {
        auto it = grid.find(keyOf(cellOf(f.centre.x), cellOf(f.centre.y), cellOf(f.centre.z)));
        if (it == grid.end() || it->second.empty()) continue;
        for (uint32_t gi : it->second) {
            const Face& g = faces[gi];
            if (g.cube == f.cube || engine::Vec3::Dot(f.normal, g.normal) > -0.999f) continue;
            if (std::fabs(engine::Vec3::Dot(f.centre - g.centre, g.normal)) > kTouchGap) continue;
            const float gu = g.u.Length(), gw = g.w.Length();
            bool within = true;
            for (float a : {-1.0f, 1.0f})
                for (float b : {-1.0f, 1.0f}) {
                    engine::Vec3 q = f.centre + f.u * a + f.w * b - g.centre;
                    if (std::fabs(engine::Vec3::Dot(q, g.u)) > gu * (gu + kEdgeSlack) ||
                        std::fabs(engine::Vec3::Dot(q, g.w)) > gw * (gw + kEdgeSlack))
                        within = false;
                }
            if (within) {
                hidden_[f.cube] |= 1u << f.bit;
                break;
            }
        }
    }
}

void SceneCollector::AddParticles(const engine::ParticleSystem& ps, const Mat4& world, SceneFrame& out) {
    Burst& b = bursts_[&ps];
    // Stamped before the early returns below: an idle system keeps its entry, so resuming without
    // a new play keeps its start time.
    b.seenFrame = frame_;
    // A changed play count restarts the clock. The initial -1 makes a newly seen system start at
    // the current time.
    if (b.plays != ps.plays) {
        b.plays = ps.plays;
        b.start = now_;
    }
    if (!ps.playing || ps.burstCount <= 0) return;
    double age = now_ - b.start;
    // Game time may have gone back, and converting a negative value to unsigned below would be
    // undefined.
    if (age < 0) return;
    // While it keeps playing, a system bursts again every lifetime.
    uint32_t round = static_cast<uint32_t>(age / kParticleLifetime);
    // At age 2.0 with a lifetime of 0.9, round is 2, t is 0.2 and u is about 0.22.
    float t = static_cast<float>(age - round * static_cast<double>(kParticleLifetime));
    float u = t / kParticleLifetime;

    engine::Vec3 origin = world.TransformPoint({0, 0, 0});
    engine::Vec3 sx{world.m[0], world.m[1], world.m[2]};
    // Only the length of the world x axis counts as the scale; the floor of 0.2 keeps bursts on
    // tiny objects visible.
    float scale = std::max(0.2f, sx.Length());
    engine::Color c = ps.startColor;
    if (!ps.colorOverLifetime.keys.empty()) {
        engine::Color g = ps.colorOverLifetime.Evaluate(u);
        c = {c.r * g.r, c.g * g.g, c.b * g.b, c.a * g.a};
    }
    // Shrinks to 40 percent over the lifetime, at scale 1 from 0.12 to 0.048.
    float size = kParticleSize * scale * (1.0f - 0.6f * u);
    // The whole burst shares one colour, so it moves from the opaque to the see-through list
    // together once its alpha drops.
    auto& list = c.a < 0.999f ? out.transparent[static_cast<size_t>(engine::Shape::Cube)]
                              : out.opaque[static_cast<size_t>(engine::Shape::Cube)];
    for (int i = 0; i < ps.burstCount; ++i) {
        // Depends only on index and round, so a particle keeps its direction from frame to frame
        // without being stored, and the next round scatters differently. The wide step between
        // indices leaves room for the seed + 1 and seed + 2 draws.
        uint32_t seed = static_cast<uint32_t>(i) * 7919u + round * 104729u;
        float angle = Random01(seed) * 6.2831853f;
        float rise = 0.4f + 0.6f * Random01(seed + 1);
        float speed = (1.5f + 1.5f * Random01(seed + 2)) * scale;
        // Rise is at least 0.4, so each particle starts upward and the vector is never zero; the
        // nearer rise gets to 1, the steeper the path.
        engine::Vec3 dir =
            engine::Vec3{std::cos(angle) * (1 - rise), rise, std::sin(angle) * (1 - rise)}.Normalized();
        // Straight flight minus a fall growing with the square of time. At scale 1 the fall nears
        // 3.24 by the end of life, more than the 2.7 the fastest particle can climb, so they come
        // down below the origin.
        engine::Vec3 p = origin + dir * (speed * t) + engine::Vec3{0, -4.0f * scale * t * t, 0};
        Instance inst;
        // One turn per second about the flight direction, offset by 37 degrees per index so the
        // cubes do not spin in step.
        inst.model =
            Mat4::FromTrs(p, engine::Quat::AngleAxis(t * 360.0f + i * 37.0f, dir), {size, size, size});
        SetColor(inst, c);
        ShowAll(inst);
        list.push_back(inst);
    }
}

}  // namespace window
