// The two singleton bases: who becomes the instance, what happens to
// duplicates, and how a missing instance is made.
#include <string>

#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/TypeRegistry.h"
#include "helper/Singleton.h"
#include "helper/SingletonBehaviour.h"

using namespace Engine;

namespace SingletonProbes {

// Adds nothing of its own, so it shows what the base's Awake does by itself.
struct Manager : GameHelper::Singleton<Manager> {};

// Its Awake replaces the one in the base, so it has to call Init() itself to become the instance.
// Reading Instance right after that call shows that registration is finished when Init() returns.
struct ManagerWithOwnAwake : GameHelper::Singleton<ManagerWithOwnAwake> {
    ManagerWithOwnAwake* seenInAwake = nullptr;
    void Awake() override {
        Init();
        seenInAwake = Instance.Get();
    }
};

struct Setting : GameHelper::SingletonBehaviour<Setting> {
    // Holds the answer of CheckInstance: true for the component that is the instance, false for a
    // duplicate that is being removed.
    bool kept = false;
    void Awake() override { kept = CheckInstance(); }
};

// Deliberately left out of the type registry, so that its name has to come from C++ itself.
struct UnregisteredSetting : GameHelper::SingletonBehaviour<UnregisteredSetting> {};

} // namespace SingletonProbes

// The registered name differs from the C++ name, so the tests can tell which of the two ends up in
// messages and object names.
ENGINE_REGISTER_TYPE(SingletonProbes::Setting, "Tests::HelperSetting")

using SingletonProbes::Manager;
using SingletonProbes::ManagerWithOwnAwake;
using SingletonProbes::Setting;
using SingletonProbes::UnregisteredSetting;

TEST(Singleton, NewestInstanceTakesOverAndIsNeverCleared) {
    Runtime rt;
    Log::Capture cap;
    auto* first = GameObject::Create("first")->AddComponent<Manager>();
    // No step is needed: adding a component to an active object runs its Awake at once, and that
    // sets the instance.
    EXPECT_EQ(Manager::Instance.Get(), first);
    auto* second = GameObject::Create("second")->AddComponent<Manager>();
    EXPECT_EQ(Manager::Instance.Get(), second);
    // Taking over from a living manager is silent, unlike the missing instance of
    // SingletonBehaviour, which logs an error.
    EXPECT_TRUE(cap.Entries().empty());

    // The dead manager stays referenced: the reference only tests false.
    Object::Destroy(&second->gameObject());
    rt.Step(0.02f);
    // The first manager is still alive at this point, yet the reference does not go back to it.
    EXPECT_FALSE(Manager::Instance) << "fell back to an older manager";
}

TEST(Singleton, SubclassAwakeSeesItselfAfterInit) {
    Runtime rt;
    auto* manager = GameObject::Create("manager")->AddComponent<ManagerWithOwnAwake>();
    EXPECT_EQ(manager->seenInAwake, manager);
}

TEST(SingletonBehaviour, MissingInstanceIsLoggedAndMadeOnAnObjectNamedAfterTheType) {
    Runtime rt;
    Log::Capture cap;
    Setting* made = Setting::Instance();
    ASSERT_NE(made, nullptr);
    ASSERT_EQ(cap.Entries().size(), 1u);
    EXPECT_EQ(cap.Entries()[0].level, LogLevel::Error);
    // The type's name and the text are joined without a space, and the test pins the message
    // exactly as it is logged.
    EXPECT_EQ(cap.Entries()[0].text, "Tests::HelperSettingis nothing");
    EXPECT_EQ(made->gameObject().name(), "Tests::HelperSetting");
    // The new component's Awake runs while Instance() is still making it. CheckInstance must
    // accept it there, or each repair would remove its own result.
    EXPECT_TRUE(made->kept) << "the made instance removed itself as a duplicate";

    EXPECT_EQ(Setting::Instance(), made);
    rt.Step(0.02f);
    EXPECT_EQ(Setting::Instance(), made);
    // Still one entry: the later calls found the made instance and did not complain again.
    EXPECT_EQ(cap.Entries().size(), 1u);
}

TEST(SingletonBehaviour, FindsAnActiveInstanceWithoutComplaint) {
    Runtime rt;
    Log::Capture cap;
    auto* placed = GameObject::Create("settings")->AddComponent<Setting>();
    EXPECT_TRUE(placed->kept);
    EXPECT_EQ(Setting::Instance(), placed);
    EXPECT_TRUE(cap.Entries().empty());
}

TEST(SingletonBehaviour, InactiveComponentsDoNotCount) {
    Runtime rt;
    GameObject* shelved = GameObject::Create("shelved");
    shelved->SetActive(false);
    auto* inactive = shelved->AddComponent<Setting>();
    // The capture starts after the inactive component was added, so the message it holds comes
    // from the Instance() call.
    Log::Capture cap;
    Setting* made = Setting::Instance();
    EXPECT_NE(made, inactive);
    EXPECT_TRUE(cap.Contains(LogLevel::Error, "Tests::HelperSettingis nothing"));
}

TEST(SingletonBehaviour, LaterDuplicatesRemoveThemselvesButNotTheirObjects) {
    Runtime rt;
    auto* first = GameObject::Create("first")->AddComponent<Setting>();
    GameObject* other = GameObject::Create("second");
    auto* duplicate = other->AddComponent<Setting>();
    EXPECT_TRUE(first->kept);
    // The duplicate is read before the step. Its removal is carried out by then, and the raw
    // pointer must not be used afterwards.
    EXPECT_FALSE(duplicate->kept);
    const Ref<GameObject> otherRef(other);
    rt.Step(0.02f);
    // Only the component goes. The object it sat on may carry other parts and has to survive.
    EXPECT_TRUE(otherRef);
    EXPECT_EQ(other->GetComponent<Setting>(), nullptr);
    EXPECT_EQ(Setting::Instance(), first);
}

TEST(SingletonBehaviour, HealsAfterItsInstanceIsDestroyed) {
    Runtime rt;
    auto* first = GameObject::Create("first")->AddComponent<Setting>();
    Object::Destroy(&first->gameObject());
    rt.Step(0.02f);
    // Starts after the instance is gone, so the captured error belongs to the lookup that replaces
    // it.
    Log::Capture cap;
    Setting* made = Setting::Instance();
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(cap.Contains(LogLevel::Error, "is nothing"));
    EXPECT_EQ(Setting::Instance(), made);
}

TEST(SingletonBehaviour, UnregisteredTypesAreNamedByTheirCxxName) {
    Runtime rt;
    Log::Capture cap;
    UnregisteredSetting* made = UnregisteredSetting::Instance();
    ASSERT_EQ(cap.Entries().size(), 1u);
    // An unregistered type is reported by its namespace-qualified C++ name, and the object made
    // for it gets the same name.
    EXPECT_EQ(cap.Entries()[0].text, "SingletonProbes::UnregisteredSettingis nothing");
    EXPECT_EQ(made->gameObject().name(), "SingletonProbes::UnregisteredSetting");
}
