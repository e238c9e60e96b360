#pragma once
// A purchase request. The game sells nothing; the bridge carries the record
// for the SDK's own payment panels.

#include <string>

namespace KyxSDK {

class KYXPayParams {
public:
    std::string productId;
    std::string productName;
    std::string productDesc;
    int price = 0;
    std::string extension;
    int buyNum = 0;
    int coinNum = 0;
    std::string serverId;
    std::string serverName;
    std::string roleId;
    std::string roleName;
    std::string roleLevel;
    std::string vip;
    std::string orderId;
};

} // namespace KyxSDK
