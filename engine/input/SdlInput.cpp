/*
 * Drains SDL's event queue once per Poll and hands each event to Handle. Mouse, finger and key
 * events become presses, moves and releases in the InputState, with positions converted to drawing
 * pixels from the bottom-left corner. Quit, background and window events let go of held input, set
 * the pause state or resize Screen. QueueTap feeds the same queue from the other end: it posts a
 * press, and the Poll that handles it posts the release for the Poll after.
 */
#include "engine/input/SdlInput.h"

#include <SDL2/SDL.h>

#include "engine/core/Runtime.h"
#include "engine/input/InputState.h"
#include "engine/render/Camera.h"
#include "engine/render/Window.h"

namespace Engine {

KeyCode SdlInput::MapKey(int key, int scancode) {
    // The back button is recognised by its scancode first, whatever keycode comes with it.
    if (scancode == SDL_SCANCODE_AC_BACK) return KeyCode::Escape;
    switch (key) {
    case SDLK_ESCAPE: return KeyCode::Escape;
    case SDLK_AC_BACK: return KeyCode::Escape;
    case SDLK_RETURN: return KeyCode::Return;
    case SDLK_SPACE: return KeyCode::Space;
    case SDLK_BACKSPACE: return KeyCode::Backspace;
    case SDLK_TAB: return KeyCode::Tab;
    case SDLK_LEFT: return KeyCode::LeftArrow;
    case SDLK_RIGHT: return KeyCode::RightArrow;
    case SDLK_UP: return KeyCode::UpArrow;
    case SDLK_DOWN: return KeyCode::DownArrow;
    default: break;
    }
    // Letters, digits and function keys map by offset, so 'c' becomes A + 2. This needs the
    // KeyCode values of each group to be consecutive and in the same order as SDL's.
    if (key >= SDLK_a && key <= SDLK_z) return static_cast<KeyCode>(static_cast<int>(KeyCode::A) + (key - SDLK_a));
    if (key >= SDLK_0 && key <= SDLK_9) return static_cast<KeyCode>(static_cast<int>(KeyCode::Alpha0) + (key - SDLK_0));
    if (key >= SDLK_F1 && key <= SDLK_F12) return static_cast<KeyCode>(static_cast<int>(KeyCode::F1) + (key - SDLK_F1));
    return KeyCode::None;
}

// Behaviours hear only of changes, so callers may repeat the same value freely.
void SdlInput::SetPaused(bool paused) {
    if (paused == _paused) return;
    _paused = paused;
    if (Runtime::HasCurrent()) Runtime::Current().SendApplicationPause(paused);
}

// Scales window units to drawing pixels and flips y. With a 400x300 window drawn at 800x600, a
// click at (100, 50) becomes (200, 600 - 100) = (200, 500). A window size of zero gives a scale of
// 1 instead of a division by zero.
void SdlInput::ToScreen(float wx, float wy, float& x, float& y) const {
    int ww = 0, wh = 0, dw = 0, dh = 0;
    _window.WindowSize(ww, wh);
    _window.DrawableSize(dw, dh);
    const float sx = ww > 0 ? static_cast<float>(dw) / static_cast<float>(ww) : 1.0f;
    const float sy = wh > 0 ? static_cast<float>(dh) / static_cast<float>(wh) : 1.0f;
    x = wx * sx;
    y = static_cast<float>(dh) - wy * sy;
}

void SdlInput::Poll(InputState& state) {
    SDL_Event event;
    while (SDL_PollEvent(&event)) Handle(event, state);
    // The press of a posted tap was handled in this frame: its release
    // comes in the next.
    if (_pressPosted) {
        _pressPosted = false;
        SDL_Event up{};
        up.type = SDL_MOUSEBUTTONUP;
        up.button.windowID = _window.id();
        up.button.which = 0;
        up.button.button = SDL_BUTTON_LEFT;
        up.button.state = SDL_RELEASED;
        up.button.clicks = 1;
        up.button.x = static_cast<int>(_tapX);
        up.button.y = static_cast<int>(_tapY);
        // Stays true until the end of the next Poll, which handles the release and then takes the
        // else branch; tapIdle reports the tap as finished only then.
        _releasePending = SDL_PushEvent(&up) == 1;
    } else {
        _releasePending = false;
    }
}

void SdlInput::QueueTap(const Vector2& screen) {
    int ww = 0, wh = 0, dw = 0, dh = 0;
    _window.WindowSize(ww, wh);
    _window.DrawableSize(dw, dh);
    // Back from drawing pixels (bottom-left) to window units (top-left).
    _tapX = dw > 0 ? screen.x * static_cast<float>(ww) / static_cast<float>(dw) : screen.x;
    // The inverse of ToScreen: with a 400x300 window drawn at 800x600, the point (200, 500) goes
    // back to (100, 50).
    _tapY = dh > 0 ? (static_cast<float>(dh) - screen.y) * static_cast<float>(wh) / static_cast<float>(dh) : screen.y;
    SDL_Event down{};
    down.type = SDL_MOUSEBUTTONDOWN;
    down.button.windowID = _window.id();
    down.button.which = 0;
    down.button.button = SDL_BUTTON_LEFT;
    down.button.state = SDL_PRESSED;
    down.button.clicks = 1;
    down.button.x = static_cast<int>(_tapX);
    down.button.y = static_cast<int>(_tapY);
    // If SDL does not accept the press, no release is posted either.
    _pressPosted = SDL_PushEvent(&down) == 1;
}

void SdlInput::Handle(const SDL_Event& e, InputState& state) {
    float x = 0, y = 0;
    switch (e.type) {
    case SDL_QUIT:
        // Closing the window is leaving the app: it goes to the background
        // (the level pauses, the stores save) and ends.
        state.ReleaseAll();
        SetPaused(true);
        if (Runtime::HasCurrent()) Runtime::Current().Quit();
        break;
    case SDL_APP_WILLENTERBACKGROUND:
    case SDL_APP_DIDENTERBACKGROUND:
        // The real releases may never arrive while the app is in the background, so everything is
        // let go now. When both background events come, the second changes nothing.
        state.ReleaseAll();
        SetPaused(true);
        break;
    case SDL_APP_DIDENTERFOREGROUND:
        SetPaused(false);
        break;
    case SDL_WINDOWEVENT:
        if (e.window.windowID != _window.id()) break;
        switch (e.window.event) {
        case SDL_WINDOWEVENT_SIZE_CHANGED: {
            int dw = 0, dh = 0;
            _window.DrawableSize(dw, dh);
            Screen::SetSize(dw, dh);
            break;
        }
        case SDL_WINDOWEVENT_MINIMIZED: _minimized = true; break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED:
        case SDL_WINDOWEVENT_SHOWN: _minimized = false; break;
        case SDL_WINDOWEVENT_FOCUS_LOST: _unfocused = true; break;
        case SDL_WINDOWEVENT_FOCUS_GAINED: _unfocused = false; break;
        default: break;
        }
        // Either flag alone keeps the app paused: a window that was minimised and lost the focus
        // resumes only after it is both restored and focused again.
        if (_minimized || _unfocused) state.ReleaseAll();
        SetPaused(_minimized || _unfocused);
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        // Touches arrive as fingers below; SDL's copies of them as mouse
        // clicks would count each tap twice.
        if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
        ToScreen(static_cast<float>(e.button.x), static_cast<float>(e.button.y), x, y);
        if (e.type == SDL_MOUSEBUTTONDOWN) state.PointerPress({x, y});
        else state.PointerRelease({x, y});
        break;
    case SDL_MOUSEMOTION:
        if (e.motion.which == SDL_TOUCH_MOUSEID) break;
        ToScreen(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y), x, y);
        state.PointerMove({x, y});
        break;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
        // Once the driving finger lifts, another finger still on the screen does not take over;
        // the pointer waits for a new touch.
        if (e.type == SDL_FINGERDOWN && !_fingerActive) {
            _fingerActive = true;
            _finger = e.tfinger.fingerId;
        } else if (!_fingerActive || e.tfinger.fingerId != _finger) {
            break; // only the first finger drives the pointer
        }
        int dw = 0, dh = 0;
        _window.DrawableSize(dw, dh);
        // Finger positions run 0..1 from the window's top-left corner.
        const Vector2 p{e.tfinger.x * static_cast<float>(dw), (1.0f - e.tfinger.y) * static_cast<float>(dh)};
        if (e.type == SDL_FINGERDOWN) state.PointerPress(p);
        else if (e.type == SDL_FINGERMOTION) state.PointerMove(p);
        else {
            state.PointerRelease(p);
            _fingerActive = false;
        }
        break;
    }
    case SDL_KEYDOWN:
        // InputState ignores repeats of a held key, but after ReleaseAll the key no longer counts
        // as held, and a repeat would look like a fresh press.
        if (e.key.repeat) break;
        state.KeyPress(MapKey(e.key.keysym.sym, e.key.keysym.scancode));
        break;
    case SDL_KEYUP:
        state.KeyRelease(MapKey(e.key.keysym.sym, e.key.keysym.scancode));
        break;
    default:
        break;
    }
}

} // namespace Engine
