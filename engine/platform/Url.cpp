/*
 * Records each non-empty link, then hands it to the custom opener if one is set, else to
 * SystemOpen.
 */
#include "engine/platform/Url.h"

#include "engine/core/Log.h"

namespace Engine {
namespace {

Url::Opener& CustomOpener() {
    static Url::Opener opener;
    return opener;
}

std::vector<std::string>& OpenedLinks() {
    static std::vector<std::string> links;
    return links;
}

} // namespace

bool Url::Open(const std::string& url) {
    if (url.empty()) {
        Log::Warning("No link to open: the address is empty.");
        return false;
    }
    // Recorded before the attempt, so a refused link is listed too.
    OpenedLinks().push_back(url);
    // A custom opener's false goes straight back to the caller; no warning is logged here.
    if (CustomOpener()) return CustomOpener()(url);
    std::string reason;
    if (!SystemOpen(url, reason)) {
        Log::Warning("Could not open " + url + ": " + reason);
        return false;
    }
    return true;
}

void Url::SetOpener(Opener opener) { CustomOpener() = std::move(opener); }

const std::vector<std::string>& Url::Opened() { return OpenedLinks(); }

void Url::ClearOpened() { OpenedLinks().clear(); }

} // namespace Engine
