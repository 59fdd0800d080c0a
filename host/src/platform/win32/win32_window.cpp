/*
 * Builds the top-level window that hosts the embedded web view. create_win32_window constructs a
 * win32_window and calls build. build registers the class and creates the window with the object
 * as its creation parameter. It then sets the icons, sizes and places the window, asks the view
 * factory for the view and fits it to the client area. window_proc links each window handle to its
 * object at WM_NCCREATE and hands later messages to handle. handle keeps the view sized and
 * focused, enforces a minimum size given in logical pixels and turns close requests into a hook
 * call.
 */
#include "win32_window.hpp"

#include <algorithm>

#include "../../log.hpp"
#include "icon_image.hpp"
#include "wide_text.hpp"

namespace tapquarry::platform::win32 {

namespace {

constexpr wchar_t window_class[] = L"Tapquarry.Window";
constexpr DWORD framed_style = WS_OVERLAPPEDWINDOW;

// MulDiv rounds the product over the default 96 dpi; for example, 800 logical pixels at 144 dpi
// give 1200 device pixels.
int scaled(int logical, UINT dpi) { return ::MulDiv(logical, static_cast<int>(dpi), USER_DEFAULT_SCREEN_DPI); }

// The outer size of a window whose client area is width × height logical pixels at this scale.
SIZE outer_size(int width, int height, UINT dpi) {
  // AdjustWindowRectExForDpi grows this client rectangle outward by the frame and caption at this
  // dpi, so the edge differences are the outer size.
  RECT frame{0, 0, scaled(width, dpi), scaled(height, dpi)};
  ::AdjustWindowRectExForDpi(&frame, framed_style, FALSE, 0, dpi);
  return {frame.right - frame.left, frame.bottom - frame.top};
}

class win32_window final : public window {
 public:
  win32_window(const window_settings& settings, window_hooks hooks)
      : m_label(settings.label), m_min_width(settings.min_width), m_min_height(settings.min_height),
        m_hooks(std::move(hooks)) {}

  ~win32_window() override {
    // The view lives inside this window, so it is released before the window is destroyed.
    m_view.reset();
    if (m_window) ::DestroyWindow(m_window);
  }

  result<void> build(const window_settings& settings, const view_factory& make_view) {
    WNDCLASSEXW type{};
    type.cbSize = sizeof type;
    type.lpfnWndProc = &win32_window::window_proc;
    type.hInstance = ::GetModuleHandleW(nullptr);
    type.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    type.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    type.lpszClassName = window_class;
    ::RegisterClassExW(&type);
    DWORD style = settings.decorations ? framed_style : WS_POPUP;
    // Without a thick frame or maximise box, the user can neither drag the window to a new size
    // nor maximise it.
    if (!settings.resizable) style &= ~(WS_THICKFRAME | WS_MAXIMIZEBOX);
    // Passing `this` as the creation parameter lets window_proc store the object at WM_NCCREATE,
    // so messages sent during creation already reach handle.
    m_window = ::CreateWindowExW(0, window_class, widen(settings.title).c_str(), style, CW_USEDEFAULT,
                                 CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, type.hInstance, this);
    if (!m_window) return error{last_error_text("main window")};
    // Icons and placement come after creation because dpi() needs the handle to find the monitor's
    // scale.
    set_icons(settings);
    place(settings);
    auto view = make_view(m_window, settings, m_hooks);
    // On failure the window already exists; the destructor destroys it when create_win32_window
    // drops the object.
    if (!view) return view.failure();
    m_view = std::move(view.value());
    fit_view();
    if (settings.visible) {
      ::ShowWindow(m_window, SW_SHOWNORMAL);
      if (settings.focused) ::SetForegroundWindow(m_window);
    }
    return {};
  }

  const std::string& label() const override { return m_label; }
  bool show() override {
    ::ShowWindow(m_window, ::IsIconic(m_window) ? SW_SHOWMINNOACTIVE : SW_SHOW);
    return true;
  }
  bool hide() override {
    ::ShowWindow(m_window, SW_HIDE);
    return true;
  }
  bool focus() override {
    // Focus never un-minimises: only a second launch does that.
    if (::IsIconic(m_window)) return true;
    return ::SetForegroundWindow(m_window) != 0;
  }
  bool unminimize() override {
    // SW_RESTORE is sent only when minimised, because on a maximised window it would return the
    // window to normal size.
    if (::IsIconic(m_window)) ::ShowWindow(m_window, SW_RESTORE);
    ::SetForegroundWindow(m_window);
    return true;
  }
  bool minimize() override {
    ::ShowWindow(m_window, SW_MINIMIZE);
    return true;
  }
  web_view& view() override { return *m_view; }

 private:
  void set_icons(const window_settings& settings) {
    // Both icons come from the same PNG at the system icon sizes for the window's dpi; a failed
    // conversion leaves that icon unset.
    m_big_icon = icon_from_png(settings.icon_png, ::GetSystemMetricsForDpi(SM_CXICON, dpi()));
    m_small_icon = icon_from_png(settings.icon_png, ::GetSystemMetricsForDpi(SM_CXSMICON, dpi()));
    if (m_big_icon) ::SendMessageW(m_window, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(m_big_icon.get()));
    if (m_small_icon) ::SendMessageW(m_window, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(m_small_icon.get()));
  }

  UINT dpi() const {
    const UINT found = ::GetDpiForWindow(m_window);
    // GetDpiForWindow gives 0 for an invalid handle; falling back to 96 keeps sizes at their
    // logical values.
    return found ? found : USER_DEFAULT_SCREEN_DPI;
  }

  // Sized for the monitor the window opens on, centred in its work area.
  void place(const window_settings& settings) {
    const SIZE size = outer_size(settings.width, settings.height, dpi());
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    ::GetMonitorInfoW(::MonitorFromWindow(m_window, MONITOR_DEFAULTTOPRIMARY), &monitor);
    const RECT& area = monitor.rcWork;
    int x = area.left, y = area.top;
    if (settings.centred) {
      // Half the spare space goes on each side; for example, a 1200-pixel window in a 1920-pixel
      // work area starts 360 pixels in. A window larger than the area is clamped to the area's
      // top-left corner.
      x = area.left + std::max(0L, (area.right - area.left - size.cx) / 2);
      y = area.top + std::max(0L, (area.bottom - area.top - size.cy) / 2);
    }
    ::SetWindowPos(m_window, nullptr, x, y, size.cx, size.cy, SWP_NOZORDER | SWP_NOACTIVATE);
  }

  void fit_view() {
    // WM_SIZE arrives during creation and placement, before the view exists.
    if (!m_view) return;
    RECT client{};
    ::GetClientRect(m_window, &client);
    m_view->set_bounds(client);
  }

  LRESULT handle(UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
      case WM_CLOSE:
        // Returning without DefWindowProcW keeps the window from being destroyed; what happens
        // next is left to the hook.
        if (m_hooks.on_close_requested) m_hooks.on_close_requested();
        return 0;
      case WM_SIZE:
        fit_view();
        return 0;
      case WM_SETFOCUS:
        if (m_view) m_view->take_focus();
        return 0;
      case WM_GETMINMAXINFO: {
        if (!m_window) break;
        // The minimum is recomputed from the current dpi on each query, so it follows the window
        // to monitors of another scale.
        const SIZE least = outer_size(m_min_width, m_min_height, dpi());
        auto* limits = reinterpret_cast<MINMAXINFO*>(lparam);
        limits->ptMinTrackSize = {least.cx, least.cy};
        return 0;
      }
      case WM_DPICHANGED: {
        // lparam holds the rectangle Windows suggests for the new scale; applying it keeps the
        // logical size, and the resulting WM_SIZE refits the view.
        const auto* suggested = reinterpret_cast<const RECT*>(lparam);
        ::SetWindowPos(m_window, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                       suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
        return 0;
      }
      default:
        break;
    }
    return ::DefWindowProcW(m_window, message, wparam, lparam);
  }

  static LRESULT CALLBACK window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    // WM_NCCREATE is the first message that carries the creation parameter; earlier messages find
    // no stored pointer and go to DefWindowProcW.
    if (message == WM_NCCREATE) {
      auto* create = reinterpret_cast<CREATESTRUCTW*>(lparam);
      auto* self = static_cast<win32_window*>(create->lpCreateParams);
      self->m_window = window;
      ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    }
    auto* self = reinterpret_cast<win32_window*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
    if (!self) return ::DefWindowProcW(window, message, wparam, lparam);
    // Exceptions must not cross the window procedure back into the system; a failure is logged and
    // the message is reported as handled.
    try {
      return self->handle(message, wparam, lparam);
    } catch (...) {
      log_to_stdout("[deskapp] window message handling failed");
      return 0;
    }
  }

  std::string m_label;
  int m_min_width;
  int m_min_height;
  window_hooks m_hooks;
  HWND m_window = nullptr;
  icon_handle m_big_icon;
  icon_handle m_small_icon;
  std::unique_ptr<embedded_view> m_view;
};

}  // namespace

result<std::unique_ptr<window>> create_win32_window(const window_settings& settings, window_hooks hooks,
                                                    const view_factory& make_view) {
  auto created = std::make_unique<win32_window>(settings, std::move(hooks));
  if (auto built = created->build(settings, make_view); !built) return built.failure();
  return std::unique_ptr<window>(std::move(created));
}

}  // namespace tapquarry::platform::win32
