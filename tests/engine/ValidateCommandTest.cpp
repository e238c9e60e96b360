// `korvane validate` on the shipped assets and on a deliberately broken folder.
#include <array>
#include <cstdio>
#include <string>

#include <gtest/gtest.h>

#include <sys/wait.h>

namespace {

// Runs the korvane binary as a child process and checks what its validate command prints and
// returns. The helper starts it through the shell, joins both output streams into one string and
// returns that with the exit code; the tests expect 0 when nothing is wrong and 1 when problems
// are found.
struct Result {
    int exitCode;
    std::string output;
};

Result RunKorvane(const std::string& args) {
    const std::string command = std::string(KORVANE_BINARY) + " " + args + " 2>&1";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return {-1, ""};
    std::string output;
    std::array<char, 4096> buffer{};
    while (const size_t n = std::fread(buffer.data(), 1, buffer.size(), pipe)) output.append(buffer.data(), n);
    const int status = ::pclose(pipe);
    // pclose gives a wait status, not an exit code. A shell ended by a signal has no exit code and
    // becomes -1, which matches neither expected value.
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, output};
}

} // namespace

TEST(ValidateCommand, ShippedAssetsHaveNoProblems) {
    const Result r = RunKorvane("validate");
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_NE(r.output.find(" 0 problems"), std::string::npos) << r.output;
}

TEST(ValidateCommand, BrokenSceneIsNamedWithFileAndField) {
    const Result r = RunKorvane(std::string("validate ") + KORVANE_TEST_FIXTURES + "/validate/broken");
    EXPECT_EQ(r.exitCode, 1) << r.output;
    // Each message is searched for on its own, so their order and any other output do not matter.
    for (const char* expected : {
             "scenes/Bad.scene.json: object 'Map/Road' component 'Engine::SpriteRenderer': unknown field 'colour'",
             "scenes/Bad.scene.json: object 'Map/Road' component 'Engine::SpriteRenderer' field 'sortingOrder': "
             "expected a whole number, got a text",
             "scenes/Bad.scene.json: object 'Starter' component 'GameHelper::ActivateInTime' field "
             "'gameObjects[0]': reference to a missing object 'Map/Gone'",
         })
        EXPECT_NE(r.output.find(expected), std::string::npos) << "missing: " << expected << "\n" << r.output;
}
