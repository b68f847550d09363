#include "engine/Render.h"

#include <cmath>
#include <limits>

#include "engine/Engine.h"
#include "engine/Ui.h"

namespace engine {

void MaskPlane::Apply() {
    SceneObject& p = plane ? *plane : object();
    Vec3 pos = p.position();
    Vec3 n = p.up();
    for (Material* m : materials) {
        if (!m) continue;
        m->dissolve = true;
        m->planePosition = pos;
        m->planeNormal = n;
    }
}

void ParticleSystem::Play() {
    playing = true;
    ++plays;
    // Without a positive duration no end is scheduled, so neither Stop nor hideWhenDone is applied
    // from here.
    if (duration <= 0) return;
    // The system owns nothing in the scheduler but its own end, and a replay moves that end.
    engine().scheduler.CancelOwned(this);
    engine().scheduler.Invoke(this, duration, [this] {
        Stop();
        if (hideWhenDone) object().SetActive(false);
    });
}

namespace {
// The first camera in FindObjectsOfType's order (depth first, an object's components before its children)
// that is enabled on an active object tagged "MainCamera". Only a tagged object's components are looked at,
// and the walk stops at the answer: a worker looks for the camera each time it finishes a site.
Camera* FirstMainCamera(const SceneObject& o) {
    if (!o.activeSelf()) return nullptr;  // reached through active parents only
    if (o.tag == "MainCamera")
        for (size_t i = 0; i < o.componentCount(); ++i)
            if (auto* c = dynamic_cast<Camera*>(&o.component(i)); c && c->isActiveAndEnabled()) return c;
    for (size_t i = 0; i < o.childCount(); ++i)
        if (Camera* c = FirstMainCamera(o.child(i))) return c;
    return nullptr;
}
}  // namespace

Camera* Camera::Main(Engine& engine) {
    for (const Scene* s : engine.AllScenes())
        for (size_t i = 0; i < s->rootCount(); ++i)
            if (Camera* c = FirstMainCamera(s->root(i))) return c;
    return nullptr;
}

namespace physics {

Ray ScreenPointToRay(const Camera& camera, Vec2 point) {
    float aspect = kReferenceWidth / kReferenceHeight;
    // fieldOfView is the vertical angle in degrees: at 60 tanHalf is about 0.577, so a point on
    // the top edge (y = 0, ny = 1) gets a local y of 0.577 one unit ahead, and the centre gives
    // (0, 0, 1).
    float tanHalf = std::tan(camera.fieldOfView * 0.5f * kDeg2Rad);
    // Normalised device coordinates with y up.
    float nx = (point.x / kReferenceWidth) * 2.0f - 1.0f;
    float ny = 1.0f - (point.y / kReferenceHeight) * 2.0f;
    Vec3 local{nx * tanHalf * aspect, ny * tanHalf, 1.0f};
    const SceneObject& o = camera.object();
    return {o.position(), (o.rotation() * local).Normalized()};
}

std::optional<Vec2> WorldToScreenPoint(const Camera& camera, Vec3 world) {
    // Into the camera's frame, then onto the reference screen, which the window always draws at its aspect.
    const SceneObject& o = camera.object();
    const Vec3 local = o.rotation().Inverse() * (world - o.position());
    if (!(local.z > camera.nearClip)) return std::nullopt;
    const float aspect = kReferenceWidth / kReferenceHeight;
    const float tanHalf = std::tan(camera.fieldOfView * 0.5f * kDeg2Rad);
    const float nx = local.x / (local.z * tanHalf * aspect);
    const float ny = local.y / (local.z * tanHalf);
    return Vec2{(nx + 1.0f) * 0.5f * kReferenceWidth, (1.0f - ny) * 0.5f * kReferenceHeight};
}

bool Raycast(Engine& engine, const Ray& ray, float maxDistance, uint32_t layerMask, RaycastHit* hit) {
    float best = maxDistance;
    BoxCollider* bestCollider = nullptr;
    for (BoxCollider* b : engine.FindObjectsOfType<BoxCollider>()) {
        if (!b->isActiveAndEnabled()) continue;
        const SceneObject& o = b->object();
        if (o.layer < 0 || o.layer > 31 || !(layerMask & (1u << o.layer))) continue;
        // Slab test in the box's own space.
        Quat inv = o.rotation().Inverse();
        Vec3 s = o.lossyScale();
        Vec3 half = Vec3::Scale(b->size, s) * 0.5f;
        Vec3 c = o.TransformPoint(b->center);
        // Rotation keeps lengths, so distances found in box space hold along the world ray too.
        Vec3 org = inv * (ray.origin - c);
        Vec3 dir = inv * ray.direction;
        // Entry and exit distances along the ray; a ray that starts inside the box does not hit it.
        float tEnter = -std::numeric_limits<float>::infinity();
        float tExit = std::numeric_limits<float>::infinity();
        bool miss = false;
        const float po[3] = {org.x, org.y, org.z};
        const float pd[3] = {dir.x, dir.y, dir.z};
        const float ph[3] = {half.x, half.y, half.z};
        for (int a = 0; a < 3 && !miss; ++a) {
            float hh = std::fabs(ph[a]);
            if (std::fabs(pd[a]) < 1e-9f) {
                if (po[a] < -hh || po[a] > hh) miss = true;
                continue;
            }
            // With org.z = -5, dir.z = 1 and a half depth of 0.5, the z slab is entered at 4.5 and
            // left at 5.5.
            float t1 = (-hh - po[a]) / pd[a], t2 = (hh - po[a]) / pd[a];
            if (t1 > t2) std::swap(t1, t2);
            tEnter = std::max(tEnter, t1);
            tExit = std::min(tExit, t2);
            if (tEnter > tExit) miss = true;
        }
        // `best` starts as maxDistance and shrinks with each hit, so a farther box cannot replace
        // a nearer one; a box behind the ray has a negative tEnter.
        if (!miss && tEnter >= 0 && tEnter <= best) {
            best = tEnter;
            bestCollider = b;
        }
    }
    if (!bestCollider) return false;
    if (hit) *hit = {ray.origin + ray.direction * best, best, bestCollider};
    return true;
}

}  // namespace physics
}  // namespace engine
