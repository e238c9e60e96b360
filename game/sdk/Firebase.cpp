/*
 * Keeps a single callback, the latest one set, and guards Init so that repeated calls change
 * nothing.
 */
#include "game/sdk/Firebase.h"

namespace Korvane::SDK {

void Firebase::Init() {
    if (Initialized || _errorDetected || _fetchingDependencies) return;
    _fetchingDependencies = true;
}

void Firebase::SetOnDataFetched(std::function<void()> callback) {
    _onDataFetched = std::move(callback);
    // An empty callback clears the stored one and is not called.
    if (DataFetched && _onDataFetched) _onDataFetched();
}

void Firebase::ResetForTests() {
    Initialized = false;
    DataFetched = false;
    _errorDetected = false;
    _fetchingDependencies = false;
    _onDataFetched = nullptr;
}

} // namespace Korvane::SDK
