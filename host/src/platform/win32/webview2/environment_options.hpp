#pragma once
// The options WebView2 creates its environment with: the private scheme registered as a secure
// scheme with an authority ("tapquarry://app/"), and the runtime version this SDK was built for.
#include <string>

#include "WebView2.h"
#include "com.hpp"

namespace tapquarry::platform::win32::webview2 {

struct scheme_settings {
  std::wstring scheme;          // "tapquarry"
  std::wstring allowed_origin;  // "tapquarry://app"
};

com_ptr<ICoreWebView2EnvironmentOptions> make_environment_options(const scheme_settings& scheme);

}  // namespace tapquarry::platform::win32::webview2
