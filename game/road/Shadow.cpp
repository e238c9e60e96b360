/*
 * Builds a four-vertex quad for a car's shadow and reshapes it from the light direction and the
 * car's box collider. Start makes the shadow's own mesh and material, sets the drawing order and
 * shapes once. Update then compares the current pose with the last one and calls Shape only on a
 * change. UpdateShadow also ends in Shape but drops the remembered pose. Shape gets the near edge
 * from BoundEdge, which caches the outline's heading between calls.
 */
#include "game/road/Shadow.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeRegistry.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/serialize/Reflector.h"
#include "game/level/Constant.h"
#include "game/level/GameManager.h"

ENGINE_REGISTER_TYPE(Korvane::Shadow, "Korvane::Shadow")

namespace Korvane {
namespace {

constexpr float RadToDeg = 57.29578f;
constexpr float DegToRad = 0.017453292f;

} // namespace

void Shadow::Reflect(Engine::Reflector& r) {
    r.Field("SortingOrder", SortingOrder);
    r.Field("UseCustomSortingOrder", UseCustomSortingOrder);
    r.Field("DoRealtimeUpdate", DoRealtimeUpdate);
}

void Shadow::Start() {
    // Shape lays the vertices out around the local origin but measures the light from the parent's
    // position, so the two points must coincide.
    transform().SetLocalPosition({0.0f, 0.0f, 0.0f});

    _meshFilter = GetComponent<Engine::MeshFilter>();
    _meshRenderer = GetComponent<Engine::MeshRenderer>();
    const Engine::Transform* parent = transform().parent();
    _parentCollider = parent ? parent->gameObject().GetComponent<Engine::BoxCollider2D>() : nullptr;

    Engine::MeshRenderer* renderer = _meshRenderer.Get();
    Engine::MeshFilter* filter = _meshFilter.Get();
    if (!renderer || !filter) {
        // Without its mesh parts the shadow has nothing to draw into.
        Engine::Log::Error("Shadow on " + gameObject().Path() +
                           " needs a MeshFilter and a MeshRenderer on its object.Turning Shadow off");
        gameObject().SetActive(false);
        return;
    }

    const std::shared_ptr<Engine::Material> base = renderer->sharedMaterial();
    // A clone keeps the alpha set here, and later fades, off the material that other renderers may
    // share.
    material = base ? base->Clone() : std::make_shared<Engine::Material>();
    renderer->SetSharedMaterial(material);
    FixAplha();

    const std::shared_ptr<Engine::Mesh> own = filter->sharedMesh() ? filter->sharedMesh()->Clone()
                                                                    : std::make_shared<Engine::Mesh>();
    filter->SetMesh(own);
    own->vertices.resize(4, Engine::Vector3{0.0f, 0.0f, 0.0f});
    // The triangles 0-2-1 and 2-3-1 share the diagonal between vertices 1 and 2 and wind the same
    // way, so together they fill the quad between the near and the far edge.
    own->triangles = {0, 2, 1, 2, 3, 1};
    own->normals.assign(4, Engine::Vector3{0.0f, 0.0f, 1.0f});
    own->uv = {{0.0f, 0.0f}, {1.0f, 0.0f}, {0.0f, 1.0f}, {1.0f, 1.0f}};
    // Per-vertex colours of a template would no longer match the rebuilt quad.
    if (own->colors.size() != 4) own->colors.clear();

    if (UseCustomSortingOrder) {
        renderer->sortingOrder = SortingOrder;
    } else if (const Engine::Renderer* parentRenderer =
                   parent ? parent->gameObject().GetComponent<Engine::Renderer>() : nullptr) {
        renderer->sortingOrder = parentRenderer->sortingOrder - 1;
    } else {
        renderer->sortingOrder = Constant::LayerOrder::Shadow_Road;
    }

    if (_parentCollider) {
        UpdateShadow();
    } else {
        Engine::Log::Error("Shadow needs a BoxCollider as parent to work properly.Turning Shadow off");
        gameObject().SetActive(false);
    }
}

void Shadow::Update() {
    if (!DoRealtimeUpdate) return;
    // The shape is only ever drawn: a world nothing draws leaves it be.
    if (Engine::Runtime::Current().nothingDraws()) return;
    const Engine::BoxCollider2D* box = _parentCollider.Get();
    Engine::MeshFilter* filter = _meshFilter.Get();
    if (!box || !filter) return;
    const Pose pose = CurrentPose(*box);
    // The pose alone is not enough: before the first shaping a default Pose could match a real
    // one, and UpdateShadow may have shaped the mesh for another light at this same pose.
    if (_shapedForPose && pose == _shapedPose) return;
    // Shaped from the pose just read: the same anchor, outline axis and
    // size the full reshape would read again.
    Shape(pose.anchor, pose.outlineRight, pose.outlineSize, GameManager::LightSourcePosition(), filter);
    _shapedPose = pose;
    _shapedForPose = true;
}

Shadow::Pose Shadow::CurrentPose(const Engine::BoxCollider2D& box) const {
    Pose pose;
    const Engine::Transform& own = transform();
    const Engine::Transform* parent = own.parent();
    pose.anchor = parent ? parent->position() : own.position();
    pose.outlineRight = box.transform().right();
    pose.outlineSize = box.size();
    // Shape turns the light direction into this object's local frame, so a turn of the shadow
    // object changes the vertices even when the outline lies still.
    pose.rotation = own.rotationZ();
    return pose;
}

void Shadow::FixAplha() {
    if (!material) return;
    Engine::Color c = material->color();
    c.a = ShadowAlpha;
    material->SetColor(c);
}

void Shadow::UpdateShadow() { UpdateShadow(GameManager::LightSourcePosition()); }

void Shadow::UpdateShadow(const Engine::Vector3& lightPos) {
    // Shaped for some other light, or reshaped from outside the frame
    // update: the next frame shapes it again.
    _shapedForPose = false;
    const Engine::BoxCollider2D* box = _parentCollider.Get();
    if (!box) return;
    const Engine::Transform* parent = transform().parent();
    const Engine::Vector3 p = parent ? parent->position() : transform().position();
    Shape(p, box->transform().right(), box->size(), lightPos, _meshFilter.Get());
}

void Shadow::Shape(const Engine::Vector3& p, const Engine::Vector3& right, const Engine::Vector2& size,
                   const Engine::Vector3& lightPos, Engine::MeshFilter* filter) {
    Engine::Vector3 d{lightPos.x - p.x, lightPos.y - p.y, 0.0f};
    const float length = glm::length(d);
    // With the light straight above the car the length is 0; skipping the division avoids NaN, and
    // the zero direction puts the far edge on the near one.
    if (length > 0.0f) d /= length;

    const Engine::Vector3 e = BoundEdge(d, right, size);
    const Engine::Vector3 l = transform().InverseTransformDirection(d);

    // The far edge is the near edge moved ShadowLength away from the light. With l = (0, 1) and e
    // = (0.4, 0) the vertices are (-0.4, 0), (0.4, 0), (-0.4, -5) and (0.4, -5).
    const std::array<Engine::Vector3, 4> next{-e, e, -e - ShadowLength * l, e - ShadowLength * l};
    pos = next;
    if (filter) {
        Engine::Mesh& mesh = filter->ownMesh();
        mesh.vertices.assign(pos.begin(), pos.end());
        mesh.RecalculateBounds();
    }
}

Engine::Vector3 Shadow::GetBoundEdge(const Engine::Vector3& lightDir) const {
    const Engine::BoxCollider2D* box = _parentCollider.Get();
    if (!box) return {0.0f, 0.0f, 0.0f};
    return BoundEdge(lightDir, box->transform().right(), box->size());
}

Engine::Vector3 Shadow::BoundEdge(const Engine::Vector3& lightDir, const Engine::Vector3& right,
                                  const Engine::Vector2& size) const {
    const float w = size.x;
    const float h = size.y;
    const float lightAngle = std::atan2(lightDir.y, lightDir.x) * RadToDeg;
    // A car driving straight keeps its heading: its angle is worked out
    // again only when the outline has turned.
    if (std::memcmp(&right, &_headingRight, sizeof right) != 0 || !_headingKnown) {
        float carAngle = std::atan2(right.y, right.x) * RadToDeg;
        // An axis at -30 degrees becomes 150, the same line pointing the other way. The half turn
        // flips the sign of both sine and cosine below, which only swaps the two ends of the near
        // edge.
        if (carAngle < 0.0f) carAngle += 180.0f;
        _headingRight = right;
        _heading = carAngle;
        _headingKnown = true;
    }
    const float carAngle = _heading;
    // The outline's angle measured from the light. For a box of size (1, 2) at heading 0, a light
    // at 90 degrees gives a = -90 and the edge (-0.48, 0); a light at 0 degrees gives (0, 0.96).
    // Either way the edge lies across the light.
    const float a = (carAngle - lightAngle) * DegToRad;
    const auto clampTo = [](float v, float limit) {
        // std::clamp needs a lower bound no greater than the upper one; the absolute value keeps
        // that true for a negative size.
        const float bound = std::abs(limit);
        return std::clamp(v, -bound, bound);
    };
    return {clampTo(w * std::sin(a), EdgeLimit * w), clampTo(h * std::cos(a), EdgeLimit * h), 0.0f};
}

} // namespace Korvane
