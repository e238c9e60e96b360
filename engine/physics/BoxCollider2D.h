#pragma once
// A rectangle collider: `size` in the object's local units, centred on `offset`.

#include "engine/physics/Collider2D.h"

namespace Engine {

class BoxCollider2D : public Collider2D {
public:
    Vector2 size() const { return _size; }
    void SetSize(Vector2 value);

    void Reflect(Reflector& r) override;

protected:
    LocalShape localShape() const override;

private:
    Vector2 _size{1, 1};
};

} // namespace Engine
