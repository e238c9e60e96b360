/*
 * Copies the builder's fields one by one into a new record and leaves the builder unchanged, so it
 * can be used again. A field added to both classes needs a line here, or it goes out with its
 * default.
 */
#include "services/KYXUserExtraDataBuilder.h"

namespace KyxSDK {

KYXUserExtraData KYXUserExtraDataBuilder::builder() const {
    KYXUserExtraData data;
    data.dataType = dataType;
    data.roleID = roleID;
    data.roleName = roleName;
    data.roleLevel = roleLevel;
    data.serverID = serverID;
    data.serverName = serverName;
    data.moneyNum = moneyNum;
    data.roleCreateTime = roleCreateTime;
    data.roleLevelUpTime = roleLevelUpTime;
    data.vip = vip;
    data.roleGender = roleGender;
    data.professionID = professionID;
    data.professionName = professionName;
    data.power = power;
    data.partyID = partyID;
    data.partyName = partyName;
    return data;
}

} // namespace KyxSDK
