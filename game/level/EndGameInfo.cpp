#include "game/level/EndGameInfo.h"

#include "text/LocalizationManager.h"

namespace Korvane {

EndGameInfo::EndGameInfo(int32_t totalCarsCrossed, int32_t carNeeded, int32_t totalAngryDriver, int32_t totalAccident,
                         bool vipCrashed, bool chaosModeUnlocked)
    : TotalCarsCrossed(totalCarsCrossed),
      CarNeeded(carNeeded),
      TotalAngryDriver(totalAngryDriver),
      TotalAccident(totalAccident),
      ChaosModeUnlocked(chaosModeUnlocked),
      VIPCrashed(vipCrashed) {
    // A level ends only at the goal, at the last diamond or at the VIP crash,
    // so one of these holds; the goal wins over everything else.
    if (TotalCarsCrossed == CarNeeded) Status = EndGameStatus::Success;
    else if (TotalAngryDriver + TotalAccident == DiamondCount) Status = EndGameStatus::Failure;
    else if (VIPCrashed) Status = EndGameStatus::VIPCrashed;
    else Status = EndGameStatus::Success;
}

std::string EndGameInfo::GetCarCrossed(std::string_view languageCode) const {
    const std::string crossed = std::to_string(TotalCarsCrossed);
    const std::string needed = std::to_string(CarNeeded);
    if (languageCode == "ar") return needed + " / " + crossed;
    return crossed + " / " + needed;
}

std::string EndGameInfo::GetCarCrossed() const {
    // Asking for a language loads the languages (and the player's choice)
    // first, so the language code is the one the screens show.
    LocalizationManager::HasLanguage(LocalizationManager::userLanguage);
    return GetCarCrossed(LocalizationManager::userLanguage);
}

const char* EndGameInfo::StatusName(EndGameStatus status) {
    switch (status) {
        case EndGameStatus::Success: return "Success";
        case EndGameStatus::VIPCrashed: return "VIPCrashed";
        case EndGameStatus::Failure: return "Failure";
    }
    return "Unknown";
}

} // namespace Korvane
