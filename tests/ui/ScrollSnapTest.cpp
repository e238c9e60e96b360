// The snapping list: where it comes to rest after a slow drag and after a
// fling, what it reports on the way, centring at once, and switching off.
#include <cmath>
#include <string>
#include <vector>

#include "engine/ui/Button.h"
#include "engine/ui/ScrollSnap.h"
#include "tests/ui/UiWorld.h"

using namespace UiTesting;
using Engine::Vector2;

namespace {

// Ten entries 200 apart in a 600-high viewport in the middle of the screen.
std::string ListJson() {
    std::string entries;
    for (int i = 0; i < 10; ++i) {
        if (i) entries += ",";
        entries += R"({"name": "Entry)" + std::to_string(i) + R"(", "components": [
            {"component": "Engine::UI::RectTransform", "anchorMin": [0.5, 1], "anchorMax": [0.5, 1],
             "pivot": [0.5, 0.5], "anchoredPosition": [0, )" + std::to_string(-100 - 200 * i) + R"(], "sizeDelta": [500, 180]},
            {"component": "Engine::UI::Image"}, {"component": "Engine::UI::Button"}]})";
    }
    return R"({"name": "List", "components": [
        {"component": "Engine::UI::RectTransform", "sizeDelta": [600, 600]},
        {"component": "Engine::UI::Image", "color": [1, 1, 1, 0]},
        {"component": "Engine::UI::RectMask2D"},
        {"component": "Engine::UI::ScrollSnap", "content": "List/Content", "startingIndex": 1}],
      "children": [{"name": "Content", "components": [
        {"component": "Engine::UI::RectTransform", "anchorMin": [0.5, 1], "anchorMax": [0.5, 1], "pivot": [0.5, 1],
         "sizeDelta": [600, 2000]}], "children": [)" +
           entries + "]}]}";
}

class ScrollSnapTest : public UiWorldTest {
protected:
    void SetUp() override {
        UiWorldTest::SetUp();
        Build(CanvasJson("Menu", 0, ListJson()));
        list = Get<Engine::ScrollSnap>("Menu/List");
        list->OnSelectionChanged.Subscribe([this](int i) { reported.push_back(i); });
        Step();
        reported.clear();
    }
    // A drag from the viewport's centre upwards, `dy` screen pixels a frame.
    void DragUp(int frames, float dy) {
        std::vector<Vector2> path;
        Vector2 p{540, 960};
        path.push_back(p);
        for (int i = 0; i < frames; ++i) path.push_back(p += Vector2{0, dy});
        Script->Drag(path);
        Step(static_cast<int>(path.size()) + 1);
    }
    void Settle() {
        for (int i = 0; i < 600 && (list->dragging() || list->velocity() != 0.0f || Offset() > 0.01f); ++i) Step();
    }
    // How far the selected entry's centre is from the viewport's.
    float Offset() const {
        Engine::Canvas::ForceUpdateCanvases();
        auto [lo, hi] = Corners("Menu/List/Content/Entry" + std::to_string(list->SelectedIndex()));
        return std::fabs((lo.y + hi.y) / 2 - 960.0f);
    }
    Engine::ScrollSnap* list = nullptr;
    std::vector<int> reported;
};

TEST_F(ScrollSnapTest, StartsCentredOnItsStartingEntry) {
    EXPECT_EQ(list->SelectedIndex(), 1);
    EXPECT_LT(Offset(), 0.01f);
}

TEST_F(ScrollSnapTest, ASlowDragSnapsToTheNearestEntryAndAFlingGoesFurther) {
    // 1.75 entries, slowly: no glide to speak of; rests on the nearest.
    DragUp(88, 4.0f);
    Settle();
    EXPECT_EQ(list->SelectedIndex(), 3);
    EXPECT_LT(Offset(), 0.01f) << "the list did not come to rest on an entry";
    EXPECT_EQ(reported, (std::vector<int>{2, 3})) << "each entry passed under the centre is reported once";

    // The same distance, fast: it glides on past several entries.
    reported.clear();
    DragUp(5, 70.0f);
    const int atRelease = list->SelectedIndex();
    Settle();
    EXPECT_GT(list->SelectedIndex(), atRelease + 1) << "a fling did not carry on";
    EXPECT_LE(list->SelectedIndex(), 9);
    EXPECT_LT(Offset(), 0.01f);

    // Flung hard the other way it stops at the first entry, not beyond.
    DragUp(6, -150.0f);
    Settle();
    EXPECT_EQ(list->SelectedIndex(), 0);
    EXPECT_LT(Offset(), 0.01f);
}

TEST_F(ScrollSnapTest, CentresAGivenEntryAtOnceAndIgnoresDragsWhileOff) {
    list->GoToScreen(7);
    EXPECT_EQ(list->SelectedIndex(), 7);
    EXPECT_LT(Offset(), 0.01f);
    list->GoToScreen(42);
    EXPECT_EQ(list->SelectedIndex(), 9) << "clamped to the last entry";

    list->SetEnabled(false);
    DragUp(20, 20.0f);
    Settle();
    EXPECT_EQ(list->SelectedIndex(), 9);
    list->SetEnabled(true);
    DragUp(102, -4.0f);
    Settle();
    EXPECT_EQ(list->SelectedIndex(), 7);
}

TEST_F(ScrollSnapTest, ADragThatStartsOnAnEntryDoesNotPressItsButton) {
    int clicks = 0;
    Get<Engine::Button>("Menu/List/Content/Entry1")->onClick.AddListener([&] { ++clicks; });
    DragUp(10, 12.0f);
    Settle();
    EXPECT_EQ(clicks, 0);
    TapAt({540, 960});
    EXPECT_EQ(clicks, list->SelectedIndex() == 1 ? 1 : 0);
}

} // namespace
