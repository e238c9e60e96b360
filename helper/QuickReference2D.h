#pragma once
// The body, sprite and colliders of one 2D object, looked up once. Fields are
// null where the object has no such component.

#include "engine/core/GameObject.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/CircleCollider2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/render/Renderer.h"

namespace GameHelper {

class QuickReference2D {
public:
    QuickReference2D() = default;
    explicit QuickReference2D(const Engine::GameObject& object)
        : rigidBody(object.GetComponent<Engine::Rigidbody2D>()),
          spriteRenderer(object.GetComponent<Engine::SpriteRenderer>()),
          boxCollider(object.GetComponent<Engine::BoxCollider2D>()),
          circleCollider(object.GetComponent<Engine::CircleCollider2D>()) {}

    Engine::Ref<Engine::Rigidbody2D> rigidBody;
    Engine::Ref<Engine::SpriteRenderer> spriteRenderer;
    Engine::Ref<Engine::BoxCollider2D> boxCollider;
    Engine::Ref<Engine::CircleCollider2D> circleCollider;
};

} // namespace GameHelper
