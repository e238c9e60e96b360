/*
 * Passes the link to SDL, where 0 means success, else returns its error text.
 */
#include "engine/platform/Url.h"

#include <SDL2/SDL.h>

namespace Engine {

bool Url::SystemOpen(const std::string& url, std::string& reason) {
    if (SDL_OpenURL(url.c_str()) == 0) return true;
    reason = SDL_GetError();
    return false;
}

} // namespace Engine
