#pragma once
// UTF-8 (the host's text) to and from UTF-16 (Windows' text), and Windows' error texts.
#include <string>
#include <string_view>

namespace tapquarry::platform::win32 {

// Invalid sequences become U+FFFD.
std::wstring widen(std::string_view utf8);
std::string narrow(std::wstring_view utf16);

// "<what>: <system message> (<code>)" for GetLastError() or an HRESULT.
std::string system_error_text(const char* what, unsigned long code);
std::string last_error_text(const char* what);

}  // namespace tapquarry::platform::win32
