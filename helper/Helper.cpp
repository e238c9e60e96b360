#include "helper/Helper.h"

#include <cmath>

#include <spdlog/fmt/fmt.h>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/TypeRegistry.h"

namespace GameHelper {
namespace {

// What a fade needs from its target. Scene components are held weakly, so a
// target destroyed mid-fade is noticed instead of written through.
template <class T, Engine::Color T::*Field>
struct ComponentColor {
    Engine::Ref<T> target;
    bool Alive() const { return static_cast<bool>(target); }
    Engine::Color Get() const { return (*target).*Field; }
    void Set(const Engine::Color& c) const { (*target).*Field = c; }
};
using SpriteColor = ComponentColor<Engine::SpriteRenderer, &Engine::SpriteRenderer::color>;
using GraphicColor = ComponentColor<Engine::Graphic, &Engine::Graphic::color>;
using CameraColor = ComponentColor<Engine::Camera, &Engine::Camera::backgroundColor>;

// Materials are shared assets: the fade keeps its one alive until it ends.
struct MaterialColor {
    std::shared_ptr<Engine::Material> target;
    bool Alive() const { return target != nullptr; }
    Engine::Color Get() const {
        if (!target) throw Engine::MissingReferenceException("The material to fade is missing.");
        return target->color();
    }
    void Set(const Engine::Color& c) const { target->SetColor(c); }
};

template <class Target>
Engine::Routine Fade(Target target, Engine::Color to, float duration, Helper::Action completeCallback,
                     bool scaledTime) {
    // A target that is missing from the start is the caller's mistake: Get()
    // throws and the routine's error is logged.
    const Engine::Color from = target.Get();
    float progress = 0.0f;
    while (progress < 1.0f) {
        if (!target.Alive()) co_return;
        const float frameTime = scaledTime ? Engine::Time::deltaTime() : Engine::Time::unscaledDeltaTime();
        // A zero (or negative) duration jumps to the end; dividing by it would
        // leave the colour NaN or the fade running for ever.
        progress = duration > 0.0f ? progress + frameTime / duration : 1.0f;
        target.Set(Engine::Lerp(from, to, progress));
        co_await Engine::NextFrame{};
    }
    if (completeCallback) completeCallback();
}

} // namespace

float Helper::Range::Clamp(float value) const {
    if (value < Minimum) return Minimum;
    if (value > Maximum) return Maximum;
    return value;
}

std::string Helper::Range::ToString() const {
    // Shortest text that reads back as the same float: 2 prints as "2".
    return fmt::format("[Range {} To {}]", Minimum, Maximum);
}

void Helper::Range::Reflect(Engine::Reflector& r) {
    r.Field("Minimum", Minimum);
    r.Field("Maximum", Maximum);
}

Helper* Helper::Instance() {
    if (_instance) return _instance.Get();
    Engine::GameObject* host = Engine::GameObject::Create("Vantoriel");
    _instance = host->AddComponent<Helper>();
    return _instance.Get();
}

Engine::Coroutine Helper::WaitAndDo(float time, Action action) {
    return StartCoroutine(WaitEnumerator(time, std::move(action)));
}

Engine::Coroutine Helper::WaitWhile(Check check, Action action) {
    return StartCoroutine(WaitWhileEnumerator(std::move(check), std::move(action)));
}

Engine::Coroutine Helper::WaitUntil(Check check, Action action) {
    return StartCoroutine(WaitUntilEnumerator(std::move(check), std::move(action)));
}

Engine::Coroutine Helper::WaitWhileUpdate(Check check, Action action) {
    return StartCoroutine(WaitWhileUpdateEnumerator(std::move(check), std::move(action)));
}

Engine::Coroutine Helper::DoWhile(Check function) { return WaitWhile(std::move(function), {}); }

Engine::Routine Helper::WaitEnumerator(float time, Action action) {
    co_await Engine::WaitForSeconds{time};
    if (action) action();
}

// The waits are named rather than awaited as temporaries: GCC 12 destroys a
// temporary awaitable twice when its condition already holds, and with it
// whatever the condition captured.
Engine::Routine Helper::WaitWhileEnumerator(Check check, Action action) {
    Engine::WaitWhile wait{std::move(check)};
    co_await wait;
    if (action) action();
}

Engine::Routine Helper::WaitUntilEnumerator(Check check, Action action) {
    Engine::WaitUntil wait{std::move(check)};
    co_await wait;
    if (action) action();
}

Engine::Routine Helper::WaitWhileUpdateEnumerator(Check check, Action action) {
    while (check()) {
        if (action) action();
        co_await Engine::EndOfFrame{};
    }
}

int Helper::CycleNumber(int value, int min, int max) {
    if (value > max) return min;
    if (value < min) return max;
    return value;
}

float Helper::Map(float value, float max) { return value / max; }

float Helper::Map(float number, float value, float max) { return value / max * number; }

float Helper::Map(float number, float value, float min, float max) { return (value - min) / (max - min) * number; }

Engine::Coroutine Helper::ChangeSpriteColor(Engine::Ref<Engine::SpriteRenderer> sprite, Engine::Color to,
                                            float duration, Action completeCallback) {
    return Instance()->StartCoroutine(
        Fade(SpriteColor{std::move(sprite)}, to, duration, std::move(completeCallback), true));
}

Engine::Coroutine Helper::ChangeUIColor(Engine::Ref<Engine::Graphic> graphic, Engine::Color to, float duration,
                                        Action completeCallback) {
    return Instance()->StartCoroutine(
        Fade(GraphicColor{std::move(graphic)}, to, duration, std::move(completeCallback), true));
}

Engine::Coroutine Helper::ChangeMaterialColor(std::shared_ptr<Engine::Material> material, Engine::Color to,
                                              float duration, Action completeCallback) {
    return Instance()->StartCoroutine(
        Fade(MaterialColor{std::move(material)}, to, duration, std::move(completeCallback), true));
}

Engine::Coroutine Helper::ChangeCameraColor(Engine::Ref<Engine::Camera> camera, Engine::Color to, float duration,
                                            Action completeCallback, bool obeyTimeScale) {
    return Instance()->StartCoroutine(
        Fade(CameraColor{std::move(camera)}, to, duration, std::move(completeCallback), obeyTimeScale));
}

Engine::Color Helper::ChangeColorAlpha(Engine::Color c, float a) {
    c.a = a;
    return c;
}

bool Helper::ColorAlmostEqual(const Engine::Color& a, const Engine::Color& b) {
    for (int i = 0; i < 4; ++i)
        if (std::fabs(a[i] - b[i]) > minColorCorrectionCheck) return false;
    return true;
}

} // namespace GameHelper

ENGINE_REGISTER_TYPE(GameHelper::Helper, "GameHelper::Helper")
