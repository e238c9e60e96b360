#pragma once
// The run's one sound registry: the music and the sound effects that play,
// each entry a clip bound to an audio source on some object, found again by
// an integer key made from the clip and that object. It mixes two volumes
// (music, sounds) over each entry's own, holds the master volume (the game's
// mute switch) and the game-wide vibration flag, and forgets every entry that
// is not persistent when the active scene changes.
//
// It lives on its own object, "GameHelper.SoundManager", made on first use
// and kept across scene loads. An operation given a key its map does not
// hold logs an error and does nothing.

#include <cstdint>
#include <map>
#include <memory>

#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "helper/sound/GameSoundType.h"
#include "helper/sound/GameSounds.h"

namespace GameHelper::Sound {

class SoundManager : public Engine::Behaviour {
public:
    using Clip = std::shared_ptr<Engine::AudioClip>;
    using Map = std::map<int32_t, std::unique_ptr<GameSounds>>;

    // The registry, made on first use.
    static SoundManager* Instance();
    // The registry if it exists, without making one.
    static SoundManager* Existing() { return _instance.Get(); }

    // The listener's master volume: 0 silences the whole game.
    static float GlobalVolume();
    static void SetGlobalVolume(float value);
    float GlobalMusicVolume() const { return _globalMusicVolume; }
    void SetGlobalMusicVolume(float value);
    float GlobalSoundVolume() const { return _globalSoundVolume; }
    void SetGlobalSoundVolume(float value);
    bool Vibrate() const { return _vibrate; }
    void SetVibrate(bool value) { _vibrate = value; }

    // Music on the registry's own object. -1 (and nothing registered) when
    // there is no clip.
    int32_t PlayMusic(const Clip& clip, float volume = 1.0f, bool loop = false, bool persist = false);
    void PauseMusic(int32_t key);
    void ResumeMusic(int32_t key);
    void RestartMusic(int32_t key);
    void StopMusic(int32_t key);
    void PauseAllMusic();
    void ResumeAllMusic();
    void StopAllMusics();

    // A one-shot on the registry's own object.
    int32_t PlaySound(const Clip& clip, float volume = 1.0f);
    // A sound played from `attachTo` (a car's siren), looping if asked.
    int32_t PlaySound(Engine::GameObject* attachTo, const Clip& clip, float volume = 1.0f, bool loop = false);
    void PauseSound(int32_t key);
    void ResumeSound(int32_t key);
    void StopSound(int32_t key);
    void PauseAllSounds();
    void ResumeAllSounds();
    void StopAllSounds();

    GameSounds* GetGameSound(int32_t key, GameSoundType type);
    // The entry's own volume (not the mixed one); 0 for an unknown key.
    float GetVolume(int32_t key, GameSoundType type);
    void SetVolume(float volume, int32_t key, GameSoundType type);
    // True whenever the entry's source is not playing (also stopped, never
    // started, or gone with its object).
    bool IsPaused(int32_t key, GameSoundType type);

    // The key of a (clip, carrier object) pair, stable within a run.
    static int32_t KeyOf(const Engine::AudioClip& clip, const Engine::GameObject& carrier);

    const Map& MusicEntries() const { return music; }
    const Map& SoundEntries() const { return sounds; }

    void Awake() override;
    void OnDestroy() override;

private:
    enum class Op { Pause, Resume, Restart, Stop };
    int32_t Register(Map& map, Engine::GameObject& carrier, const Clip& clip, GameSoundType type, float volume, bool loop,
                     bool persist);
    void Apply(Map& map, int32_t key, Op op, const char* mapName);
    static void ApplyAll(Map& map, Op op);
    static void Apply(GameSounds& entry, Op op);
    Map& MapOf(GameSoundType type) { return type == GameSoundType::Music ? music : sounds; }
    GameSounds* Find(int32_t key, GameSoundType type, const char* what);
    void OnActiveSceneChanged();

    static inline Engine::Ref<SoundManager> _instance;
    float _globalMusicVolume = 1.0f;
    float _globalSoundVolume = 1.0f;
    bool _vibrate = false;
    Map music;
    Map sounds;
    Engine::Event<Engine::Scene&>::Token _sceneToken = 0;
};

} // namespace GameHelper::Sound
