/*
 * Keeps two maps of entries, music and sounds, and routes each request to one of them by key. The
 * play calls go through Register, which finds or makes the entry for a clip and its carrier
 * object, and then start it; the key they return is what the later pause, resume, stop and volume
 * calls look up. A change of the active scene drops the entries not marked persistent, so a key
 * kept across scenes may no longer be found.
 */
#include "helper/sound/SoundManager.h"

#include <functional>
#include <string>
#include <vector>

#include "engine/audio/AudioListener.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneManager.h"
#include "engine/core/TypeRegistry.h"
#include "engine/platform/Prefs.h"

namespace GameHelper::Sound {
namespace {
constexpr const char* SoundKey = "sound";
}

SoundManager* SoundManager::Instance() {
    if (SoundManager* existing = _instance.Get()) return existing;
    Engine::GameObject* host = Engine::GameObject::Create("GameHelper.SoundManager");
    // Awake writes the same reference, so a registry added to an object by other means is also
    // found by the next call.
    _instance = host->AddComponent<SoundManager>();
    return _instance.Get();
}

float SoundManager::GlobalVolume() { return Engine::AudioListener::volume(); }

void SoundManager::SetGlobalVolume(float value) { Engine::AudioListener::SetVolume(value); }

void SoundManager::SetGlobalMusicVolume(float value) {
    // Stored before the loop, because each entry's UpdateVolume reads the mixing volume back from
    // the registry.
    _globalMusicVolume = value;
    for (auto& [key, entry] : music) entry->UpdateVolume();
}

void SoundManager::SetGlobalSoundVolume(float value) {
    _globalSoundVolume = value;
    for (auto& [key, entry] : sounds) entry->UpdateVolume();
}

void SoundManager::Awake() {
    _instance = this;
    // The stored switch is the master volume; a first launch stores "on".
    int sound = 1;
    if (Engine::Prefs::HasKey(SoundKey)) {
        sound = Engine::Prefs::GetInt(SoundKey, 1);
    } else {
        Engine::Prefs::SetInt(SoundKey, 1);
        Engine::Prefs::Save();
    }
    // The stored number acts as a switch, not a level: 0 mutes and any other value gives full
    // volume.
    Engine::AudioListener::SetVolume(sound == 0 ? 0.0f : 1.0f);
    music.clear();
    sounds.clear();
    // The music and one-shot sources sit on this same object, so persistent music can play on
    // through a scene load.
    Engine::GameObject::DontDestroyOnLoad(&gameObject());
    _globalMusicVolume = 1.0f;
    _globalSoundVolume = 1.0f;
    // The handler holds a checked reference instead of a bare `this`, so a call arriving after the
    // registry is gone does nothing.
    Engine::Ref<SoundManager> self(this);
    _sceneToken = Engine::SceneManager::activeSceneChanged().Subscribe([self](Engine::Scene&) {
        if (SoundManager* registry = self.Get()) registry->OnActiveSceneChanged();
    });
}

void SoundManager::OnDestroy() {
    // The event is touched only while a runtime is current. The token is cleared either way, so a
    // second call does not unsubscribe again.
    if (_sceneToken && Engine::Runtime::HasCurrent()) Engine::SceneManager::activeSceneChanged().Unsubscribe(_sceneToken);
    _sceneToken = 0;
}

int32_t SoundManager::KeyOf(const Engine::AudioClip& clip, const Engine::GameObject& carrier) {
    // The two ids are joined as decimal text, so 12 and 34 give "1234". The hash of that text is
    // cut to its low 32 bits, and the key may therefore be negative.
    const std::string text = std::to_string(clip.GetInstanceID()) + std::to_string(carrier.GetInstanceID());
    return static_cast<int32_t>(static_cast<uint32_t>(std::hash<std::string>{}(text)));
}

int32_t SoundManager::Register(Map& map, Engine::GameObject& carrier, const Clip& clip, GameSoundType type, float volume,
                               bool loop, bool persist) {
    // Built even when an entry already exists: its constructor clamps the volume, and the reuse
    // branch copies the values from it before it is discarded.
    auto entry = std::make_unique<GameSounds>(clip, type, volume, loop, persist);
    const int32_t key = KeyOf(*clip, carrier);
    if (const auto it = map.find(key); it != map.end()) {
        // The same clip on the same object reuses its one source.
        it->second->SetVolume(entry->Volume());
        // Volume and looping follow the latest call, but `Persist` is const and keeps the value of
        // the first registration.
        it->second->SetLoop(entry->Loop());
        // The earlier source may have been destroyed while the entry stayed in the map; a new one
        // is then added to the carrier.
        if (!it->second->AudioSource()) it->second->SetAudioSource(&carrier);
        return key;
    }
    GameSounds& added = *map.emplace(key, std::move(entry)).first->second;
    added.SetAudioSource(&carrier);
    return key;
}

int32_t SoundManager::PlayMusic(const Clip& clip, float volume, bool loop, bool persist) {
    if (!clip) {
        Engine::Log::Warning("GameHelper.SoundManager: music without a clip; nothing plays");
        return -1;
    }
    const int32_t key = Register(music, gameObject(), clip, GameSoundType::Music, volume, loop, persist);
    // Playing a clip that is already registered uses its existing source, so it starts again from
    // the beginning and does not layer a second copy.
    music.at(key)->Play();
    return key;
}

int32_t SoundManager::PlaySound(const Clip& clip, float volume) {
    if (!clip) {
        Engine::Log::Warning("GameHelper.SoundManager: a sound without a clip; nothing plays");
        return -1;
    }
    // Repeated one-shots of a clip share one entry and one source, whose volume is set anew by
    // each call.
    const int32_t key = Register(sounds, gameObject(), clip, GameSoundType::Sound, volume, false, false);
    sounds.at(key)->PlayOneShot();
    return key;
}

int32_t SoundManager::PlaySound(Engine::GameObject* attachTo, const Clip& clip, float volume, bool loop) {
    if (!clip || !attachTo) {
        Engine::Log::Warning(std::string("GameHelper.SoundManager: a sound without ") + (clip ? "an object" : "a clip") +
                             "; nothing plays");
        return -1;
    }
    const int32_t key = Register(sounds, *attachTo, clip, GameSoundType::Sound, volume, loop, false);
    // Uses Play, not PlayOneShot, so that the source runs its own clip with the loop flag Register
    // has just set.
    sounds.at(key)->Play();
    return key;
}

void SoundManager::Apply(GameSounds& entry, Op op) {
    switch (op) {
    case Op::Pause: entry.Pause(); break;
    case Op::Resume: entry.Resume(); break;
    case Op::Restart: entry.Restart(); break;
    case Op::Stop: entry.Stop(); break;
    }
}

void SoundManager::Apply(Map& map, int32_t key, Op op, const char* mapName) {
    const auto it = map.find(key);
    if (it == map.end()) {
        Engine::Log::Error(std::string("GameHelper.SoundManager: no ") + mapName + " entry with the key " + std::to_string(key));
        return;
    }
    Apply(*it->second, op);
}

void SoundManager::ApplyAll(Map& map, Op op) {
    // Entries whose source is gone stay in the map and are passed over, since each operation
    // checks for a source first.
    for (auto& [key, entry] : map) Apply(*entry, op);
}

void SoundManager::PauseMusic(int32_t key) { Apply(music, key, Op::Pause, "music"); }
void SoundManager::ResumeMusic(int32_t key) { Apply(music, key, Op::Resume, "music"); }
void SoundManager::RestartMusic(int32_t key) { Apply(music, key, Op::Restart, "music"); }
void SoundManager::StopMusic(int32_t key) { Apply(music, key, Op::Stop, "music"); }
void SoundManager::PauseAllMusic() { ApplyAll(music, Op::Pause); }
void SoundManager::ResumeAllMusic() { ApplyAll(music, Op::Resume); }
void SoundManager::StopAllMusics() { ApplyAll(music, Op::Stop); }

void SoundManager::PauseSound(int32_t key) { Apply(sounds, key, Op::Pause, "sound"); }
void SoundManager::ResumeSound(int32_t key) { Apply(sounds, key, Op::Resume, "sound"); }
void SoundManager::StopSound(int32_t key) { Apply(sounds, key, Op::Stop, "sound"); }
void SoundManager::PauseAllSounds() { ApplyAll(sounds, Op::Pause); }
void SoundManager::ResumeAllSounds() { ApplyAll(sounds, Op::Resume); }
void SoundManager::StopAllSounds() { ApplyAll(sounds, Op::Stop); }

// The returned pointer is borrowed from the map. It dangles once a scene change erases the entry,
// so callers should keep the key and look it up again.
GameSounds* SoundManager::Find(int32_t key, GameSoundType type, const char* what) {
    Map& map = MapOf(type);
    const auto it = map.find(key);
    if (it != map.end()) return it->second.get();
    Engine::Log::Error(std::string("GameHelper.SoundManager: ") + what + ": no " +
                       (type == GameSoundType::Music ? "music" : "sound") + " entry with the key " + std::to_string(key));
    return nullptr;
}

GameSounds* SoundManager::GetGameSound(int32_t key, GameSoundType type) { return Find(key, type, "GetGameSound"); }

float SoundManager::GetVolume(int32_t key, GameSoundType type) {
    const GameSounds* entry = Find(key, type, "GetVolume");
    return entry ? entry->Volume() : 0.0f;
}

void SoundManager::SetVolume(float volume, int32_t key, GameSoundType type) {
    if (GameSounds* entry = Find(key, type, "SetVolume")) entry->SetVolume(volume);
}

bool SoundManager::IsPaused(int32_t key, GameSoundType type) {
    const GameSounds* entry = Find(key, type, "IsPaused");
    // An unknown key counts as paused, after Find has logged the error.
    if (!entry) return true;
    const Engine::AudioSource* source = entry->AudioSource();
    return !source || !source->isPlaying();
}

// Only music can survive this, and only if first registered with `persist`, because both PlaySound
// overloads register with false.
void SoundManager::OnActiveSceneChanged() {
    for (Map* map : {&music, &sounds}) {
        std::vector<int32_t> keys;
        // The keys are copied first because erasing an entry inside a range-for over the map would
        // invalidate the loop's iterator.
        for (const auto& [key, entry] : *map) keys.push_back(key);
        for (const int32_t key : keys) {
            auto it = map->find(key);
            if (it->second->Persist) continue;
            if (Engine::AudioSource* source = it->second->AudioSource()) {
                // Sources on the registry's own object outlive the scene, so erasing the entry
                // alone would leave them playing with no key to stop them.
                source->Stop();
                Engine::Object::Destroy(source);
            }
            map->erase(it);
        }
    }
}

} // namespace GameHelper::Sound

ENGINE_REGISTER_TYPE(GameHelper::Sound::SoundManager, "GameHelper::Sound::SoundManager")
