// The fixed tables that scenes and animator assets must agree with.
#include <cstdint>
#include <string_view>

#include <gtest/gtest.h>

#include "engine/anim/AnimatorHash.h"
#include "engine/core/Layers.h"
#include "engine/platform/Paths.h"
#include "game/traffic/CarStatus.h"
#include "game/level/Constant.h"

using Korvane::CarStatus;
using Korvane::Constant;

// Pins down constants that data outside the code depends on: drawing orders, animation ids, car
// status values, collision layer masks and tags. The first tests compare fixed tables with literal
// values or name hashes, so a renumbering or renaming shows up here. The mask tests replace the
// global project settings and read the masks again, then reload the settings, which other tests
// share.
TEST(Constant, DrawingOrdersStackShadowsCarsStatusAndLights) {
    using O = Constant::LayerOrder;
    struct Case {
        int order, expected;
        const char* name;
    };
    // Each bridge order is its road order plus 10, as in Car_Road 6 and Car_Bridge 16. The highest
    // road order is 10 and the lowest bridge order 11, so whatever is on a bridge draws over
    // whatever is on the road, and Airplane at 21 over both.
    for (const Case& c : {Case{O::Road, 1, "Road"}, Case{O::Bridge, 11, "Bridge"}, Case{O::Car_Road, 6, "Car_Road"},
                          Case{O::Car_Bridge, 16, "Car_Bridge"}, Case{O::Shadow_Road, 2, "Shadow_Road"},
                          Case{O::Shadow_Bridge, 12, "Shadow_Bridge"}, Case{O::Status_Road, 7, "Status_Road"},
                          Case{O::Status_Bridge, 17, "Status_Bridge"},
                          Case{O::TrafficLight_Road, 10, "TrafficLight_Road"},
                          Case{O::TrafficLight_Bridge, 20, "TrafficLight_Bridge"}, Case{O::Airplane, 21, "Airplane"}})
        EXPECT_EQ(c.order, c.expected) << c.name;
}

TEST(Constant, AnimationIdsAreTheHashesOfTheBoundNames) {
    using A = Constant::Animations;
    struct Case {
        int32_t id;
        std::string_view name;
    };
    // The id is a hash of the exact string, so the string counts and not the constant's name: Tick
    // is bound to "NearEnd" and Crashed_Start to "Status_Crash_Start". Changing a single letter
    // gives another id.
    for (const Case& c : {Case{A::Light_Yellow, "Yellow"}, Case{A::Light_Red, "Red"}, Case{A::Light_Green, "Green"},
                          Case{A::TrainLight_Toggle, "Toggle"}, Case{A::CarStatus::Null, "Null"},
                          Case{A::CarStatus::Moving, "Moving"}, Case{A::CarStatus::Waiting, "Waiting"},
                          Case{A::CarStatus::VIP, "VIP"}, Case{A::CarStatus::Breakdown, "Breadown"},
                          Case{A::CarStatus::Breadown_Start, "Status_Breakdown_Start"},
                          Case{A::CarStatus::Breakdown_Tag, "Status_Breakdown_Tag"},
                          Case{A::CarStatus::Crashed, "Crashed"},
                          Case{A::CarStatus::Crashed_Start, "Status_Crash_Start"}, Case{A::CarStatus::Tick, "NearEnd"},
                          Case{A::UI::Progress_Gain, "Progress_Gain"}, Case{A::UI::Progress_Lose, "Progress_Lose"},
                          Case{A::UI::UI_Cross, "Cross"}})
        EXPECT_EQ(c.id, Engine::StringToHash(c.name)) << c.name;
}

TEST(Constant, CarStatusValuesAndNamesAreStable) {
    const auto& names = Engine::EnumNames<CarStatus>::values;
    // An assertion, because the loop below reads entries 0 to 4 and must not run on a shorter
    // table.
    ASSERT_EQ(std::size(names), 5u);
    const std::string_view expected[] = {"Normal", "Angry", "VIP", "Damaged", "Dead"};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(names[i].first, expected[i]);
        // The values must run from 0 without gaps in table order, so a new status can only be
        // added at the end, together with the count above.
        EXPECT_EQ(static_cast<int32_t>(names[i].second), i);
    }
}

TEST(ConstantLayerMasks, AreBuiltFromTheLayerNamesWhenFirstRead) {
    Engine::ProjectSettings::Set({}, {{8, "CarCollisionLayer1"}, {9, "CarCollisionLayer2"}});
    // Reading the constant as a LayerMask looks the name up in the current settings. Layer number
    // 8 becomes bit 8, a mask of 256.
    const Engine::LayerMask road = Constant::LayerMasks::CollisionLayer1;
    EXPECT_EQ(road.value, 1 << 8);
    EXPECT_EQ(Constant::LayerMasks::CollisionLayer2.value(), 1 << 9);

    // Settings loaded again are followed; a missing name gives no bits.
    Engine::ProjectSettings::Set({}, {{3, "CarCollisionLayer2"}});
    EXPECT_EQ(Constant::LayerMasks::CollisionLayer1.value(), 0);
    EXPECT_EQ(Constant::LayerMasks::CollisionLayer2.value(), 1 << 3);
    // Replaces the made-up layers, which would otherwise stay in the global settings for later
    // tests.
    Engine::ProjectSettings::Reload();
}

TEST(ConstantLayerMasks, TheProjectSettingsDefineBothCarLayersAndEveryTag) {
    // The path is set before the reload so that the settings come from the shipped assets.
    Engine::Paths::SetAssetsPath(KORVANE_ASSETS_DIR);
    Engine::ProjectSettings::Reload();
    // A name missing from the settings gives 0, so a non-zero mask proves that the layer is
    // defined. The last comparison shows that the two names do not share one layer.
    EXPECT_NE(Constant::LayerMasks::CollisionLayer1.value(), 0);
    EXPECT_NE(Constant::LayerMasks::CollisionLayer2.value(), 0);
    EXPECT_NE(Constant::LayerMasks::CollisionLayer1.value(), Constant::LayerMasks::CollisionLayer2.value());

    using T = Constant::Tags;
    for (const std::string_view tag : {T::Vehicle, T::ExtraVehicle, T::LayerChanger, T::RoadEnd, T::TrafficLight,
                                       T::TrafficLightLeave, T::TrafficLightCenter, T::TrafficLightSee, T::TickState,
                                       T::CarZoom})
        EXPECT_TRUE(Engine::ProjectSettings::IsKnownTag(tag)) << tag;
}
