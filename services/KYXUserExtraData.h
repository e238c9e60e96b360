#pragma once
// The player's role record handed to the SDK after login.

#include <cstdint>
#include <string>

namespace KyxSDK {

class KYXUserExtraData {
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

    // One JSON object, the field names as keys, in the order above.
    std::string ToJson() const;
};

} // namespace KyxSDK
