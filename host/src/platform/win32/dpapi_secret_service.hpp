#pragma once
// The page's secret store on Windows' per-user data protection (DPAPI, user scope). A protected
// text reads "dpapi1:" followed by base64 of the DPAPI blob; the application identifier is mixed
// in as extra entropy, so another program of the same user cannot unprotect it by accident.
#include <memory>
#include <string>

#include "../../secret_service.hpp"

namespace tapquarry::platform::win32 {

inline constexpr std::string_view dpapi_prefix = "dpapi1:";

std::unique_ptr<secret_service> make_dpapi_secret_service(const std::string& app_identifier);

}  // namespace tapquarry::platform::win32
