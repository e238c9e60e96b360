#pragma once
// The stamina display: shows the points and the countdown to the next one,
// gives a point back each time the countdown runs out (catching up at once
// for a countdown that ran out long ago, as after the app comes back from
// the background), and offers three points for a rewarded video.

#include <optional>
#include <string>

#include "engine/core/Event.h"
#include "engine/core/GameObject.h"
#include "engine/core/Routine.h"
#include "engine/serialize/Reflector.h"
#include "engine/platform/Clock.h"

class TimeManager : public Engine::Behaviour {
public:
    static constexpr const char* FullPowerNotice = "倒计时，每隔30分钟增加一点体力。";
    static constexpr auto Interval = std::chrono::minutes(30);

    // Text labels (any component with a "text" field).
    Engine::Ref<Engine::Component> timeText;
    Engine::Ref<Engine::Component> powerText;
    // The button that shows the countdown panel for a moment.
    Engine::Ref<Engine::GameObject> showCountDown;
    Engine::Ref<Engine::GameObject> CountDown;
    std::string CountDownRewardKey = "CountDownRewardKey";

    // Restarts the countdown at 30 minutes and shows the points.
    void UpdateData();
    // A rewarded video; three points when it pays out.
    void AdCallback();
    // The tap of showCountDown: the countdown panel for 2 seconds.
    void OnShowCountDownClicked();

    // "29:59": whole minutes (hours folded in) and seconds, two digits each.
    static std::string FormatRemaining(Engine::Clock::Duration remaining);

    void Start() override;
    void Update() override;
    void OnDestroy() override;
    void Reflect(Engine::Reflector& r) override;

private:
    static Engine::Routine HideAfter(Engine::Ref<Engine::GameObject> panel, float seconds);
    void ShowTime(const std::string& text);
    void ShowPower(int power);

    std::optional<Engine::Event<>::Token> _listening;
    Engine::Coroutine _hideCountDown;
    std::string _shownTime;
    std::optional<int> _shownPower;
};
