#pragma once
// A test an overlap query puts each candidate collider to before measuring
// it: a collider the test turns down is left out of the answer without its
// exact distance being worked out. The hits that remain are the ones the
// whole query would give, in the same order. The test may read game state
// but must neither query nor change the physics world. An empty filter
// keeps everything.

namespace Engine {

class Collider2D;

struct ColliderFilter {
    bool (*keep)(const Collider2D& collider, void* context) = nullptr;
    void* context = nullptr;

    bool operator()(const Collider2D& collider) const { return !keep || keep(collider, context); }

    // A filter calling `test(collider)`; `test` must outlive the query.
    template <class Test>
    static ColliderFilter Of(Test& test) {
        return {[](const Collider2D& c, void* t) -> bool { return (*static_cast<Test*>(t))(c); }, &test};
    }
};

} // namespace Engine
