#pragma once
// A circle collider of `radius` local units around `offset`. With a
// non-uniform scale the circle stays round, scaled by the larger axis.

#include "engine/physics/Collider2D.h"

namespace Engine {

class CircleCollider2D : public Collider2D {
public:
    float radius() const { return _radius; }
    void SetRadius(float value);

    void Reflect(Reflector& r) override;

protected:
    LocalShape localShape() const override;

private:
    float _radius = 0.5f;
};

} // namespace Engine
