#pragma once
// Fills a role record field by field; builder() hands it over.

#include <cstdint>
#include <string>

#include "services/KYXUserExtraData.h"

namespace KyxSDK {

class KYXUserExtraDataBuilder {
public:
    int dataType = 0;
    std::string roleID;
    std::string roleName;
    std::string roleLevel;
    int serverID = 0;
    std::string serverName;
    int moneyNum = 0;
    int64_t roleCreateTime = 0;
    int64_t roleLevelUpTime = 0;
    std::string vip;
    int roleGender = 0;
    std::string professionID;
    std::string professionName;
    std::string power;
    std::string partyID;
    std::string partyName;

    KYXUserExtraData builder() const;
};

} // namespace KyxSDK
