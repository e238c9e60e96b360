/*
 * Starts the cloud facility and the remote-data hook, each behind a flag that makes a second call
 * do nothing. Cloud notices reach the game through two static callbacks.
 */
#include "game/sdk/SDKManager.h"

#include <string>
#include <vector>

#include "services/cloud/CloudGames.h"
#include "game/sdk/Firebase.h"

namespace Korvane::SDK {

void SDKManager::InitializeCloud(bool autoSignIn) {
    if (_cloudInitialized) return;
    Engine::CloudGames::Initialize(true, false, true);
    Engine::CloudGames::OnSignedInChanged().Subscribe([](bool signedIn) {
        // The callback is looked up when the notice comes, so it may be set or replaced after
        // InitializeCloud; while it is empty the notice is dropped.
        if (OnSignedInStatusChange) OnSignedInStatusChange(signedIn);
    });
    Engine::CloudGames::OnCloudLoadComplete().Subscribe([](bool) {
        if (OnCloudSaveFileLoaded) OnCloudSaveFileLoaded();
    });
    Engine::CloudGames::OnNewCloudValues().Subscribe([](const std::vector<std::string>&) {
        if (OnCloudSaveFileLoaded) OnCloudSaveFileLoaded();
    });
    // Comes last, so that the sign-in finds the subscriptions above in place.
    if (autoSignIn) Engine::CloudGames::SignIn(true);
    _cloudInitialized = true;
}

void SDKManager::InitializeFirebase() {
    if (_firebaseInitialized) return;
    Firebase::Init();
    _firebaseInitialized = true;
}

// Attribution is not part of this game's services; the hook stays for callers.
void SDKManager::InitializeAdjust() {}

void SDKManager::ResetForTests() {
    _cloudInitialized = false;
    _firebaseInitialized = false;
    OnSignedInStatusChange = nullptr;
    OnCloudSaveFileLoaded = nullptr;
}

} // namespace Korvane::SDK
