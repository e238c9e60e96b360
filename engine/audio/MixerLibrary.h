#pragma once
// SDL_mixer, opened when sound is first needed rather than linked into the
// window program: with its decoders (FluidSynth alone brings GLib, JACK,
// libsndfile, readline, ...) it is a quarter of the libraries the program
// would load before its first line runs, and nothing of it is needed before
// the first frame is shown. The window's start asks for it on a thread of
// its own once that frame is up (LoadInBackground); the first sound that
// needs it before then loads it where it is.
//
// The entries are the mixer's own functions, looked up once; calls go
// straight to them.

#include <SDL_mixer.h>

#include <string>

namespace Engine {

struct MixerLibrary {
    decltype(&::Mix_OpenAudioDevice) OpenAudioDevice = nullptr;
    decltype(&::Mix_CloseAudio) CloseAudio = nullptr;
    decltype(&::Mix_AllocateChannels) AllocateChannels = nullptr;
    decltype(&::Mix_MasterVolume) MasterVolume = nullptr;
    decltype(&::Mix_SetPostMix) SetPostMix = nullptr;
    decltype(&::Mix_LoadWAV) LoadWAV = nullptr;
    decltype(&::Mix_QuickLoad_RAW) QuickLoad_RAW = nullptr;
    decltype(&::Mix_FreeChunk) FreeChunk = nullptr;
    decltype(&::Mix_PlayChannel) PlayChannel = nullptr;
    decltype(&::Mix_HaltChannel) HaltChannel = nullptr;
    decltype(&::Mix_Playing) Playing = nullptr;
    decltype(&::Mix_Paused) Paused = nullptr;
    decltype(&::Mix_Pause) Pause = nullptr;
    decltype(&::Mix_Resume) Resume = nullptr;
    decltype(&::Mix_Volume) Volume = nullptr;
    decltype(&::Mix_RegisterEffect) RegisterEffect = nullptr;
    decltype(&::Mix_UnregisterAllEffects) UnregisterAllEffects = nullptr;

    // The library, loaded on the first call (any thread; a call while
    // another thread loads it waits for that load). Null when it cannot be
    // opened or lacks one of the entries; Problem() then says why.
    static const MixerLibrary* Get();
    static std::string Problem();
    // Starts loading it on a thread of its own, unless it is loaded or
    // being loaded; returns at once.
    static void LoadInBackground();

    // The file opened.
    static constexpr const char* FileName = "libSDL2_mixer-2.0.so.0";
};

} // namespace Engine
