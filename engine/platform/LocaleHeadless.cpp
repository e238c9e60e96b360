/*
 * Answers the system's locale query from LANG and LANGUAGE, without SDL.
 */
#include "engine/platform/Locale.h"

namespace Engine {

std::vector<Locale::Entry> Locale::SystemList() { return FromEnvironment(); }

} // namespace Engine
