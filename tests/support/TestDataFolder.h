#pragma once
// A fresh, empty data folder for the running test, named after it, beside
// the scratch folder the test program set up, and made the persistent data
// path. Returns the folder.
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "engine/platform/Paths.h"

namespace TestSupport {

inline std::filesystem::path UseFreshDataFolder(const std::string& area) {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "." + info->name();
    for (char& c : name)
        if (c == '/') c = '_';
    const auto folder = Engine::Paths::PersistentDataPath().parent_path() / area / name;
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    Engine::Paths::SetPersistentDataPath(folder);
    return folder;
}

} // namespace TestSupport
