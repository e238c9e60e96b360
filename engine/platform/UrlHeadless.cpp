#include "engine/platform/Url.h"

namespace Engine {

// A run without a window has nobody to show a page to: the link is recorded
// (Opened) and the refusal logged, and nothing is launched.
bool Url::SystemOpen(const std::string&, std::string& reason) {
    reason = "links are not opened in a headless run";
    return false;
}

} // namespace Engine
