/*
 * Writes one fixed error to the engine log; nothing is thrown.
 */
#include "game/sdk/CrashLyticsTest.h"

#include "engine/core/Log.h"

namespace Korvane::SDK {

void CrashLyticsTest::throwException() { Engine::Log::Error("Test Exception please ignore"); }

} // namespace Korvane::SDK
