#pragma once
// The stamina points: starting a level costs one, the countdown and rewarded
// videos give them back. The manager's object lives for the whole run; the
// points are stored in "PowerNum" at every change.

#include <string>

#include "engine/core/Event.h"
#include "engine/serialize/Reflector.h"
#include "helper/Singleton.h"

class PowerManager : public GameHelper::Singleton<PowerManager> {
public:
    static constexpr const char* PowerKey = "PowerNum";
    static constexpr int DefaultPower = 3;

    // The cap; a scene setting.
    int MaxPower = 5;
    int currentPower = 0;
    // Runs after every change of the points.
    Engine::Event<> changePowerAction;

    // The stored points (3 when none are stored). Needs no scene: tools read
    // the points through it.
    static int LoadPower();
    // Stores the points and writes the preferences.
    static void SavePower(int num);

    bool hasPower() const { return currentPower > 0; }
    // Adds `num` (negative to spend), capped at MaxPower with no lower limit;
    // tells the listeners, then stores the points.
    void ChangePower(int num);

    void Awake() override;
    void Reflect(Engine::Reflector& r) override;
};
