#pragma once
// A deliberate error for checking that error reports arrive.

namespace Korvane::SDK {

class CrashLyticsTest {
public:
    CrashLyticsTest() = delete;

    // Logs the error "Test Exception please ignore".
    static void throwException();
};

} // namespace Korvane::SDK
