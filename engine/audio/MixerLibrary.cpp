/*
 * Opens the mixer's shared library at run time and fills a table of function pointers from it.
 * Get, Problem and the background thread go through the same once_flag, so one load runs and the
 * others wait for its result. A library that fails to open is not tried again: Get keeps answering
 * null and Problem keeps the reason.
 */
#include "engine/audio/MixerLibrary.h"

#include <dlfcn.h>

#include <mutex>
#include <new>
#include <thread>

namespace Engine {
namespace {

struct Loaded {
    std::once_flag once;
    MixerLibrary library;
    bool ok = false;
    std::string problem;
};

// Never taken apart: clips freed while the process exits still reach the
// mixer's functions through it.
Loaded& TheLoaded() {
    // Placement new into static storage means no destructor runs at exit; the static pointer makes
    // the construction happen once, even with several threads.
    alignas(Loaded) static unsigned char storage[sizeof(Loaded)];
    static Loaded* const loaded = new (storage) Loaded;
    return *loaded;
}

template <typename F>
bool Find(void* handle, F& entry, const char* name, std::string& problem) {
    entry = reinterpret_cast<F>(dlsym(handle, name));
    // The first missing name is the one reported; later misses leave the message alone.
    if (!entry && problem.empty()) problem = std::string(MixerLibrary::FileName) + " has no " + name;
    return entry != nullptr;
}

void Load(Loaded& l) {
    // Kept for the rest of the run (the mixer's thread and clips use it).
    void* handle = dlopen(MixerLibrary::FileName, RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* why = dlerror();
        l.problem = std::string("cannot open ") + MixerLibrary::FileName + ": " + (why ? why : "unknown reason");
        return;
    }
    MixerLibrary& m = l.library;
    std::string& p = l.problem;
    bool ok = true;
    // &= does not short-circuit, so the remaining lookups still run after a miss, but a single
    // miss leaves ok false and Get then withholds the whole table.
    ok &= Find(handle, m.OpenAudioDevice, "Mix_OpenAudioDevice", p);
    ok &= Find(handle, m.CloseAudio, "Mix_CloseAudio", p);
    ok &= Find(handle, m.AllocateChannels, "Mix_AllocateChannels", p);
    ok &= Find(handle, m.MasterVolume, "Mix_MasterVolume", p);
    ok &= Find(handle, m.SetPostMix, "Mix_SetPostMix", p);
    ok &= Find(handle, m.LoadWAV, "Mix_LoadWAV", p);
    ok &= Find(handle, m.QuickLoad_RAW, "Mix_QuickLoad_RAW", p);
    ok &= Find(handle, m.FreeChunk, "Mix_FreeChunk", p);
    ok &= Find(handle, m.PlayChannel, "Mix_PlayChannel", p);
    ok &= Find(handle, m.HaltChannel, "Mix_HaltChannel", p);
    ok &= Find(handle, m.Playing, "Mix_Playing", p);
    ok &= Find(handle, m.Paused, "Mix_Paused", p);
    ok &= Find(handle, m.Pause, "Mix_Pause", p);
    ok &= Find(handle, m.Resume, "Mix_Resume", p);
    ok &= Find(handle, m.Volume, "Mix_Volume", p);
    ok &= Find(handle, m.RegisterEffect, "Mix_RegisterEffect", p);
    ok &= Find(handle, m.UnregisterAllEffects, "Mix_UnregisterAllEffects", p);
    l.ok = ok;
}

} // namespace

const MixerLibrary* MixerLibrary::Get() {
    Loaded& l = TheLoaded();
    std::call_once(l.once, [&l] { Load(l); });
    return l.ok ? &l.library : nullptr;
}

std::string MixerLibrary::Problem() {
    Loaded& l = TheLoaded();
    std::call_once(l.once, [&l] { Load(l); });
    return l.problem;
}

void MixerLibrary::LoadInBackground() {
    struct Background {
        std::thread thread{[] { (void)Get(); }};
        ~Background() {
            if (thread.joinable()) thread.join();
        }
    };
    // Built on the first call, which starts the thread; later calls do nothing. Its destructor
    // joins at exit, so a load under way finishes first.
    static Background background;
}

} // namespace Engine
