/*
 * Copies SDL's preferred locales into entries that own their text.
 */
#include "engine/platform/Locale.h"

#include <SDL2/SDL_locale.h>
#include <SDL2/SDL_stdinc.h>

namespace Engine {

std::vector<Locale::Entry> Locale::SystemList() {
    std::vector<Entry> out;
    SDL_Locale* list = SDL_GetPreferredLocales();
    if (!list) return out;
    // SDL ends the array with a null language, and a country may be null too.
    for (const SDL_Locale* l = list; l->language; ++l) out.push_back({l->language, l->country ? l->country : ""});
    SDL_free(list);
    return out;
}

} // namespace Engine
