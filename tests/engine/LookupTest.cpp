// Component lookups that remember their answers, casts that remember where a
// base sits, and the frame loop's lists of behaviours with their own calls:
// each must answer exactly as a fresh search would.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/TypeCast.h"

using namespace Engine;

namespace {

std::vector<std::string> gCalls;

// An interface a behaviour takes on beside Behaviour, so its base sits at an
// offset inside the object.
class ITapTarget {
public:
    virtual ~ITapTarget() = default;
    virtual int Taps() const = 0;
};

class Plain : public Behaviour {};
class Tappable : public Behaviour, public ITapTarget {
public:
    int Taps() const override { return 7; }
};
class TappableCounter final : public Tappable {
public:
    int count = 0;
    int Taps() const override { return count; }
};

class OnlyFixed : public Behaviour {
public:
    std::string label;
    void FixedUpdate() override { gCalls.push_back(label + ".Fixed"); }
};
class OnlyLate : public Behaviour {
public:
    std::string label;
    void LateUpdate() override { gCalls.push_back(label + ".Late"); }
};
class All : public Behaviour {
public:
    std::string label;
    void FixedUpdate() override { gCalls.push_back(label + ".Fixed"); }
    void Update() override { gCalls.push_back(label + ".Update"); }
    void LateUpdate() override { gCalls.push_back(label + ".Late"); }
};
// Inherits its calls from All without declaring any.
class AllAgain final : public All {};

class LookupTest : public ::testing::Test {
protected:
    void SetUp() override { gCalls.clear(); }
    Runtime rt;
};

} // namespace

TEST_F(LookupTest, CastsAgreeWithTheLanguagesOwnForEveryPair) {
    GameObject* g = GameObject::Create("g");
    std::vector<Component*> parts{&g->transform(), g->AddComponent<Plain>(), g->AddComponent<Tappable>(),
                                  g->AddComponent<TappableCounter>()};
    // Twice: the first round fills the remembered offsets, the second reads them.
    for (int round = 0; round < 2; ++round) {
        for (Component* c : parts) {
            SCOPED_TRACE(std::string(typeid(*c).name()) + " round " + std::to_string(round));
            EXPECT_EQ(FastCast<Behaviour>(c), dynamic_cast<Behaviour*>(c));
            EXPECT_EQ(FastCast<ITapTarget>(c), dynamic_cast<ITapTarget*>(c));
            EXPECT_EQ(FastCast<Tappable>(c), dynamic_cast<Tappable*>(c));
            EXPECT_EQ(FastCast<TappableCounter>(c), dynamic_cast<TappableCounter*>(c));
            EXPECT_EQ(FastCast<Transform>(c), dynamic_cast<Transform*>(c));
            EXPECT_EQ(IsExactly<Tappable>(c), typeid(*c) == typeid(Tappable));
        }
    }
    auto* counter = static_cast<TappableCounter*>(parts[3]);
    counter->count = 3;
    ASSERT_NE(FastCast<ITapTarget>(parts[3]), nullptr);
    EXPECT_EQ(FastCast<ITapTarget>(parts[3])->Taps(), 3) << "the interface reached through the offset is the object's";
    EXPECT_EQ(FastCast<ITapTarget>(static_cast<Component*>(nullptr)), nullptr);
}

TEST_F(LookupTest, RememberedLookupsFollowComponentsComingAndGoing) {
    GameObject* g = GameObject::Create("g");
    EXPECT_EQ(g->GetComponent<Tappable>(), nullptr);
    EXPECT_EQ(g->GetComponent<ITapTarget>(), nullptr);

    auto* second = g->AddComponent<TappableCounter>();
    EXPECT_EQ(g->GetComponent<Tappable>(), second) << "a component added after a miss is found";
    EXPECT_EQ(g->GetComponent<ITapTarget>(), static_cast<ITapTarget*>(second));

    // More types asked for than the object remembers: answers stay right.
    EXPECT_EQ(g->GetComponent<Plain>(), nullptr);
    EXPECT_EQ(g->GetComponent<All>(), nullptr);
    EXPECT_EQ(g->GetComponent<OnlyFixed>(), nullptr);
    EXPECT_EQ(g->GetComponent<Transform>(), &g->transform());
    EXPECT_EQ(g->GetComponent<Tappable>(), second);

    Object::Destroy(second);
    EXPECT_EQ(g->GetComponent<Tappable>(), nullptr) << "marked for destruction: no longer found, this frame already";
    auto* third = g->AddComponent<Tappable>();
    EXPECT_EQ(g->GetComponent<Tappable>(), third);
    rt.Step(0.0f); // the marked one goes
    EXPECT_EQ(g->GetComponent<Tappable>(), third);
    EXPECT_EQ(g->GetComponents<Tappable>(), (std::vector<Tappable*>{third}));
    Object::Destroy(third);
    rt.Step(0.0f);
    EXPECT_EQ(g->GetComponent<Tappable>(), nullptr);
    EXPECT_EQ(g->GetComponent<ITapTarget>(), nullptr);
}

TEST_F(LookupTest, FrameCallsReachOnlyTheirOwnersInTheOrderAdded) {
    GameObject* g = GameObject::Create("g");
    g->AddComponent<OnlyLate>()->label = "late";
    g->AddComponent<Plain>();
    g->AddComponent<All>()->label = "all";
    g->AddComponent<OnlyFixed>()->label = "fixed";
    g->AddComponent<AllAgain>()->label = "again";
    // Made by name, as scene files make them.
    auto* byName = dynamic_cast<Behaviour*>(g->AddComponent("Engine::UI::Canvas"));
    ASSERT_NE(byName, nullptr);
    EXPECT_EQ(byName->frameCalls(), 0) << "a canvas has none of the three calls of its own";
    EXPECT_EQ(FrameCallsOf<AllAgain>(), Behaviour::CallsAll) << "inherited calls count as the type's own";
    EXPECT_EQ(FrameCallsOf<OnlyLate>(), Behaviour::CallsLateUpdate);

    rt.Step(0.02f); // exactly one fixed step
    EXPECT_EQ(gCalls, (std::vector<std::string>{"all.Fixed", "fixed.Fixed", "again.Fixed", "all.Update", "again.Update",
                                                "late.Late", "all.Late", "again.Late"}));

    // One going in the middle keeps the others' order, this frame and later.
    gCalls.clear();
    Object::Destroy(g->GetComponent<OnlyFixed>());
    g->GetComponent<OnlyLate>()->SetEnabled(false);
    rt.Step(0.02f);
    rt.Step(0.02f);
    EXPECT_EQ(gCalls, (std::vector<std::string>{"all.Fixed", "again.Fixed", "all.Update", "again.Update", "all.Late",
                                                "again.Late", "all.Fixed", "again.Fixed", "all.Update", "again.Update",
                                                "all.Late", "again.Late"}));
}
