// Language files: any bytes give a table of messages (and the lines that were
// skipped), never a crash; every kept key is in its normalized form, and a
// key that normalizes to nothing is reported.
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "text/LocalizationManager.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzSupport::DataFolder();
    std::vector<std::string> problems;
    const auto messages = Korvane::LocalizationManager::ParseMessages(FuzzSupport::Text(data, size), &problems);
    for (const auto& [key, text] : messages) {
        if (Korvane::LocalizationManager::StandarizeString(key) != key) __builtin_trap();
        if (key.empty() && problems.empty()) __builtin_trap();
    }
    return 0;
}
