/*
 * Holds one ad result as plain data: KyxSDKCallback fills it from JSON, picks a callback by
 * `adType` and passes the whole record on.
 */
#pragma once
// One advertisement event reported by the native SDK.

#include <string>

namespace KyxSDK {

class AdParams {
public:
    static constexpr int AD_TYPE_UNKNOW = 0;
    static constexpr int AD_TYPE_SPLASH = 1;
    static constexpr int AD_TYPE_BANNER = 2;
    static constexpr int AD_TYPE_INTERSTITIAL = 3;
    static constexpr int AD_TYPE_VIDEO = 4;
    static constexpr int AD_TYPE_NATIVEBIG = 5;
    static constexpr int AD_TYPE_FLOAT_ICON = 6;
    // KyxSDKCallback has no callback for this type or for AD_TYPE_UNKNOW, so such results go
    // nowhere.
    static constexpr int AD_TYPE_NATIVE_LUCENCY = 7;

    static constexpr int AD_LOAD_SUCCESS = 501;
    static constexpr int AD_LOAD_FAILED = 502;
    static constexpr int AD_SHOW_SUCCESS = 504;
    static constexpr int AD_SHOW_FAILED = 505;
    static constexpr int AD_CLICK = 506;
    static constexpr int AD_CLOSE = 507;

    std::string platform;
    std::string adCode;
    std::string adSource;
    int adType = AD_TYPE_UNKNOW;
    // 0 is none of the codes above; it stays when the message has no `adStatus`.
    int adStatus = 0;
    std::string error;
};

} // namespace KyxSDK
