#pragma once
#include <windows.h>

#include <functional>
#include <memory>

#include "../../result.hpp"
#include "../window.hpp"

namespace tapquarry::platform::win32 {

// What fills the window's client area: the WebView2 web view in the product.
class embedded_view : public web_view {
 public:
  virtual void set_bounds(const RECT& client_area) = 0;
  virtual void take_focus() {}
};

// Creates the view inside `parent`; `hooks` outlive the view.
using view_factory = std::function<result<std::unique_ptr<embedded_view>>(
    HWND parent, const window_settings& settings, const window_hooks& hooks)>;

// A framed top-level window, sized in logical pixels for the monitor it opens on and kept so when
// it moves to a monitor of another scale. Its close button only asks on_close_requested.
result<std::unique_ptr<window>> create_win32_window(const window_settings& settings, window_hooks hooks,
                                                    const view_factory& make_view);

}  // namespace tapquarry::platform::win32
