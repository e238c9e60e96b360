// What the interface costs the processor each frame.
//
//   Interface/Frame          a busy screen (60 labels in several scripts, 40
//                            images: plain, sliced, filled) laid out, its
//                            taps tested and its geometry built, once the
//                            glyph atlas is warm (no label changes)
//   Interface/FrameOneLabel  the same with one label (a countdown) changing
//                            its text every frame
//   FirstUse/<script>        the first label in a script whose font was not
//                            yet opened: opening the font, shaping, and
//                            rasterising its glyphs (runs once)
//
//   bench_InterfaceBench [--benchmark_filter=...]
#include <chrono>
#include <memory>
#include <string>

#include <benchmark/benchmark.h>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteBatcher.h"
#include "engine/render/TextureCache.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/GlyphAtlas.h"
#include "engine/ui/GraphicRaycaster.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIDrawList.h"

namespace {

using namespace Engine;

// Builds one child of the given parent and places it by pixel offset. Both anchors are pinned to
// the single point {0, 1}, so callers give offsets from one corner: x grows to the right and y is
// negative going down. The returned pointer is for further set-up by the caller, which reaches the
// object through it to add an Image or Text.
RectTransform* Element(GameObject& parent, const std::string& name, Vector2 at, Vector2 size) {
    GameObject* g = GameObject::Create(name);
    g->transform().SetParent(&parent.transform(), false);
    auto* rt = g->AddComponent<RectTransform>();
    rt->anchorMin = rt->anchorMax = {0, 1};
    rt->anchoredPosition = at;
    rt->sizeDelta = size;
    return rt;
}

// The shared scene of the two Interface benchmarks. The runtime is the first member, so it exists
// before the constructor body creates any object and is destroyed after the batcher and the cache.
struct Screen60x40 {
    Runtime rt;
    Text* countdown = nullptr;
    Screen60x40() {
        Screen::SetSize(1080, 1920);
        GameObject* canvas = GameObject::Create("Canvas");
        canvas->AddComponent<RectTransform>();
        canvas->AddComponent<Canvas>();
        auto* scaler = canvas->AddComponent<CanvasScaler>();
        scaler->uiScaleMode = CanvasScaler::ScaleMode::ScaleWithScreenSize;
        // The reference equals the size set above, so the scale works out at 1 and the positions
        // below can be read as screen pixels.
        scaler->referenceResolution = {1080, 1920};
        canvas->AddComponent<GraphicRaycaster>();
        const char* samples[] = {"Level Select", "Rush Hour", "<b>3</b> / 20", "开始游戏", "プレイ", "플레이",
                                 "Играть", "Tiếng Việt", "Türkçe", "العب 3 مرات", "<color=#E67E22>Paused</color>",
                                 "Continue"};
        for (int i = 0; i < 40; ++i) {
            // Five columns by eight rows: image 7 is column 2 of row 1, at (460, -320).
            RectTransform* r = Element(*canvas, "Image" + std::to_string(i), {60.0f + (i % 5) * 200, -100.0f - (i / 5) * 220}, {180, 180});
            auto* img = r->gameObject().AddComponent<Image>();
            // The remainder picks the kind, ten images of each: 0 stays a plain Image with no
            // sprite, 1 is sliced, 2 and 3 are filled.
            if (i % 4 == 1) {
                img->sprite = AssetRef<Sprite>(std::string("sprites/ui/panel_rounded"));
                img->type = Image::Type::Sliced;
            } else if (i % 4 == 2) {
                img->sprite = AssetRef<Sprite>(std::string("sprites/ui/ring"));
                img->type = Image::Type::Filled;
                img->SetFillAmount(0.6f);
            } else if (i % 4 == 3) {
                img->sprite = AssetRef<Sprite>(std::string("sprites/ui/progress_fill"));
                img->type = Image::Type::Filled;
                // The ring above keeps the default fill method; this one sets it, so two kinds of
                // fill geometry are built.
                img->fillMethod = Image::FillMethod::Horizontal;
                img->SetFillAmount(0.4f);
            }
        }
        for (int i = 0; i < 60; ++i) {
            // Three columns by twenty rows: label 59 is column 2 of row 19, at (720, -1770), still
            // within the 1920 height.
            RectTransform* r = Element(*canvas, "Label" + std::to_string(i), {40.0f + (i % 3) * 340, -60.0f - (i / 3) * 90}, {320, 80});
            auto* t = r->gameObject().AddComponent<Text>();
            // Twelve samples over sixty labels, so each text appears five times.
            t->text = samples[i % 12];
            t->fontSize = 40;
            t->alignment = Text::TextAlignment::Center;
            // Half of the labels take part in the tap test, the other half are drawn only.
            t->raycastTarget = i % 2 == 0;
            if (i == 0) countdown = t;
        }
        // The batcher and cache are declared further down, but members are constructed before this
        // body runs, so calling Frame() here is valid.
        Frame(); // warms the glyph atlas
    }
    SpriteBatcher batcher;
    TextureCache cache;
    // One frame in order: the tap test with the pointer at the screen's centre, then the draw
    // list, then the batches. Clear() has to come first, or each frame would add its items to
    // those of the one before.
    void Frame() {
        EventSystem::Process(false, false, false, {540, 960});
        batcher.Clear();
        UIDrawList::BuildInto(batcher, &cache);
        batcher.Build();
    }
};

void InterfaceFrame(benchmark::State& state) {
    Log::SetConsoleEnabled(false);
    Screen60x40 screen;
    // Read after the constructor's warming frame, so the counter below covers only glyphs
    // rasterised inside the timed loop.
    const int64_t rasterBefore = GlyphAtlas::Instance().rasterized();
    for (auto _ : state) {
        screen.Frame();
        benchmark::DoNotOptimize(screen.batcher.vertices().data());
    }
    // Items and batches describe the last frame alone, as each frame starts from a cleared
    // batcher.
    state.counters["items"] = static_cast<double>(screen.batcher.items().size());
    state.counters["batches"] = static_cast<double>(screen.batcher.batches().size());
    state.counters["glyphsRasterised"] = static_cast<double>(GlyphAtlas::Instance().rasterized() - rasterBefore);
}
BENCHMARK(InterfaceFrame)->Name("Interface/Frame")->Unit(benchmark::kMicrosecond);

void InterfaceFrameOneLabel(benchmark::State& state) {
    Log::SetConsoleEnabled(false);
    Screen60x40 screen;
    int seconds = 0;
    for (auto _ : state) {
        // The remainder is taken before the addition, so the text runs from 29:10 to 29:59 and
        // then starts again. It always has two digits after the colon, so its length stays the
        // same while its content differs from the frame before.
        screen.countdown->text = "29:" + std::to_string(10 + seconds++ % 50);
        screen.Frame();
        benchmark::DoNotOptimize(screen.batcher.vertices().data());
    }
}
BENCHMARK(InterfaceFrameOneLabel)->Name("Interface/FrameOneLabel")->Unit(benchmark::kMicrosecond);

// The scene is set up before the loop, so the reported time holds the layout() call and nothing
// else. Registrations ask for one iteration, because a second would find the font already open.
void FirstUse(benchmark::State& state, const char* font, const char* text) {
    Log::SetConsoleEnabled(false);
    Runtime rt;
    Screen::SetSize(1080, 1920);
    GameObject* canvas = GameObject::Create("Canvas");
    canvas->AddComponent<RectTransform>();
    canvas->AddComponent<Canvas>();
    RectTransform* r = Element(*canvas, "Label", {40, -100}, {1000, 200});
    auto* t = r->gameObject().AddComponent<Text>();
    t->font = AssetRef<Font>(std::string(font));
    t->text = text;
    t->fontSize = 48;
    Canvas::ForceUpdateCanvases();
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        t->layout();
        const auto end = std::chrono::steady_clock::now();
        // Manual time is given in seconds, which is what a plain duration of double holds.
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    }
    // Asks for the layout again outside the timed span, just to count its glyphs.
    state.counters["glyphs"] = static_cast<double>(t->layout().glyphs.size());
}
BENCHMARK_CAPTURE(FirstUse, Latin, "Fonts/NotoSans", "Bring twenty cars home")
    ->Name("FirstUse/Latin")->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(FirstUse, Chinese, "Fonts/WenQuanYiMicroHei", "安全引导二十辆车抵达目的地")
    ->Name("FirstUse/Chinese")->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(FirstUse, Arabic, "Fonts/NotoSansArabic", "أوصِل 20 من السيارات إلى وجهتها بأمان")
    ->Name("FirstUse/Arabic")->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
