#pragma once
// The game's services start-up facade: starts the cloud-games facility (once)
// and forwards its notices to two callbacks, and starts the remote-data hook.
// The scenes do not call it; the facility's own start-up component usually
// starts the cloud.

#include <functional>

namespace Korvane::SDK {

class SDKManager {
public:
    SDKManager() = delete;

    static bool CloudInitialized() { return _cloudInitialized; }
    static bool FirebaseInitialized() { return _firebaseInitialized; }

    // Forwarded from the facility's signed-in notice.
    static inline std::function<void(bool)> OnSignedInStatusChange;
    // Forwarded from the facility's cloud-load-complete and new-cloud-values
    // notices.
    static inline std::function<void()> OnCloudSaveFileLoaded;

    // Once per run: cloud save on, automatic sign-in off, automatic cloud
    // load on; with `autoSignIn` it then signs in (cloud load after it).
    static void InitializeCloud(bool autoSignIn);
    static void InitializeFirebase();
    static void InitializeAdjust();

    // A fresh run: nothing started, no callbacks.
    static void ResetForTests();

private:
    static inline bool _cloudInitialized = false;
    static inline bool _firebaseInitialized = false;
};

} // namespace Korvane::SDK
