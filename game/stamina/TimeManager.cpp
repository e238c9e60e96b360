/*
 * Runs the stamina countdown and its two labels. Update compares the stored due time with the
 * clock: until then it shows the time left, afterwards it adds points through PowerManager. That
 * change comes back through the handler subscribed in Start, which stores a new due time and shows
 * the points, so a change from elsewhere, such as a rewarded video, restarts the countdown too.
 */
#include "game/stamina/TimeManager.h"

#include <cstdio>

#include "engine/core/Log.h"
#include "engine/core/TypeRegistry.h"
#include "engine/ui/UIActions.h"
#include "game/stamina/DateEvents.h"
#include "game/stamina/PowerManager.h"
#include "services/KyxSDKManager.h"
#include "services/TextLabel.h"

namespace {

// Cut to whole seconds: at 12:00:00.7 the next point is due at 12:30:00.
Engine::Clock::TimePoint NextDue() {
    return std::chrono::floor<std::chrono::seconds>(Engine::Clock::Now() + TimeManager::Interval);
}

} // namespace

void TimeManager::UpdateData() {
    DateEvents::UpdateDatePair(CountDownRewardKey, NextDue());
    if (PowerManager::Instance) ShowPower(PowerManager::Instance->currentPower);
}

void TimeManager::AdCallback() {
    // Not bound to this display: the reward may arrive after it is gone.
    KyxSDK::KyxSDKManager::ShowReward([] {
        if (PowerManager::Instance) PowerManager::Instance->ChangePower(3);
    });
}

void TimeManager::OnShowCountDownClicked() {
    if (!CountDown) return;
    CountDown->SetActive(true);
    // A second tap cancels the pending hide, so the panel stays for 2 seconds from the last tap.
    if (_hideCountDown) StopCoroutine(_hideCountDown);
    _hideCountDown = StartCoroutine(HideAfter(CountDown, 2.0f));
}

Engine::Routine TimeManager::HideAfter(Engine::Ref<Engine::GameObject> panel, float seconds) {
    co_await Engine::WaitForSeconds{seconds};
    // The panel may have been destroyed during the wait.
    if (panel) panel->SetActive(false);
}

std::string TimeManager::FormatRemaining(Engine::Clock::Duration remaining) {
    using namespace std::chrono;
    // Fractions round down and a time already past counts as zero: 1799.6 seconds give "29:59",
    // 3661 seconds give "61:01".
    const int64_t total = std::max<int64_t>(0, floor<seconds>(remaining).count());
    char text[32];
    std::snprintf(text, sizeof text, "%02lld:%02lld", static_cast<long long>(total / 60),
                  static_cast<long long>(total % 60));
    return text;
}

void TimeManager::Start() {
    UpdateData();
    if (PowerManager::Instance)
        _listening = PowerManager::Instance->changePowerAction.Subscribe([self = Engine::Ref<TimeManager>(this)] {
            if (self) self->UpdateData();
        });
    else
        Engine::Log::Warning("The stamina display found no PowerManager.");
}

void TimeManager::Update() {
    if (!PowerManager::Instance) return;
    PowerManager& power = *PowerManager::Instance;
    // Exactly at the cap the countdown rests. Points above it (a smaller cap
    // in a new version) keep counting down, and the next point due brings
    // them back to the cap.
    if (power.currentPower == power.MaxPower) {
        ShowTime(FullPowerNotice);
        return;
    }
    const Engine::Clock::TimePoint due = DateEvents::GetDate(CountDownRewardKey);
    // No readable date is stored: a full interval starts now, and the label follows on the next
    // frame.
    if (due == DateEvents::MinValue()) {
        DateEvents::UpdateDatePair(CountDownRewardKey, NextDue());
        return;
    }
    const Engine::Clock::TimePoint now = Engine::Clock::Now();
    if (due < now) {
        const double elapsedMinutes = std::chrono::duration<double, std::ratio<60>>(now - due).count();
        // Whole intervals since the due time, the fraction dropped: 10 minutes late gives 0, 45
        // minutes late gives 1.
        const int k = static_cast<int>(elapsedMinutes / 30.0);
        if (k == 2) power.ChangePower(3);
        else if (k == 1) power.ChangePower(2);
        else if (k == 0) power.ChangePower(1);
        // Raises the change event even when k is 0; its handler moves the due time ahead, so the
        // next frame does not pay out again.
        power.ChangePower(k);
        ShowPower(power.currentPower);
        return;
    }
    // A due time further away than one interval was set by a clock that has
    // since gone back; the countdown never shows more than its interval.
    ShowTime(FormatRemaining(std::min<Engine::Clock::Duration>(due - now, Interval)));
}

void TimeManager::OnDestroy() {
    // The manager can outlive this display, so the handler is taken off its event here.
    if (_listening && PowerManager::Instance) PowerManager::Instance->changePowerAction.Unsubscribe(*_listening);
    _listening.reset();
}

void TimeManager::ShowTime(const std::string& text) {
    // Update gets here every frame; an unchanged text is not written to the label again.
    if (text == _shownTime && timeText) return;
    _shownTime = text;
    KyxSDK::TextLabel::Set(timeText.Get(), text);
}

void TimeManager::ShowPower(int power) {
    // _shownPower starts out empty, so a first value of 0 still reaches the label.
    if (_shownPower == power && powerText) return;
    _shownPower = power;
    KyxSDK::TextLabel::Set(powerText.Get(), std::to_string(power));
}

void TimeManager::Reflect(Engine::Reflector& r) {
    r.Field("timeText", timeText);
    r.Field("powerText", powerText);
    r.Field("showCountDown", showCountDown);
    r.Field("CountDown", CountDown);
    r.Field("CountDownRewardKey", CountDownRewardKey);
}

ENGINE_REGISTER_TYPE(TimeManager, "TimeManager")
ENGINE_UI_ACTION(TimeManager, "AdCallback", &TimeManager::AdCallback)
ENGINE_UI_ACTION(TimeManager, "OnShowCountDownClicked", &TimeManager::OnShowCountDownClicked)
