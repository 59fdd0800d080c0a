/*
 * Shows a notification-area icon with a tooltip and popup menu, and turns its clicks into the
 * settings' callbacks. create builds a hidden window for icon messages, loads the icon from the
 * file or the embedded fallback, builds the menu, and adds the icon, in that order. Each menu
 * entry gets command id first_command plus its index, so a chosen command maps straight back to
 * m_settings.menu. The window procedure routes icon events to open_menu or on_double_click, and
 * adds the icon again on TaskbarCreated.
 */
#include "notify_icon_tray.hpp"

#include <windows.h>
#include <shellapi.h>

#include <vector>

#include "../../log.hpp"
#include "icon_image.hpp"
#include "wide_text.hpp"

namespace tapquarry::platform::win32 {

namespace {

constexpr wchar_t window_class[] = L"Tapquarry.Tray";
constexpr UINT icon_id = 1;
constexpr UINT callback_message = WM_APP + 2;
// Command ids are 100 plus the entry index. TrackPopupMenuEx returns 0 when nothing is chosen,
// which stays below this base.
constexpr UINT first_command = 100;

class notify_icon_tray final : public tray {
 public:
  explicit notify_icon_tray(tray_settings settings) : m_settings(std::move(settings)) {}

  ~notify_icon_tray() override {
    if (m_window) {
      // The icon is removed while its window still exists, because the shell identifies the icon
      // by window and id.
      remove_icon();
      ::DestroyWindow(m_window);
    }
    if (m_menu) ::DestroyMenu(m_menu);
  }

  result<void> create() {
    // Zero if registration fails; window_proc then never matches it.
    m_taskbar_created = ::RegisterWindowMessageW(L"TaskbarCreated");
    WNDCLASSEXW type{};
    type.cbSize = sizeof type;
    type.lpfnWndProc = &notify_icon_tray::window_proc;
    type.hInstance = ::GetModuleHandleW(nullptr);
    type.lpszClassName = window_class;
    ::RegisterClassExW(&type);
    // A hidden top-level window: message-only windows never receive the TaskbarCreated broadcast.
    m_window = ::CreateWindowExW(0, window_class, widen(m_settings.identifier).c_str(), WS_POPUP, 0, 0, 0, 0,
                                 nullptr, nullptr, type.hInstance, this);
    if (!m_window) return error{last_error_text("tray window")};
    // The window must exist first, because icon_data names it as the target of icon messages.
    if (auto loaded = load_icon(); !loaded) return loaded.failure();
    if (auto menu = build_menu(); !menu) return menu.failure();
    if (!add_icon()) return error{last_error_text("adding the notification-area icon")};
    return {};
  }

  std::string icon_source() const override { return m_icon_source; }

  void set_entry_text(std::string_view entry_id, std::string_view text) override {
    for (std::size_t at = 0; at < m_settings.menu.size(); ++at) {
      // Every matching entry that is not a separator is renamed, both in the stored settings and
      // in the live menu. For example, the entry at index 2 is command 102.
      if (m_settings.menu[at].id != entry_id || m_settings.menu[at].separator) continue;
      m_settings.menu[at].text = std::string(text);
      const auto wide = widen(text);
      MENUITEMINFOW item{};
      item.cbSize = sizeof item;
      item.fMask = MIIM_STRING;
      item.dwTypeData = const_cast<wchar_t*>(wide.c_str());
      ::SetMenuItemInfoW(m_menu, first_command + static_cast<UINT>(at), FALSE, &item);
    }
  }

  // Windows always has a notification area to come back from.
  bool has_host() const override { return true; }

 private:
  result<void> load_icon() {
    // Sized to the system's small-icon width.
    const int size = ::GetSystemMetrics(SM_CXSMICON);
    m_icon = icon_from_png_file(m_settings.icon_path, size);
    m_icon_source = m_settings.icon_path;
    if (!m_icon) {
      m_icon = icon_from_png(m_settings.fallback_icon, size);
      // icon_source then reports this label instead of a path.
      m_icon_source = "window icon";
    }
    if (!m_icon) return error{"no tray icon image could be decoded"};
    return {};
  }

  result<void> build_menu() {
    m_menu = ::CreatePopupMenu();
    if (!m_menu) return error{last_error_text("tray menu")};
    for (std::size_t at = 0; at < m_settings.menu.size(); ++at) {
      const auto& entry = m_settings.menu[at];
      if (entry.separator) {
        ::AppendMenuW(m_menu, MF_SEPARATOR, 0, nullptr);
        continue;
      }
      const UINT flags = MF_STRING | (entry.enabled ? MF_ENABLED : MF_GRAYED);
      // The id is the entry's index plus first_command, with separators counted, so command ids
      // line up with m_settings.menu.
      if (!::AppendMenuW(m_menu, flags, first_command + at, widen(entry.text).c_str())) {
        return error{last_error_text("tray menu entry")};
      }
    }
    return {};
  }

  NOTIFYICONDATAW icon_data() const {
    NOTIFYICONDATAW data{};
    data.cbSize = sizeof data;
    data.hWnd = m_window;
    data.uID = icon_id;
    // NIF_SHOWTIP is needed for the tooltip to appear under NOTIFYICON_VERSION_4.
    data.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP | NIF_SHOWTIP;
    data.uCallbackMessage = callback_message;
    data.hIcon = m_icon.get();
    // Truncated to keep the last szTip slot as the zero left by value-initialisation, which ends
    // the string.
    const auto tip = widen(m_settings.tooltip).substr(0, std::size(data.szTip) - 1);
    tip.copy(data.szTip, tip.size());
    return data;
  }

  bool add_icon() {
    auto data = icon_data();
    if (!::Shell_NotifyIconW(NIM_ADD, &data)) return false;
    // Version 4 sets the event and point layout that window_proc decodes. A failed version switch
    // is not reported.
    data.uVersion = NOTIFYICON_VERSION_4;
    ::Shell_NotifyIconW(NIM_SETVERSION, &data);
    return true;
  }

  void remove_icon() {
    auto data = icon_data();
    ::Shell_NotifyIconW(NIM_DELETE, &data);
  }

  void open_menu(POINT at) {
    // Without this the menu would not close when the user clicks elsewhere.
    ::SetForegroundWindow(m_window);
    const UINT chosen = ::TrackPopupMenuEx(m_menu, TPM_RETURNCMD | TPM_NONOTIFY | TPM_RIGHTBUTTON, at.x, at.y,
                                           m_window, nullptr);
    ::PostMessageW(m_window, WM_NULL, 0, 0);
    // Ignores 0 (menu dismissed) and any value outside the entries. For example, chosen 101 runs
    // on_menu with the id of entry 1.
    if (chosen >= first_command && chosen < first_command + m_settings.menu.size()) {
      const auto& entry = m_settings.menu[chosen - first_command];
      if (m_settings.on_menu) m_settings.on_menu(entry.id);
    }
  }

  void on_icon_event(WORD event, POINT at) {
    switch (event) {
      // Under version 4, a right click arrives as WM_CONTEXTMENU, a left click as NIN_SELECT, and
      // keyboard selection as NIN_KEYSELECT. All three open the menu.
      case WM_CONTEXTMENU:
      case NIN_SELECT:
      case NIN_KEYSELECT:
        open_menu(at);
        break;
      case WM_LBUTTONDBLCLK:
        if (m_settings.on_double_click) m_settings.on_double_click();
        break;
      default:
        break;
    }
  }

  static LRESULT CALLBACK window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_NCCREATE) {
      auto* create = reinterpret_cast<CREATESTRUCTW*>(lparam);
      ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    // Null for messages that arrive before WM_NCCREATE; these go to DefWindowProcW.
    auto* self = reinterpret_cast<notify_icon_tray*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
    if (self && message == callback_message) {
      // NOTIFYICON_VERSION_4: the event in the low word of lparam, the point in wparam.
      const POINT at{static_cast<short>(LOWORD(wparam)), static_cast<short>(HIWORD(wparam))};
      try {
        self->on_icon_event(LOWORD(lparam), at);
      } catch (...) {
        log_to_stdout("[deskapp] tray event handling failed");
      }
      return 0;
    }
    // Explorer broadcasts TaskbarCreated after it restarts, and existing icons are gone by then,
    // so the icon is added again.
    if (self && message == self->m_taskbar_created && message != 0) {
      self->add_icon();
      return 0;
    }
    return ::DefWindowProcW(window, message, wparam, lparam);
  }

  tray_settings m_settings;
  HWND m_window = nullptr;
  HMENU m_menu = nullptr;
  icon_handle m_icon;
  std::string m_icon_source;
  UINT m_taskbar_created = 0;
};

}  // namespace

result<std::unique_ptr<tray>> create_notify_icon_tray(tray_settings settings) {
  auto created = std::make_unique<notify_icon_tray>(std::move(settings));
  if (auto ready = created->create(); !ready) return ready.failure();
  return std::unique_ptr<tray>(std::move(created));
}

}  // namespace tapquarry::platform::win32
