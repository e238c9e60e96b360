/*
 * Starts the remote-data hook on demand: LevelOpened runs Init itself when needed, and the level
 * number is ignored.
 */
#include "game/sdk/Analytics.h"

#include "game/sdk/Firebase.h"

namespace Korvane::SDK {

void Analytics::Init() {
    if (!Firebase::Initialized) Firebase::Init();
    _initialized = true;
}

void Analytics::LevelOpened(int) {
    if (!_initialized) Init();
}

void Analytics::AppStarted() {}
void Analytics::GameplayFinished() {}
void Analytics::LinkOpened() {}

void Analytics::ResetForTests() { _initialized = false; }

} // namespace Korvane::SDK
