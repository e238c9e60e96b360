#include "engine/core/Transform.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"

namespace Engine {

uint64_t Transform::NextTreeStamp() {
    static uint64_t last = 0;
    return ++last;
}

void Transform::TouchTree() {
    const uint64_t stamp = NextTreeStamp();
    for (Transform* t = this; t; t = t->_parent) t->_subtreeStamp = stamp;
}

void Transform::MarkChanged(bool turned) {
    hasChanged = true;
    _localToWorldStale = true;
    _worldToLocalStale = true;
    // World angles (and their cosines and sines) come from the local angles
    // alone: a move or a scale leaves them as they are, here and below.
    if (turned) {
        _angleStale = true;
        _turnStale = true;
    }
    if (!_hasChildren) return;
    for (Transform* child : _children) child->MarkChanged(turned);
}

namespace {
// Equal to the bit: the kept angles stay right only for the very same value.
bool SameAngle(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }
} // namespace

void Transform::SetLocalPosition(const Vector3& p) {
    _localPosition = p;
    MarkChanged(false);
}

void Transform::SetLocalRotationZ(float degrees) {
    const bool turned = !SameAngle(degrees, _localRotationZ);
    _localRotationZ = degrees;
    MarkChanged(turned);
}

void Transform::SetLocalScale(const Vector3& s) {
    _localScale = s;
    MarkChanged(false);
}

glm::mat4 Transform::LocalMatrix() const {
    const float a = _localRotationZ * Mathf::Deg2Rad;
    const Vector3& p = _localPosition;
    if (!std::isfinite(a) || !std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z))
        return ComposedLocalMatrix();
    // The same matrix as translate * rotate about z * scale composed in
    // full, to the bit, with the products by the identity's ones and zeros
    // left out: a product by 1 is exact, a zero added to a value other than
    // zero leaves it, and where the full form adds up zeros alone it comes
    // to +0. The sums that can make a -0 into +0 are kept as they are
    // (0 + s, 0 - s, p + 0), and so are the products by 0 (0 * scale keeps
    // the sign and a NaN of the scale). A root's world angle is its own: the
    // cosine and sine kept for its turned axes serve when they are current.
    float c, s;
    if (!_parent && !_turnStale) {
        c = _worldCos;
        s = _worldSin;
    } else {
        c = std::cos(a);
        s = std::sin(a);
    }
    const Vector3& k = _localScale;
    glm::mat4 m;
    m[0] = glm::vec4(c * k.x, (0.0f + s) * k.x, 0.0f * k.x, 0.0f * k.x);
    m[1] = glm::vec4((0.0f - s) * k.y, c * k.y, 0.0f * k.y, 0.0f * k.y);
    m[2] = glm::vec4(0.0f * k.z, 0.0f * k.z, (c + (1.0f - c)) * k.z, 0.0f * k.z);
    m[3] = glm::vec4(p.x + 0.0f, p.y + 0.0f, p.z + 0.0f, 1.0f);
    return m;
}

glm::mat4 Transform::ComposedLocalMatrix() const {
    glm::mat4 m = glm::translate(glm::mat4(1.0f), _localPosition);
    m = glm::rotate(m, _localRotationZ * Mathf::Deg2Rad, glm::vec3(0, 0, 1));
    return glm::scale(m, _localScale);
}

void Transform::RebuildLocalToWorld() const {
    _localToWorld = _parent ? _parent->LocalToWorld() * LocalMatrix() : LocalMatrix();
    _localToWorldStale = false;
}

void Transform::RebuildWorldToLocal() const {
    _worldToLocal = glm::inverse(LocalToWorld());
    _worldToLocalStale = false;
}

glm::mat4 Transform::localToWorldMatrix() const { return LocalToWorld(); }

glm::mat4 Transform::worldToLocalMatrix() const { return WorldToLocal(); }

Vector3 Transform::position() const {
    if (!_parent) return _localPosition;
    return _parent->TransformPoint(_localPosition);
}

void Transform::SetPosition(const Vector3& p) {
    SetLocalPosition(_parent ? _parent->InverseTransformPoint(p) : p);
}

float Transform::rotationZ() const {
    if (_angleStale) {
        _worldAngle = _parent ? _parent->rotationZ() + _localRotationZ : _localRotationZ;
        _angleStale = false;
    }
    return _worldAngle;
}

void Transform::SetRotationZ(float degrees) {
    SetLocalRotationZ(_parent ? degrees - _parent->rotationZ() : degrees);
}

void Transform::SetPositionAndRotation(const Vector3& p, float degrees) {
    // SetPosition then SetRotationZ, with the tree below marked once (the
    // physics layer writes every moving body back this way each step).
    _localPosition = _parent ? _parent->InverseTransformPoint(p) : p;
    const float local = _parent ? degrees - _parent->rotationZ() : degrees;
    const bool turned = !SameAngle(local, _localRotationZ);
    _localRotationZ = local;
    MarkChanged(turned);
}

Vector3 Transform::lossyScale() const { return _parent ? _parent->lossyScale() * _localScale : _localScale; }

void Transform::SetUp(const Vector3& dir) {
    if (glm::length(ToVector2(dir)) < 1e-6f) return;
    SetRotationZ(std::atan2(dir.y, dir.x) * Mathf::Rad2Deg - 90.0f);
}

void Transform::SetRight(const Vector3& dir) {
    if (glm::length(ToVector2(dir)) < 1e-6f) return;
    SetRotationZ(std::atan2(dir.y, dir.x) * Mathf::Rad2Deg);
}

Vector3 Transform::TransformPoint(const Vector3& local) const {
    return Vector3(LocalToWorld() * glm::vec4(local, 1.0f));
}

Vector3 Transform::InverseTransformPoint(const Vector3& world) const {
    return Vector3(WorldToLocal() * glm::vec4(world, 1.0f));
}

void Transform::KeepTurn() const {
    if (!_turnStale) return;
    const float r = rotationZ() * Mathf::Deg2Rad;
    _worldCos = std::cos(r);
    _worldSin = std::sin(r);
    _turnStale = false;
}

Vector3 Transform::TransformDirection(const Vector3& local) const {
    // Engine::Rotate by the world angle, with its cosine and sine kept.
    KeepTurn();
    const float c = _worldCos, s = _worldSin;
    return {local.x * c - local.y * s, local.x * s + local.y * c, local.z};
}

Vector3 Transform::InverseTransformDirection(const Vector3& world) const {
    // Engine::Rotate by minus the world angle: the cosine of the negated
    // angle is the kept cosine and its sine the kept sine negated, to the
    // bit (the maths library's cosine is even and its sine odd).
    KeepTurn();
    const float c = _worldCos, s = -_worldSin;
    return {world.x * c - world.y * s, world.x * s + world.y * c, world.z};
}

Vector3 Transform::TransformVector(const Vector3& local) const {
    return Vector3(LocalToWorld() * glm::vec4(local, 0.0f));
}

Vector3 Transform::InverseTransformVector(const Vector3& world) const {
    return Vector3(WorldToLocal() * glm::vec4(world, 0.0f));
}

Transform* Transform::root() {
    Transform* t = this;
    while (t->_parent) t = t->_parent;
    return t;
}

std::vector<Transform*>& Transform::SiblingList() {
    static thread_local std::vector<Transform*> scratch;
    if (_parent) return _parent->_children;
    // Roots are ordered by the scene; mirror them as transforms for the
    // index arithmetic below.
    scratch.clear();
    for (GameObject* r : gameObject().scene()._roots) scratch.push_back(&r->transform());
    return scratch;
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
    if (parent == _parent) return;
    if (parent && (parent == this || parent->IsChildOf(*this))) {
        Log::Error("Cannot make '" + gameObject().name() + "' a child of itself or of one of its children.");
        return;
    }
    GameObject& self = gameObject();
    if (parent && &parent->gameObject().scene() != &self.scene()) {
        Log::Error("Cannot parent '" + self.name() + "' to an object of another scene.");
        return;
    }
    const Vector3 worldPos = position();
    const float worldRot = rotationZ();
    const Vector3 worldScale = lossyScale();

    const bool wasActive = self.activeInHierarchy();
    TouchTree();
    if (_parent) {
        std::erase(_parent->_children, this);
        _parent->KeepHasChildren();
    } else {
        std::erase(self.scene()._roots, &self);
    }
    _parent = parent;
    if (_parent) {
        _parent->_children.push_back(this);
        _parent->_hasChildren = true;
    } else {
        self.scene()._roots.push_back(&self);
    }
    TouchTree();
    if (worldPositionStays) {
        SetRotationZ(worldRot);
        const Vector3 parentScale = _parent ? _parent->lossyScale() : Vector3(1, 1, 1);
        _localScale = {parentScale.x != 0 ? worldScale.x / parentScale.x : 0,
                       parentScale.y != 0 ? worldScale.y / parentScale.y : 0,
                       parentScale.z != 0 ? worldScale.z / parentScale.z : 0};
        SetPosition(worldPos);
    }
    MarkChanged(true);
    // Moving under an inactive parent (or out from under one) switches the
    // subtree off or on.
    // Objects being built stay asleep until the builder wakes them.
    const bool should = self.ShouldBeActiveInHierarchy();
    if (Runtime::Current().activationSuspended()) {
        if (wasActive && !should) self.PropagateActive(false);
    } else if (wasActive != should) {
        self.PropagateActive(should);
    }
}

Transform* Transform::GetChild(int index) const {
    if (index < 0 || index >= childCount()) {
        Log::Error("Transform child out of bounds");
        return nullptr;
    }
    return _children[static_cast<size_t>(index)];
}

Transform* Transform::Find(std::string_view path) const {
    const Transform* current = this;
    while (!path.empty()) {
        const size_t slash = path.find('/');
        const std::string_view part = path.substr(0, slash);
        const Transform* next = nullptr;
        for (Transform* child : current->_children)
            if (child->gameObject().name() == part) {
                next = child;
                break;
            }
        if (!next) return nullptr;
        current = next;
        if (slash == std::string_view::npos) break;
        path.remove_prefix(slash + 1);
    }
    return const_cast<Transform*>(current == this ? nullptr : current);
}

bool Transform::IsChildOf(const Transform& other) const {
    for (const Transform* t = this; t; t = t->_parent)
        if (t == &other) return true;
    return false;
}

int Transform::GetSiblingIndex() const {
    const auto& list = const_cast<Transform*>(this)->SiblingList();
    const auto it = std::find(list.begin(), list.end(), this);
    return it == list.end() ? 0 : static_cast<int>(it - list.begin());
}

void Transform::SetSiblingIndex(int index) {
    TouchTree();
    if (_parent) {
        auto& list = _parent->_children;
        std::erase(list, this);
        index = std::clamp(index, 0, static_cast<int>(list.size()));
        list.insert(list.begin() + index, this);
    } else {
        auto& roots = gameObject().scene()._roots;
        std::erase(roots, &gameObject());
        index = std::clamp(index, 0, static_cast<int>(roots.size()));
        roots.insert(roots.begin() + index, &gameObject());
    }
}

} // namespace Engine
