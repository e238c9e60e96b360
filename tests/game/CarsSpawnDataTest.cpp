// The weighted car type draw, and the level data assets as designers write
// them.
#include <array>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <unistd.h>

#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/platform/Paths.h"
#include "engine/platform/Resources.h"
#include "engine/serialize/Prefab.h"
#include "game/level/CarsSpawnData.h"
#include "game/level/LevelData.h"

using Korvane::CarsSpawnData;
using Korvane::LevelData;

namespace {

// Data assets are objects, not values, so they travel by pointer.
std::unique_ptr<CarsSpawnData> WithWeights(std::initializer_list<float> weights) {
    // Only the weights are set, since the draw tests look at type numbers alone. Entry i of the
    // list becomes type i + 1, because type 0 is Main.
    auto data = std::make_unique<CarsSpawnData>();
    for (const float w : weights) {
        CarsSpawnData::Other other;
        other.Probabilty = w;
        data->otherCars.push_back(other);
    }
    return data;
}

} // namespace

// Two further kinds give draws from 1 to 300, a block of 100 for each type. Main owns 1 to 100. In
// a later block the kind is kept when r % 100 is at most 100 times its weight; otherwise the draw
// falls back to type 0.
TEST(CarTypeDraw, FullSweepWithWeightsHalfAndZero) {
    const auto data = WithWeights({0.5f, 0.0f});
    std::array<int, 3> counts{};
    for (int r = 1; r <= 300; ++r) {
        const int type = data->CarTypeFromDraw(r);
        ASSERT_GE(type, 0);
        ASSERT_LE(type, 2);
        ++counts[static_cast<size_t>(type)];
        int expected = 0;
        // With weight 0.5 the draws 101 to 150 pass, and so does 200, because its remainder is 0:
        // 51 in all.
        if (r > 100 && r <= 200 && r % 100 <= 50) expected = 1;
        // Weight 0 still passes at r = 300, where the remainder is 0; 201 to 299 fall back to
        // Main.
        if (r == 300) expected = 2;
        EXPECT_EQ(type, expected) << "r = " << r;
    }
    // Main's own 100 draws, 49 refused by the first further kind and 99 by the second: 100 + 49 +
    // 99 = 248.
    EXPECT_EQ(counts[0], 248);
    EXPECT_EQ(counts[1], 51);
    EXPECT_EQ(counts[2], 1);
}

// A single further kind occupies draws 101 to 200. The extra one is r = 200, whose remainder 0
// passes at each of these weights: 0.25 keeps 101 to 125 plus 200, so 26. At 0.99 the block is
// already full, which is why 0.99 and 1 both keep 100.
TEST(CarTypeDraw, AKindKeepsOneHundredTimesItsWeightPlusOneOfItsDraws) {
    struct Case {
        float weight;
        int kept;
    };
    for (const Case& c : {Case{0.0f, 1}, Case{0.1f, 11}, Case{0.25f, 26}, Case{0.5f, 51}, Case{0.98f, 99},
                          Case{0.99f, 100}, Case{1.0f, 100}}) {
        const auto data = WithWeights({c.weight});
        int kept = 0;
        for (int r = 101; r <= 200; ++r) kept += data->CarTypeFromDraw(r) == 1;
        EXPECT_EQ(kept, c.kept) << "weight " << c.weight;
    }
}

TEST(CarTypeDraw, WithoutFurtherKindsEveryDrawIsMain) {
    const auto data = WithWeights({});
    for (int r = 1; r <= 100; ++r) ASSERT_EQ(data->CarTypeFromDraw(r), 0) << r;
    Engine::Random::InitState(3);
    for (int i = 0; i < 1000; ++i) ASSERT_EQ(data->RandomCarType(), 0);
    // The range ends at 100 times the number of types, here 100, so 101 belongs to no type and
    // throws.
    EXPECT_THROW(data->CarTypeFromDraw(101), std::out_of_range);
}

TEST(CarTypeDraw, RandomDrawsFollowTheShares) {
    const auto data = WithWeights({0.5f, 0.0f});
    // A fixed seed gives the same sequence on each run, so the tolerances below cannot fail now
    // and then by chance.
    Engine::Random::InitState(20240611);
    constexpr int Draws = 300000;
    std::array<int, 3> counts{};
    for (int i = 0; i < Draws; ++i) ++counts[static_cast<size_t>(data->RandomCarType())];
    // Expected 248 : 51 : 1 of every 300; about five standard deviations.
    EXPECT_NEAR(counts[0], Draws * 248 / 300, 1100);
    // 51000 are expected with a standard deviation of sqrt(300000 * 0.17 * 0.83), about 206, so
    // 1100 is a little over five of them.
    EXPECT_NEAR(counts[1], Draws * 51 / 300, 1100);
    // Only r = 300 gives the second kind, so this also shows the top end is drawn.
    EXPECT_NEAR(counts[2], Draws / 300, 160);
}

// Type 0 gives Main and type n gives otherCars[n - 1], so 2 reaches the second entry. With two
// entries, 3 is the first index past the end.
TEST(CarTypeDraw, TemplateOfMapsTypeIndexToTheTemplate) {
    const auto data = WithWeights({0.5f, 0.2f});
    data->Main.SetPath("prefabs/Car");
    data->otherCars[1].CarTemplate.SetPath("prefabs/Taxi");
    EXPECT_EQ(data->TemplateOf(0).path(), "prefabs/Car");
    EXPECT_EQ(data->TemplateOf(2).path(), "prefabs/Taxi");
    EXPECT_THROW(data->TemplateOf(3), std::out_of_range);
}

TEST(CarsSpawnDataOther, TextFormNamesTheTemplateAndWeight) {
    auto taxi = std::make_shared<Engine::Prefab>();
    taxi->SetName("Taxi");
    CarsSpawnData::Other other;
    other.Probabilty = 0.5f;
    // With no template there is no name to show, so the text falls back to the type name.
    EXPECT_EQ(other.ToString(), "Korvane::CarsSpawnData::Other");
    other.CarTemplate = Engine::AssetRef<Engine::Prefab>(taxi);
    EXPECT_EQ(other.ToString(), "Taxi(0.5)");
    other.Probabilty = 0.0f;
    EXPECT_EQ(other.ToString(), "Taxi(0)");
}

TEST(LevelData, GoalSentenceAndDefaults) {
    LevelData level;
    EXPECT_EQ(level.CarNeeded, 20);
    EXPECT_EQ(level.Goal(), "Safely guide 20 cars to their destination.");
    level.CarNeeded = 35;
    EXPECT_EQ(level.Goal(), "Safely guide 35 cars to their destination.");
}

TEST(LevelData, LoadsFromDesignerAssets) {
    namespace fs = std::filesystem;
    // The process id keeps test processes running at the same time out of each other's folder.
    const fs::path root = fs::temp_directory_path() / ("korvane-leveldata-" + std::to_string(::getpid()));
    fs::create_directories(root / "Data/LevelData");
    fs::create_directories(root / "Data/Spawn");
    fs::create_directories(root / "prefabs");
    // The folders must exist already, as ofstream does not create them. The temporary stream
    // closes at the end of the statement, so each file is complete before anything is loaded.
    const auto write = [&](const fs::path& rel, const std::string& text) { std::ofstream(root / rel) << text; };
    write("Data/LevelData/Level1.asset.json",
          R"({"type": "Korvane::LevelData", "Location": "City_Lisbon", "CarNeeded": 25, "SpawnData": "Data/Spawn/Mixed"})");
    // CarNeeded and SpawnData are left out on purpose: the load must keep the default of 20 and an
    // empty reference, without logging anything.
    write("Data/LevelData/Level2.asset.json", R"({"type": "Korvane::LevelData", "Location": "City_Oslo"})");
    write("Data/Spawn/Mixed.asset.json", R"({"type": "Korvane::CarsSpawnData", "Main": "prefabs/Car",
          "otherCars": [{"CarTemplate": "prefabs/Taxi", "Probabilty": 0.25}]})");
    write("prefabs/Car.prefab.json", R"({"name": "Car"})");
    write("prefabs/Taxi.prefab.json", R"({"name": "Taxi"})");

    const fs::path savedAssets = Engine::Paths::AssetsPath();
    Engine::Paths::SetAssetsPath(root);
    // Unloading after the switch keeps assets loaded under the old root out of this test; the
    // second unload below does the same for later tests.
    Engine::Resources::UnloadAll();
    {
        Engine::Log::Capture cap;
        const auto level = Engine::Resources::Load<LevelData>("Data/LevelData/Level1");
        ASSERT_NE(level, nullptr);
        EXPECT_EQ(level->Location, "City_Lisbon");
        EXPECT_EQ(level->CarNeeded, 25);
        ASSERT_TRUE(level->SpawnData);
        const CarsSpawnData& spawn = *level->SpawnData.Get();
        EXPECT_EQ(spawn.Main->name(), "Car");
        ASSERT_EQ(spawn.otherCars.size(), 1u);
        EXPECT_EQ(spawn.otherCars[0].ToString(), "Taxi(0.25)");

        const auto plain = Engine::Resources::Load<LevelData>("Data/LevelData/Level2");
        ASSERT_NE(plain, nullptr);
        EXPECT_EQ(plain->CarNeeded, 20);
        EXPECT_FALSE(plain->SpawnData);
        // The message is evaluated only on failure, when the list has an entry, so front() is
        // never called on an empty list.
        EXPECT_TRUE(cap.Entries().empty()) << cap.Entries().front().text;
    }
    Engine::Resources::UnloadAll();
    Engine::Paths::SetAssetsPath(savedAssets);
    std::error_code ec;
    // The error_code form reports a failed removal instead of throwing, so clean-up cannot fail
    // the test.
    fs::remove_all(root, ec);
}
