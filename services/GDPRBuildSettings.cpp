#include "services/GDPRBuildSettings.h"

#include <string_view>

// The build hands each value over as hex digits (CMakeLists.txt), so that no value can break this file.
#ifndef BRANNOCK_PRIVACY_POLICY_URL_HEX
#define BRANNOCK_PRIVACY_POLICY_URL_HEX ""
#endif
#ifndef BRANNOCK_TENJIN_API_KEY_HEX
#define BRANNOCK_TENJIN_API_KEY_HEX ""
#endif

namespace build_settings {
namespace {

int Digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The text the digits spell; what is not a pair of hex digits ends it.
std::string FromHex(std::string_view hex) {
    std::string out;
    for (size_t i = 0; i + 1 < hex.size(); i += 2) {
        const int hi = Digit(hex[i]), lo = Digit(hex[i + 1]);
        if (hi < 0 || lo < 0) break;
        out += static_cast<char>(hi * 16 + lo);
    }
    return out;
}

}  // namespace

const std::string& PrivacyPolicyUrl() {
    static const std::string url = FromHex(BRANNOCK_PRIVACY_POLICY_URL_HEX);
    return url;
}

const std::string& TenjinApiKey() {
    static const std::string key = FromHex(BRANNOCK_TENJIN_API_KEY_HEX);
    return key;
}

}  // namespace build_settings
