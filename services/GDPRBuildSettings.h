// The services' settings that come from the build: the privacy-policy page and the attribution API key.
#pragma once
#include <string>

namespace build_settings {

/// The privacy-policy page the consent popup opens; empty when the build has none.
const std::string& PrivacyPolicyUrl();
/// The attribution API key exactly as the build was given it (unchecked); empty when it was given none.
const std::string& TenjinApiKey();

}  // namespace build_settings
