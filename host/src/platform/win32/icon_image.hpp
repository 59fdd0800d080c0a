#pragma once
// Icons from our PNG art: the tray image file beside the program, or the PNG compiled in.
#include <windows.h>

#include <span>
#include <string>

namespace tapquarry::platform::win32 {

// Owns an HICON.
class icon_handle {
 public:
  explicit icon_handle(HICON icon = nullptr) : m_icon(icon) {}
  icon_handle(icon_handle&& other) noexcept : m_icon(other.m_icon) { other.m_icon = nullptr; }
  icon_handle& operator=(icon_handle&& other) noexcept {
    if (this != &other) {
      reset();
      m_icon = other.m_icon;
      other.m_icon = nullptr;
    }
    return *this;
  }
  icon_handle(const icon_handle&) = delete;
  icon_handle& operator=(const icon_handle&) = delete;
  ~icon_handle() { reset(); }
  HICON get() const { return m_icon; }
  explicit operator bool() const { return m_icon != nullptr; }

 private:
  void reset() {
    if (m_icon) ::DestroyIcon(m_icon);
    m_icon = nullptr;
  }
  HICON m_icon;
};

// Null when the bytes are not a PNG image Windows can decode; size is in pixels (square).
icon_handle icon_from_png(std::span<const unsigned char> png, int size);
// Null when the file cannot be read or decoded.
icon_handle icon_from_png_file(const std::string& path, int size);

}  // namespace tapquarry::platform::win32
