#pragma once
// The bridge's own short notice ("暂时没有广告！" when no video is ready). The
// panel and its text label are set in the scene; how the panel goes away
// again is the panel's business.

#include <functional>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/serialize/Reflector.h"
#include "helper/SingletonBehaviour.h"

namespace KyxSDK {

class ToastMgr : public GameHelper::SingletonBehaviour<ToastMgr> {
public:
    // A text label (see TextLabel).
    Engine::Ref<Engine::Component> toastText;
    Engine::Ref<Engine::GameObject> panel;

    // Safe from any thread: the notice is shown on the main thread at the
    // start of the next frame, by the scene's toast manager of that moment.
    // `callBack` is accepted for callers that pass one; it is not used.
    static void Show(std::string mess, std::function<void()> callBack = {});

    void Reflect(Engine::Reflector& r) override;

private:
    void Display(const std::string& mess);
};

} // namespace KyxSDK
