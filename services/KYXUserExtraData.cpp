/*
 * Turns the role record into one compact line of JSON, writing every field even when it is empty
 * or 0.
 */
#include "services/KYXUserExtraData.h"

#include <nlohmann/json.hpp>

namespace KyxSDK {

std::string KYXUserExtraData::ToJson() const {
    // The ordered type keeps keys in the order they are added; plain nlohmann::json would sort
    // them by name.
    nlohmann::ordered_json j;
    j["dataType"] = dataType;
    j["roleID"] = roleID;
    j["roleName"] = roleName;
    j["roleLevel"] = roleLevel;
    j["serverID"] = serverID;
    j["serverName"] = serverName;
    j["moneyNum"] = moneyNum;
    j["roleCreateTime"] = roleCreateTime;
    j["roleLevelUpTime"] = roleLevelUpTime;
    j["vip"] = vip;
    j["roleGender"] = roleGender;
    j["professionID"] = professionID;
    j["professionName"] = professionName;
    j["power"] = power;
    j["partyID"] = partyID;
    j["partyName"] = partyName;
    // Names typed by players may hold broken UTF-8; the record must still go.
    return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

} // namespace KyxSDK
