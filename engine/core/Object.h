#pragma once
// Base of everything that lives in a scene or is loaded as an asset.
//
// Objects are owned by their scene (game objects), their game object
// (components) or the resource cache (assets). Code that keeps hold of an
// object keeps a Ref<T>: once the object has been destroyed the Ref tests
// false, so "is the manager still there?" reads as `if (manager)`.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>

namespace Engine {

class Object;
class GameObject;

// Shared between an object and every Ref to it; outlives the object.
struct ObjectLife {
    Object* object = nullptr;
};

// Thrown when code reaches through a Ref whose object is gone. The frame loop
// catches it per call and logs it, so one broken behaviour never stops a run.
class MissingReferenceException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class Object {
public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    const std::string& name() const { return _name; }
    void SetName(std::string name) {
        _name = std::move(name);
        Renamed();
    }
    int64_t GetInstanceID() const { return _instanceId; }

    // Destroys a game object (with its children) or a component at the end
    // of the current frame, or after `delay` seconds of game time.
    static void Destroy(Object* object, float delay = 0.0f);
    // Game objects and components marked for destruction still exist until
    // the end of the frame, but get no further frame calls.
    bool IsDestroyPending() const { return _destroyPending; }

    const std::shared_ptr<ObjectLife>& Life() const { return _life; }

    // Objects alive in the process (game objects, components, assets): a
    // long run that keeps growing this leaks.
    static std::int64_t LiveCount();

    // Every object, its components and assets alike, is kept by ObjectHeap
    // (blocks of one size side by side, in the order they were made).
    static void* operator new(std::size_t bytes);
    static void operator delete(void* block, std::size_t bytes);

protected:
    friend class Runtime;
    friend class GameObject;
    // Called after SetName (game objects tell their tree: paths may now
    // lead elsewhere).
    virtual void Renamed() {}

private:
    std::shared_ptr<ObjectLife> _life;
    std::string _name;
    int64_t _instanceId;

protected:
    // Last, so that it shares a line with the first fields of the derived
    // types (a behaviour's switches and object, a game object's active
    // flags), which the frame loop reads with it.
    bool _destroyPending = false;
};

// A weak reference to an object that knows when the object is gone.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* object) : _ptr(object) {
        if (!object) return;
        if constexpr (std::is_base_of_v<Object, T>) {
            _life = object->Life();
        } else {
            // Interfaces implemented by components (IGameUI, IVehicleMove).
            if (auto* asObject = dynamic_cast<Object*>(object)) _life = asObject->Life();
            else _ptr = nullptr;
        }
    }
    template <class U>
        requires(std::is_convertible_v<U*, T*> && !std::is_same_v<U, T>)
    Ref(const Ref<U>& other) : Ref(other.Get()) {}

    T* Get() const { return (_life && _life->object) ? _ptr : nullptr; }
    T* operator->() const { return &Checked(); }
    T& operator*() const { return Checked(); }
    explicit operator bool() const { return Get() != nullptr; }
    operator T*() const { return Get(); }

    friend bool operator==(const Ref& a, const Ref& b) { return a.Get() == b.Get(); }
    friend bool operator==(const Ref& a, const T* b) { return a.Get() == b; }
    friend bool operator==(const Ref& a, std::nullptr_t) { return a.Get() == nullptr; }

    void Reset() {
        _life.reset();
        _ptr = nullptr;
    }

private:
    T& Checked() const {
        T* p = Get();
        if (!p) throw MissingReferenceException("The object you are trying to access has been destroyed or was never set.");
        return *p;
    }

    std::shared_ptr<ObjectLife> _life;
    T* _ptr = nullptr;
};

} // namespace Engine
