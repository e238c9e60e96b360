/*
 * Checks that a QuickReference2D built from an object picks up that object's own components,
 * leaves the ones it lacks empty, and reads as empty for a component destroyed later.
 */
#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "helper/QuickReference2D.h"

using namespace Engine;

TEST(QuickReference2D, HoldsTheObjectsOwnPartsOrNothing) {
    Runtime rt;
    GameObject* car = GameObject::Create("car");
    auto* body = car->AddComponent<Rigidbody2D>();
    auto* box = car->AddComponent<BoxCollider2D>();
    auto* sprite = car->AddComponent<SpriteRenderer>();
    GameObject* child = GameObject::Create("icon");
    child->transform().SetParent(&car->transform());
    child->AddComponent<CircleCollider2D>(); // a child's collider is not the object's own

    const GameHelper::QuickReference2D refs(*car);
    EXPECT_EQ(refs.rigidBody.Get(), body);
    EXPECT_EQ(refs.boxCollider.Get(), box);
    EXPECT_EQ(refs.spriteRenderer.Get(), sprite);
    EXPECT_FALSE(refs.circleCollider);

    Object::Destroy(box);
    // A step passes before the check, so the removal has been carried out by then; refs itself is
    // const and is not refreshed.
    rt.Step(0.02f);
    EXPECT_FALSE(refs.boxCollider) << "a removed part reads as missing, not as a dangling pointer";
}
