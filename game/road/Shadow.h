#pragma once
// A car's drop shadow: a four-vertex mesh on a child of the car at its
// origin, reshaped every frame so that it starts at the two points of the
// car's outline facing across the light and reaches ShadowLength away from
// the game's one light source (only when the car has moved or turned since
// the last frame). Each shadow owns its mesh and material copy,
// made once at start; the car fades the material when it is cleared away.

#include <array>
#include <memory>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace Engine {
class BoxCollider2D;
class Material;
class MeshFilter;
class MeshRenderer;
} // namespace Engine

namespace Korvane {

class Shadow : public Engine::Behaviour {
public:
    static constexpr float ShadowLength = 5.0f;
    static constexpr float ShadowAlpha = 0.3f;
    // Half-extents of the near edge never reach the outline's corners.
    static constexpr float EdgeLimit = 0.48f;

    // Drawing order used with UseCustomSortingOrder.
    int SortingOrder = 2;
    bool UseCustomSortingOrder = false;
    // Reshape every frame; off freezes the shape computed at start.
    bool DoRealtimeUpdate = true;

    // This shadow's own material copy (null before start).
    std::shared_ptr<Engine::Material> material;
    // The current vertices, in the shadow object's local frame: 0 and 1 the
    // near edge, 2 and 3 the far edge.
    std::array<Engine::Vector3, 4> pos{};

    Engine::MeshFilter* meshFilter() const { return _meshFilter.Get(); }
    Engine::MeshRenderer* meshRenderer() const { return _meshRenderer.Get(); }
    Engine::BoxCollider2D* parentCollider() const { return _parentCollider.Get(); }

    // The material colour's alpha back to ShadowAlpha; nothing before start.
    void FixAplha();
    // Reshapes for the game's light source, or for `lightPos`.
    void UpdateShadow();
    void UpdateShadow(const Engine::Vector3& lightPos);
    // The near edge's half-vector for a unit direction towards the light.
    Engine::Vector3 GetBoundEdge(const Engine::Vector3& lightDir) const;

    void Start() override;
    void Update() override;
    void Reflect(Engine::Reflector& r) override;

private:
    // What the shape is made from besides the fixed light source: where the
    // car stands, how its outline lies and how the shadow object is turned.
    struct Pose {
        Engine::Vector3 anchor{0.0f, 0.0f, 0.0f};
        Engine::Vector3 outlineRight{0.0f, 0.0f, 0.0f};
        Engine::Vector2 outlineSize{0.0f, 0.0f};
        float rotation = 0.0f;
        bool operator==(const Pose&) const = default;
    };
    Pose CurrentPose(const Engine::BoxCollider2D& box) const;
    // Reshapes for a car standing at `p` with its outline along `right`,
    // `size` long and wide.
    void Shape(const Engine::Vector3& p, const Engine::Vector3& right, const Engine::Vector2& size,
               const Engine::Vector3& lightPos, Engine::MeshFilter* filter);
    Engine::Vector3 BoundEdge(const Engine::Vector3& lightDir, const Engine::Vector3& right,
                              const Engine::Vector2& size) const;

    Engine::Ref<Engine::MeshFilter> _meshFilter;
    Engine::Ref<Engine::MeshRenderer> _meshRenderer;
    Engine::Ref<Engine::BoxCollider2D> _parentCollider;
    // The pose the mesh was last shaped for by the frame update; a car that
    // stands (queued, or a wreck) keeps its shadow without reshaping it.
    Pose _shapedPose;
    bool _shapedForPose = false;
    // The outline's heading folded into [0, 180) degrees, and the outline
    // axis it was worked out from.
    mutable Engine::Vector3 _headingRight{0.0f, 0.0f, 0.0f};
    mutable float _heading = 0.0f;
    mutable bool _headingKnown = false;
};

} // namespace Korvane
