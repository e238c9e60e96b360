#pragma once
// Opening a link in the system (a web page in the browser, a store page).
// The system's opener only says that it tried: success means the request
// went out, not that a page is showing.
//
// Tests and headless tools install their own opener, which sees every link
// instead of the system (and so does the record of opened links).

#include <functional>
#include <string>
#include <vector>

namespace Engine {

class Url {
public:
    // False, with the reason logged, for an empty link or when the system
    // refused it.
    static bool Open(const std::string& url);

    using Opener = std::function<bool(const std::string& url)>;
    // An empty function returns to the system's opener.
    static void SetOpener(Opener opener);

    // Every link asked for since the start or the last clear, oldest first.
    static const std::vector<std::string>& Opened();
    static void ClearOpened();

private:
    // The system's opener: SDL's in the window program (UrlSdl.cpp); the
    // headless program has none and refuses every link (UrlHeadless.cpp).
    static bool SystemOpen(const std::string& url, std::string& reason);
};

} // namespace Engine
