/*
 * Converts between UTF-8 and UTF-16 with the Win32 conversion calls and formats system error codes
 * as readable text. widen and narrow work in two passes: they first measure the result, then
 * convert into a buffer of exactly that size. system_error_text runs the system's message through
 * narrow.
 */
#include "wide_text.hpp"

#include <windows.h>

#include <cstdio>

namespace tapquarry::platform::win32 {

std::wstring widen(std::string_view utf8) {
  // Empty input returns early, because a zero length would make the measuring call fail. The
  // explicit size excludes any null, so none is counted or written.
  if (utf8.empty()) return {};
  const int size = static_cast<int>(utf8.size());
  const int length = ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, wide.data(), length);
  return wide;
}

std::string narrow(std::wstring_view utf16) {
  if (utf16.empty()) return {};
  const int size = static_cast<int>(utf16.size());
  const int length = ::WideCharToMultiByte(CP_UTF8, 0, utf16.data(), size, nullptr, 0, nullptr, nullptr);
  std::string text(static_cast<std::size_t>(length), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, utf16.data(), size, text.data(), length, nullptr, nullptr);
  return text;
}

std::string system_error_text(const char* what, unsigned long code) {
  wchar_t* buffer = nullptr;
  const DWORD length = ::FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
      code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  std::string message = length ? narrow(std::wstring_view(buffer, length)) : std::string("error");
  if (buffer) ::LocalFree(buffer);
  // Trims trailing line breaks, spaces and full stops so the message fits inside a sentence;
  // "Access is denied.\r\n" becomes "Access is denied".
  while (!message.empty() && (message.back() == '\n' || message.back() == '\r' || message.back() == ' ' ||
                              message.back() == '.')) {
    message.pop_back();
  }
  char code_text[16];
  // The code is printed as eight hex digits, so an HRESULT such as E_FAIL appears in its usual
  // form, 0x80004005.
  std::snprintf(code_text, sizeof code_text, "0x%08lx", code);
  return std::string(what) + ": " + message + " (" + code_text + ")";
}

// GetLastError reflects the most recent failing call, so this must be called right after that
// call, before anything else can change it.
std::string last_error_text(const char* what) { return system_error_text(what, ::GetLastError()); }

}  // namespace tapquarry::platform::win32
