#pragma once
// Position, rotation about the screen's z axis (degrees, counter-clockwise)
// and scale of a game object, relative to its parent, with the order of its
// children.

#include <cstdint>
#include <vector>

#include <glm/mat4x4.hpp>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace Engine {

class Transform final : public Component {
public:
    Vector3 localPosition() const { return _localPosition; }
    void SetLocalPosition(const Vector3& p);
    float localRotationZ() const { return _localRotationZ; }
    void SetLocalRotationZ(float degrees);
    Vector3 localScale() const { return _localScale; }
    void SetLocalScale(const Vector3& s);

    Vector3 position() const;
    void SetPosition(const Vector3& p);
    float rotationZ() const; // world angle, degrees
    void SetRotationZ(float degrees);
    Vector3 lossyScale() const;
    void SetPositionAndRotation(const Vector3& p, float degrees);

    // Local axes in world space.
    Vector3 right() const { return TransformDirection({1, 0, 0}); }
    Vector3 up() const { return TransformDirection({0, 1, 0}); }
    // Turns the object so that its up (or right) axis points along `dir`.
    void SetUp(const Vector3& dir);
    void SetRight(const Vector3& dir);

    void Translate(const Vector3& worldDelta) { SetPosition(position() + worldDelta); }
    void Rotate(float degrees) { SetLocalRotationZ(_localRotationZ + degrees); }

    Vector3 TransformPoint(const Vector3& local) const;
    Vector3 InverseTransformPoint(const Vector3& world) const;
    // Directions turn with the object and ignore its scale.
    Vector3 TransformDirection(const Vector3& local) const;
    Vector3 InverseTransformDirection(const Vector3& world) const;
    // Vectors turn and scale with the object.
    Vector3 TransformVector(const Vector3& local) const;
    Vector3 InverseTransformVector(const Vector3& world) const;

    glm::mat4 localToWorldMatrix() const;
    glm::mat4 worldToLocalMatrix() const;

    Transform* parent() const { return _parent; }
    Transform* root();
    // Keeps the world position, rotation and scale unless told otherwise.
    void SetParent(Transform* parent, bool worldPositionStays = true);
    int childCount() const { return static_cast<int>(_children.size()); }
    Transform* GetChild(int index) const;
    const std::vector<Transform*>& children() const { return _children; }
    // Child by name, or a path "a/b/c" below this transform.
    Transform* Find(std::string_view path) const;
    bool IsChildOf(const Transform& other) const;

    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    void SetAsLastSibling() { SetSiblingIndex(1 << 30); }

    // Set by every change to this transform or one above it; cleared by
    // whoever watches it (the physics layer keeps bodies in step with it).
    bool hasChanged = true;

    // A number that changes whenever the shape of the tree from this
    // transform down changes: a child comes, goes or moves among its
    // siblings at any depth, or an object of it (this one included) gains
    // or loses a component (or one is marked for destruction) or is
    // renamed. Equal stamps mean the same objects below with the same
    // components and names, so whoever keeps lists made by walking down
    // from here (the interface layout, animation targets found by path)
    // can keep them while the stamp stays. Never repeats, even for a new
    // object at the address of a gone one. Positions, rotations, scales and
    // active switches do not change it, nor changes beside or above.
    uint64_t subtreeStamp() const { return _subtreeStamp; }
    // Gives this transform and every one above it a new stamp.
    void TouchTree();

private:
    friend class GameObject;
    friend class Runtime;
    // `turned`: the local angle changed too.
    void MarkChanged(bool turned);
    glm::mat4 LocalMatrix() const;
    // The same matrix composed in full by glm (translate, rotate, scale);
    // LocalMatrix falls back on it for angles and positions that are not finite.
    glm::mat4 ComposedLocalMatrix() const;
    // The kept matrices, made again first when stale; the point and vector
    // transforms read them in place instead of copying them out.
    const glm::mat4& LocalToWorld() const {
        if (_localToWorldStale) RebuildLocalToWorld();
        return _localToWorld;
    }
    const glm::mat4& WorldToLocal() const {
        if (_worldToLocalStale) RebuildWorldToLocal();
        return _worldToLocal;
    }
    void RebuildLocalToWorld() const;
    void RebuildWorldToLocal() const;
    // Makes the kept cosine and sine of the world angle current.
    void KeepTurn() const;
    std::vector<Transform*>& SiblingList();
    void KeepHasChildren() { _hasChildren = !_children.empty(); }

    // In the order the passes read them: with hasChanged, the stale marks,
    // the local pose, the parent and the kept world angle with its cosine
    // and sine (and whether there are children) fill one line (an object starts a line, see ObjectHeap), the
    // world matrix the next; the scale, the children and the inverse (asked
    // for least) come after.
    // The world matrix and its inverse are made when first asked for after a
    // change here or above (cars ask for positions many times a step); the
    // world angle and its cosine and sine likewise (every car turns its
    // forward axis into the world several times a step).
    mutable bool _localToWorldStale : 1 = true;
    mutable bool _worldToLocalStale : 1 = true;
    mutable bool _angleStale : 1 = true;
    mutable bool _turnStale : 1 = true;
    // Whether _children holds any transform, kept on the first line so that
    // marking a tree changed skips the list of a transform without children
    // (most of a car's parts) without reading it from its own line. Every
    // change to _children sets it again (KeepHasChildren).
    bool _hasChildren : 1 = false;
    Vector3 _localPosition{0, 0, 0};
    float _localRotationZ = 0.0f;
    mutable float _worldAngle = 0.0f;
    Transform* _parent = nullptr;
    mutable float _worldCos = 1.0f;
    mutable float _worldSin = 0.0f;
    mutable glm::mat4 _localToWorld{1.0f};
    Vector3 _localScale{1, 1, 1};
    uint64_t _subtreeStamp = NextTreeStamp();
    static uint64_t NextTreeStamp();
    std::vector<Transform*> _children;
    mutable glm::mat4 _worldToLocal{1.0f};
};

} // namespace Engine
