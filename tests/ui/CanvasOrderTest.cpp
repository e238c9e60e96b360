// Which canvases a frame gathers and in what order: lowest sorting order
// first, equal orders in the order the scenes' trees hold them, wherever in
// those trees the canvases sit.
#include <string>
#include <vector>

#include "engine/core/Scene.h"
#include "engine/ui/CanvasSet.h"
#include "ui/UiWorld.h"

using namespace Engine;

namespace {

class CanvasOrder : public UiTesting::UiWorldTest {
protected:
    static Canvas* AddCanvas(GameObject& g, int order) {
        auto* c = g.AddComponent<Canvas>();
        c->sortingOrder = order;
        return c;
    }
    static GameObject* Child(GameObject& parent, const std::string& name) {
        GameObject* g = GameObject::Create(name);
        g->transform().SetParent(&parent.transform());
        return g;
    }
    static std::vector<std::string> Gathered() {
        std::vector<std::string> names;
        for (const CanvasEntry& e : CanvasSet::Update()) names.push_back(e.canvas->gameObject().name());
        return names;
    }
};

} // namespace

TEST_F(CanvasOrder, SortingOrderFirstThenTheTreesOrderWithHiddenAndInnerCanvasesLeftOut) {
    GameObject* map = GameObject::Create("Map");
    GameObject* folder = GameObject::Create("Folder");
    GameObject* hud = Child(*Child(*folder, "Deep"), "Hud");        // a canvas two levels down a root
    AddCanvas(*hud, 5);
    AddCanvas(*Child(*hud, "HudInner"), 0);                           // drawn with the HUD
    auto* popup = Child(*hud, "Popup");
    AddCanvas(*popup, 9)->overrideSorting = true;                      // its own entry
    GameObject* early = Child(*map, "Early");                          // under the map, before the HUD's root
    AddCanvas(*early, 5);
    GameObject* off = GameObject::Create("Off");
    AddCanvas(*off, 1)->SetEnabled(false);
    AddCanvas(*Child(*off, "UnderOff"), 0);                            // hidden with its disabled parent
    GameObject* asleep = GameObject::Create("Asleep");
    AddCanvas(*asleep, 0);
    asleep->SetActive(false);
    GameObject* first = GameObject::Create("Back");
    AddCanvas(*first, -3);

    EXPECT_EQ(Gathered(), (std::vector<std::string>{"Back", "Early", "Hud", "Popup"}));

    // Moving a canvas in the tree moves it in the order of equal ones.
    early->transform().SetParent(nullptr);
    EXPECT_EQ(Gathered(), (std::vector<std::string>{"Back", "Hud", "Early", "Popup"}));
    early->transform().SetSiblingIndex(0);
    EXPECT_EQ(Gathered(), (std::vector<std::string>{"Back", "Early", "Hud", "Popup"}));

    // Kept across scene loads: the active scene's canvases come first.
    GameObject::DontDestroyOnLoad(early);
    EXPECT_EQ(Gathered(), (std::vector<std::string>{"Back", "Hud", "Early", "Popup"}));

    // A canvas marked for destruction is gone this frame already.
    Object::Destroy(hud);
    EXPECT_EQ(Gathered(), (std::vector<std::string>{"Back", "Early"}));
}
