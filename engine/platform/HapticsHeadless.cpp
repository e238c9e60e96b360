#include "engine/platform/Haptics.h"

namespace Engine {

// No rumble device without a window: every pulse stays in the record only.
bool Haptics::SystemPlay(const Pulse&) { return false; }

} // namespace Engine
