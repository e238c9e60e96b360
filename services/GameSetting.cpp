/*
 * Hands the sales channel to the reflector under the name `appChannelType`.
 */
#include "services/GameSetting.h"

#include "engine/core/TypeRegistry.h"

namespace KyxSDK {

void GameSetting::Reflect(Engine::Reflector& r) { r.Field("appChannelType", appChannelType); }

} // namespace KyxSDK

ENGINE_REGISTER_TYPE(KyxSDK::GameSetting, "KyxSDK::GameSetting")
