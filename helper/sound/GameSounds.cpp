/*
 * Keeps a clip's own volume and looping in the entry and pushes them to an audio source once one
 * is attached. Values set earlier wait in the fields, and attaching copies them over. The play
 * operations go straight to the source and do nothing while there is none.
 */
#include "helper/sound/GameSounds.h"

#include <algorithm>

#include "helper/sound/SoundManager.h"

namespace GameHelper::Sound {

GameSounds::GameSounds(std::shared_ptr<Engine::AudioClip> clip, GameSoundType type, float volume, bool toLoop,
                       bool toPersist)
    : Type(type), Clip(std::move(clip)), Persist(toPersist) {
    // No source exists yet, so both calls only store their values, the volume already clamped.
    SetVolume(volume);
    SetLoop(toLoop);
}

void GameSounds::SetLoop(bool value) {
    _loop = value;
    if (Engine::AudioSource* source = AudioSource()) source->SetLoop(value);
}

void GameSounds::SetVolume(float value) {
    _volume = std::clamp(value, 0.0f, 1.0f);
    if (AudioSource()) UpdateVolume();
}

void GameSounds::UpdateVolume() {
    Engine::AudioSource* source = AudioSource();
    if (!source) return;
    const SoundManager& registry = *SoundManager::Instance();
    const float mixing = Type == GameSoundType::Music ? registry.GlobalMusicVolume() : registry.GlobalSoundVolume();
    // An own volume of 0.5 under a mixing volume of 0.4 reaches the source as 0.2; `_volume`
    // itself stays 0.5.
    source->SetVolume(_volume * mixing);
}

Engine::GameObject* GameSounds::AttachedTo() const {
    Engine::AudioSource* source = AudioSource();
    return source ? &source->gameObject() : nullptr;
}

void GameSounds::SetAudioSource(Engine::GameObject* attachTo) {
    if (!attachTo) return;
    Engine::AudioSource* source = attachTo->AddComponent<Engine::AudioSource>();
    // Must be set before UpdateVolume below, which finds the source through this reference and
    // would otherwise return early.
    _audioSource = source;
    source->clip = Engine::AssetRef<Engine::AudioClip>(Clip);
    source->SetLoop(_loop);
    source->playOnAwake = false;
    UpdateVolume();
}

void GameSounds::Play() {
    if (Engine::AudioSource* source = AudioSource()) source->Play();
}

void GameSounds::PlayOneShot() {
    if (Engine::AudioSource* source = AudioSource()) source->PlayOneShot(Clip);
}

void GameSounds::Stop() {
    if (Engine::AudioSource* source = AudioSource()) source->Stop();
}

void GameSounds::Pause() {
    if (Engine::AudioSource* source = AudioSource()) source->Pause();
}

void GameSounds::Resume() {
    if (Engine::AudioSource* source = AudioSource()) source->UnPause();
}

void GameSounds::Restart() {
    // Playing starts the clip from its beginning.
    if (Engine::AudioSource* source = AudioSource()) source->Play();
}

} // namespace GameHelper::Sound
