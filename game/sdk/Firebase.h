#pragma once
// Readiness flags of the remote-data start-up. No remote service is connected:
// Init only marks the dependency check as under way, so the data never counts
// as fetched and OnDataFetched callbacks wait.

#include <functional>

namespace Korvane::SDK {

class Firebase {
public:
    Firebase() = delete;

    static inline bool Initialized = false;
    static inline bool DataFetched = false;

    static void Init();
    // Stores the callback, and calls it at once when the data is already fetched.
    static void SetOnDataFetched(std::function<void()> callback);

    static bool ErrorDetected() { return _errorDetected; }
    static bool FetchingDependencies() { return _fetchingDependencies; }

    static void ResetForTests();

private:
    static inline bool _errorDetected = false;
    static inline bool _fetchingDependencies = false;
    static inline std::function<void()> _onDataFetched;
};

} // namespace Korvane::SDK
