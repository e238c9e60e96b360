// The input facade over scripted input and over the window's real events.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include "RenderTestSupport.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/input/Input.h"
#include "engine/input/InputState.h"
#include "engine/input/ScriptedInput.h"
#include "engine/input/SdlInput.h"
#include "engine/render/Camera.h"
#include "engine/render/Window.h"

namespace {

using Engine::Input;
using Engine::KeyCode;

// What the game's per-frame code sees, frame by frame.
struct Seen {
    // down and up are edges that last one frame, while held is the level between them; all three
    // can be true together when press and release arrive before the same frame.
    bool down, held, up;
    Engine::Vector3 position;
    bool backDown;
};

// Reads Input from inside Update, so it records what a behaviour sees during a step, not what is
// left after it. One entry per Update keeps the index in frames equal to the step number.
class Recorder : public Engine::Behaviour {
public:
    std::vector<Seen> frames;
    std::vector<bool> pauses;
    void Update() override {
        // The braces fill Seen by position and its first three fields are all bool, so swapping
        // two of these calls would still compile and silently mix up the results.
        frames.push_back({Input::GetMouseButtonDown(0), Input::GetMouseButton(0), Input::GetMouseButtonUp(0),
                          Input::mousePosition(), Input::GetKeyDown(KeyCode::Escape)});
    }
    void OnApplicationPause(bool paused) override { pauses.push_back(paused); }
};

class ScriptedInputTest : public ::testing::Test {
protected:
    void SetUp() override {
        Input::SetSource(script);
        recorder = Engine::GameObject::Create("Recorder")->AddComponent<Recorder>();
        // A warm-up step with nothing scripted; its frame is dropped next, so frames[0] in a test
        // is the first step after that test queued its input.
        rt.Step(0.02f);
        recorder->frames.clear();
    }
    Engine::Runtime rt;
    std::shared_ptr<Engine::ScriptedInput> script = std::make_shared<Engine::ScriptedInput>();
    Recorder* recorder = nullptr;
};

TEST_F(ScriptedInputTest, ATapIsDownAndHeldInOneFrameAndUpInTheNext) {
    // One call covers two frames: the release is held back until the step after the press, unlike
    // Press and Release called together, which land in the same step.
    script->Tap({120, 340});
    rt.StepFrames(3, 0.02f);
    const auto& f = recorder->frames;
    ASSERT_EQ(f.size(), 3u);
    EXPECT_TRUE(f[0].down);
    EXPECT_TRUE(f[0].held);
    EXPECT_FALSE(f[0].up);
    EXPECT_EQ(f[0].position, Engine::Vector3(120, 340, 0));
    EXPECT_FALSE(f[1].down);
    EXPECT_FALSE(f[1].held);
    EXPECT_TRUE(f[1].up);
    EXPECT_FALSE(f[2].down || f[2].held || f[2].up);
    EXPECT_TRUE(script->idle());
}

TEST_F(ScriptedInputTest, ADragIsDownOnceThenHeldAlongItsPath) {
    // Three points take three held frames, and the release needs a fourth, which stays at the last
    // point: x runs 10, 20, 30, 30.
    script->Drag({{10, 10}, {20, 15}, {30, 20}});
    rt.StepFrames(4, 0.02f);
    const auto& f = recorder->frames;
    ASSERT_EQ(f.size(), 4u);
    const bool expectDown[] = {true, false, false, false};
    const bool expectHeld[] = {true, true, true, false};
    const float expectX[] = {10, 20, 30, 30};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(f[i].down, expectDown[i]) << "frame " << i;
        EXPECT_EQ(f[i].held, expectHeld[i]) << "frame " << i;
        EXPECT_FLOAT_EQ(f[i].position.x, expectX[i]) << "frame " << i;
    }
    EXPECT_TRUE(f[3].up);
}

TEST_F(ScriptedInputTest, PressAndReleaseInOneFrameStillCountAsATouch) {
    script->Press({5, 5});
    script->Release();
    rt.Step(0.02f);
    ASSERT_EQ(recorder->frames.size(), 1u);
    EXPECT_TRUE(recorder->frames[0].down);
    // held must be true even though the button is already up again, or code that polls only
    // GetMouseButton would miss a touch shorter than a frame.
    EXPECT_TRUE(recorder->frames[0].held);
    EXPECT_TRUE(recorder->frames[0].up);
}

TEST_F(ScriptedInputTest, TheBackKeyIsDownForOneFrame) {
    // There is no matching release call: the down edge has to end by itself after one frame.
    script->PressKey(KeyCode::Escape);
    rt.StepFrames(3, 0.02f);
    ASSERT_EQ(recorder->frames.size(), 3u);
    EXPECT_TRUE(recorder->frames[0].backDown);
    EXPECT_FALSE(recorder->frames[1].backDown);
    EXPECT_FALSE(recorder->frames[2].backDown);
}

TEST(Input, WithoutASourceNothingIsPressed) {
    // Has to stay above the Runtime below, since it checks that the facade answers false instead
    // of needing a world.
    EXPECT_FALSE(Input::GetMouseButtonDown(0)); // no world at all
    Engine::Runtime rt;
    rt.Step(0.02f);
    EXPECT_FALSE(Input::GetMouseButtonDown(0));
    EXPECT_FALSE(Input::GetMouseButton(0));
    EXPECT_FALSE(Input::GetKeyDown(KeyCode::Escape));
    EXPECT_EQ(Input::mousePosition(), Engine::Vector3(0, 0, 0));
    // Only the primary button exists.
    auto script = std::make_shared<Engine::ScriptedInput>();
    // The source arrives after the world has already stepped once, and its press shows from the
    // next step on.
    Input::SetSource(script);
    script->Press({1, 1});
    rt.Step(0.02f);
    EXPECT_TRUE(Input::GetMouseButton(0));
    EXPECT_FALSE(Input::GetMouseButton(1));
}

// Events are built by hand and passed straight to SdlInput::Handle, so nothing here polls SDL's
// queue. Pointer and key results land in the test's own InputState, which means a test must call
// BeginFrame itself to end a frame; pause and quit are read from the recorder and the runtime
// instead.
class WindowEvents : public ::testing::Test {
protected:
    void SetUp() override {
        window = RenderTest::GLWindow();
        // A failed ASSERT leaves SetUp before *window is dereferenced, and GoogleTest then skips
        // the test body.
        ASSERT_NE(window, nullptr);
        input = std::make_unique<Engine::SdlInput>(*window);
        recorder = Engine::GameObject::Create("Recorder")->AddComponent<Recorder>();
        rt.Step(0.02f);
    }
    // Serves both press and release, which share SDL's button event layout. A which of 0 stands
    // for an ordinary mouse; SDL_TOUCH_MOUSEID marks an event SDL made from a touch.
    SDL_Event Mouse(Uint32 type, int x, int y, Uint32 which = 0) {
        SDL_Event e{};
        e.type = type;
        e.button.which = which;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = x;
        e.button.y = y;
        e.button.windowID = window->id();
        return e;
    }
    // SDL gives finger positions as fractions of the window from 0 to 1, with y downwards, not as
    // pixels like the mouse.
    SDL_Event Finger(Uint32 type, SDL_FingerID id, float x, float y) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.fingerId = id;
        e.tfinger.x = x;
        e.tfinger.y = y;
        return e;
    }
    SDL_Event WindowEvent(Uint8 which) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = which;
        e.window.windowID = window->id();
        return e;
    }
    Engine::Runtime rt;
    Engine::Window* window = nullptr;
    std::unique_ptr<Engine::SdlInput> input;
    Engine::InputState state;
    Recorder* recorder = nullptr;
};

TEST_F(WindowEvents, MouseMapsToThePointerFromTheBottomLeft) {
    int w = 0, h = 0;
    window->DrawableSize(w, h);
    input->Handle(Mouse(SDL_MOUSEBUTTONDOWN, 50, 20), state);
    EXPECT_TRUE(state.pointerDown());
    // SDL counts y from the top and the engine from the bottom: in a window 200 high, y 20 becomes
    // 180.
    EXPECT_EQ(state.pointerPosition(), Engine::Vector2(50, static_cast<float>(h - 20)));
    state.BeginFrame();
    input->Handle(Mouse(SDL_MOUSEBUTTONUP, 60, 30), state);
    EXPECT_TRUE(state.pointerUp());
    EXPECT_FALSE(state.pointerHeld());
    // SDL's mouse copies of touches are not a second pointer.
    state.BeginFrame();
    input->Handle(Mouse(SDL_MOUSEBUTTONDOWN, 10, 10, SDL_TOUCH_MOUSEID), state);
    EXPECT_FALSE(state.pointerDown());
}

TEST_F(WindowEvents, TheFirstFingerIsThePointerAndOthersAreIgnored) {
    int w = 0, h = 0;
    window->DrawableSize(w, h);
    input->Handle(Finger(SDL_FINGERDOWN, 7, 0.25f, 0.25f), state);
    EXPECT_TRUE(state.pointerDown());
    // The fraction is flipped before it is scaled: 0.25 from the top is 0.75 from the bottom, so a
    // 200 by 200 window gives (50, 150).
    EXPECT_EQ(state.pointerPosition(), Engine::Vector2(0.25f * w, 0.75f * h));
    state.BeginFrame();
    input->Handle(Finger(SDL_FINGERDOWN, 8, 0.9f, 0.9f), state);
    input->Handle(Finger(SDL_FINGERMOTION, 8, 0.8f, 0.8f), state);
    EXPECT_FALSE(state.pointerDown());
    EXPECT_EQ(state.pointerPosition(), Engine::Vector2(0.25f * w, 0.75f * h));
    // Lifting finger 8 must not end the press that finger 7 began, so a release has to be matched
    // by finger id.
    input->Handle(Finger(SDL_FINGERUP, 8, 0.8f, 0.8f), state);
    EXPECT_TRUE(state.pointerHeld());
    input->Handle(Finger(SDL_FINGERMOTION, 7, 0.5f, 0.5f), state);
    input->Handle(Finger(SDL_FINGERUP, 7, 0.5f, 0.5f), state);
    EXPECT_TRUE(state.pointerUp());
    EXPECT_EQ(state.pointerPosition(), Engine::Vector2(0.5f * w, 0.5f * h));
    // After the first finger lifts, a new one takes over.
    state.BeginFrame();
    input->Handle(Finger(SDL_FINGERDOWN, 9, 0.1f, 0.1f), state);
    EXPECT_TRUE(state.pointerDown());
}

TEST_F(WindowEvents, EscapeAndThePhoneBackButtonAreTheBackKey) {
    struct Case {
        SDL_Keycode key;
        SDL_Scancode scan;
        KeyCode expected;
    };
    const Case cases[] = {{SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, KeyCode::Escape},
                          {SDLK_AC_BACK, SDL_SCANCODE_AC_BACK, KeyCode::Escape},
                          {SDLK_q, SDL_SCANCODE_Q, KeyCode::Q},
                          {SDLK_5, SDL_SCANCODE_5, KeyCode::Alpha5}};
    for (const auto& c : cases) {
        // Two cases in a row expect Escape, so the edges of one case must be cleared before the
        // next begins.
        state.BeginFrame();
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = c.key;
        e.key.keysym.scancode = c.scan;
        input->Handle(e, state);
        EXPECT_TRUE(state.KeyDown(c.expected)) << c.key;
        e.key.repeat = 1; // held keys repeat; not a new press
        // Without this the edge of the first press would still be set, and the check below could
        // not tell a repeat from a new press.
        state.BeginFrame();
        input->Handle(e, state);
        EXPECT_FALSE(state.KeyDown(c.expected));
        e.type = SDL_KEYUP;
        e.key.repeat = 0;
        input->Handle(e, state);
        EXPECT_TRUE(state.KeyUp(c.expected));
    }
}

TEST_F(WindowEvents, MinimiseAndFocusLossPauseTheGameOncePerChange) {
    // Being minimised and lacking the focus are separate reasons to pause, and the game runs only
    // when neither holds. Six events therefore give four callbacks: the focus loss after
    // minimising and the restore without focus change nothing.
    input->Handle(WindowEvent(SDL_WINDOWEVENT_MINIMIZED), state);
    input->Handle(WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST), state);
    EXPECT_TRUE(input->paused());
    input->Handle(WindowEvent(SDL_WINDOWEVENT_RESTORED), state);
    EXPECT_TRUE(input->paused()); // still without the focus
    input->Handle(WindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED), state);
    EXPECT_FALSE(input->paused());
    input->Handle(WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST), state);
    input->Handle(WindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED), state);
    EXPECT_EQ(recorder->pauses, (std::vector<bool>{true, false, true, false}));

    // A finger held when the app goes away is let go.
    input->Handle(Mouse(SDL_MOUSEBUTTONDOWN, 5, 5), state);
    // No button-up event follows, so losing the focus has to produce the release itself; otherwise
    // the press would stay held after the return.
    input->Handle(WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST), state);
    EXPECT_TRUE(state.pointerUp());
    state.BeginFrame();
    EXPECT_FALSE(state.pointerHeld());
}

TEST_F(WindowEvents, ResizeReachesTheScreenAndClosingAsksToQuit) {
    RenderTest::ScreenSize keep(300, 300);
    // WindowEvent leaves the event's own size fields at zero, so the new size has to be asked from
    // the window.
    input->Handle(WindowEvent(SDL_WINDOWEVENT_SIZE_CHANGED), state);
    int w = 0, h = 0;
    window->DrawableSize(w, h);
    EXPECT_EQ(Engine::Screen::width(), w);
    EXPECT_EQ(Engine::Screen::height(), h);
    EXPECT_FALSE(rt.quitRequested());
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    input->Handle(quit, state);
    EXPECT_TRUE(rt.quitRequested());
}

} // namespace
