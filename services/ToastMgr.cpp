/*
 * Queues a notice on the dispatcher and, when its turn comes, logs it, opens the panel and fills
 * in the label.
 */
#include "services/ToastMgr.h"

#include "engine/core/Log.h"
#include "engine/core/TypeRegistry.h"
#include "engine/platform/Dispatcher.h"
#include "services/TextLabel.h"

namespace KyxSDK {

void ToastMgr::Show(std::string mess, std::function<void()> callBack) {
    (void)callBack;
    Engine::Dispatcher::Post([mess = std::move(mess)] { Instance()->Display(mess); });
}

void ToastMgr::Display(const std::string& mess) {
    Engine::Log::Info("Toast: " + mess);
    if (panel) panel->SetActive(true);
    // Without a label this does nothing, and the notice shows only in the log and the panel.
    TextLabel::Set(toastText.Get(), mess);
}

void ToastMgr::Reflect(Engine::Reflector& r) {
    r.Field("toastText", toastText);
    r.Field("panel", panel);
}

} // namespace KyxSDK

ENGINE_REGISTER_TYPE(KyxSDK::ToastMgr, "KyxSDK::ToastMgr")
