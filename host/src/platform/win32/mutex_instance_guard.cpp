/*
 * Keeps one running process per user session and passes later launches to it. claim_instance
 * creates the named mutex as its owner. If the mutex already existed, the launch is secondary:
 * hand_over finds the primary's message-only window, sends it the encoded arguments and working
 * directory with WM_COPYDATA, and waits for TRUE. The primary copies that payload, posts it to
 * itself, and gives the parsed launch to the handler from its message loop.
 */
#include "mutex_instance_guard.hpp"

#include <windows.h>

#include <chrono>
#include <thread>

#include "../../log.hpp"
#include "../launch_message.hpp"
#include "wide_text.hpp"

namespace tapquarry::platform::win32 {

namespace {

constexpr wchar_t window_class[] = L"Tapquarry.Instance";
// Tells a launch message from any other WM_COPYDATA a stranger might send.
constexpr ULONG_PTR launch_data_tag = 0x54514c31;  // "TQL1"
// Larger WM_COPYDATA payloads are refused, so a launch whose encoded message exceeds 64 KiB cannot
// be handed over.
constexpr std::size_t max_message_size = 64 * 1024;
// How long a second launch keeps polling, every 50 ms, for the primary's window to appear.
constexpr auto hand_over_patience = std::chrono::seconds(5);

std::wstring mutex_name(const std::string& app_identifier) {
  return L"Local\\" + widen(app_identifier) + L".instance";
}

std::wstring window_name(const std::string& app_identifier) { return widen(app_identifier); }

std::string this_launch() {
  second_launch launch;
  int count = 0;
  if (wchar_t** arguments = ::CommandLineToArgvW(::GetCommandLineW(), &count)) {
    for (int at = 0; at < count; ++at) launch.arguments.push_back(narrow(arguments[at]));
    ::LocalFree(arguments);
  }
  wchar_t directory[MAX_PATH * 2];
  // GetCurrentDirectoryW returns 0 on failure and the needed size when the buffer is too small. In
  // both cases working_directory stays empty.
  const DWORD length = ::GetCurrentDirectoryW(MAX_PATH * 2, directory);
  if (length > 0 && length < MAX_PATH * 2) launch.working_directory = narrow(std::wstring_view(directory, length));
  return encode_launch_message(launch);
}

class secondary_instance final : public instance_guard {
 public:
  instance_role role() const override { return instance_role::secondary; }
};

class primary_instance final : public instance_guard {
 public:
  primary_instance(HANDLE mutex, second_launch_handler handler)
      : m_mutex(mutex), m_handler(std::move(handler)) {}
  // The window is destroyed first, so launch messages stop arriving before the mutex is released
  // and closed for a later primary.
  ~primary_instance() override {
    if (m_window) ::DestroyWindow(m_window);
    ::ReleaseMutex(m_mutex);
    ::CloseHandle(m_mutex);
  }
  instance_role role() const override { return instance_role::primary; }

  result<void> open_window(const std::string& app_identifier) {
    WNDCLASSEXW type{};
    type.cbSize = sizeof type;
    type.lpfnWndProc = &primary_instance::window_proc;
    type.hInstance = ::GetModuleHandleW(nullptr);
    type.lpszClassName = window_class;
    ::RegisterClassExW(&type);
    m_window = ::CreateWindowExW(0, window_class, window_name(app_identifier).c_str(), 0, 0, 0, 0, 0,
                                 HWND_MESSAGE, nullptr, type.hInstance, this);
    if (!m_window) return error{last_error_text("instance window")};
    return {};
  }

 private:
  static LRESULT CALLBACK window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_NCCREATE) {
      auto* create = reinterpret_cast<CREATESTRUCTW*>(lparam);
      ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    if (message == WM_COPYDATA) {
      auto* self = reinterpret_cast<primary_instance*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
      const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lparam);
      // Payloads with another tag, over 64 KiB, or arriving before the object pointer is stored
      // are answered with FALSE. hand_over treats FALSE as a failed hand-over.
      if (!self || !data || data->dwData != launch_data_tag || data->cbData > max_message_size) return FALSE;
      // WM_COPYDATA is sent: the sender waits, so the handler runs later, from the loop.
      std::string text(static_cast<const char*>(data->lpData), data->cbData);
      ::PostMessageW(window, WM_APP, 0, reinterpret_cast<LPARAM>(new std::string(std::move(text))));
      return TRUE;
    }
    if (message == WM_APP) {
      // Takes ownership of the string posted above, so it is freed even when no handler is set or
      // the handler throws.
      std::unique_ptr<std::string> text(reinterpret_cast<std::string*>(lparam));
      auto* self = reinterpret_cast<primary_instance*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
      if (self && self->m_handler) {
        log_to_stdout("[deskapp] second launch: showing the running window");
        // Exceptions must not leave the window procedure, so any failure is only logged.
        try {
          self->m_handler(parse_launch_message(*text));
        } catch (...) {
          log_to_stdout("[deskapp] second launch handling failed");
        }
      }
      return 0;
    }
    return ::DefWindowProcW(window, message, wparam, lparam);
  }

  HANDLE m_mutex;
  second_launch_handler m_handler;
  HWND m_window = nullptr;
};

result<void> hand_over(const std::string& app_identifier) {
  const auto deadline = std::chrono::steady_clock::now() + hand_over_patience;
  const auto name = window_name(app_identifier);
  // The running instance may still be starting and not have its window yet.
  for (;;) {
    if (HWND primary = ::FindWindowExW(HWND_MESSAGE, nullptr, window_class, name.c_str())) {
      DWORD primary_process = 0;
      ::GetWindowThreadProcessId(primary, &primary_process);
      // Lets the running instance bring its window to the front.
      ::AllowSetForegroundWindow(primary_process);
      const std::string message = this_launch();
      COPYDATASTRUCT data{};
      data.dwData = launch_data_tag;
      data.cbData = static_cast<DWORD>(message.size());
      data.lpData = const_cast<char*>(message.data());
      DWORD_PTR answer = 0;
      if (::SendMessageTimeoutW(primary, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data),
                                SMTO_ABORTIFHUNG | SMTO_BLOCK, 5000, &answer) && answer == TRUE) {
        return {};
      }
      return error{last_error_text("the running instance does not answer")};
    }
    if (std::chrono::steady_clock::now() >= deadline) {
      return error{"the running instance has no window to hand over to"};
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

}  // namespace

result<std::unique_ptr<instance_guard>> claim_instance(const std::string& app_identifier,
                                                       second_launch_handler on_second_launch) {
  // The identifier goes after "Local\\" in the mutex name. An empty identifier, or one with a
  // backslash, is refused.
  if (app_identifier.empty() || app_identifier.find('\\') != std::string::npos) {
    return error{"application identifier is not a plain name"};
  }
  // Asks for ownership at creation. If the mutex already existed, GetLastError reports
  // ERROR_ALREADY_EXISTS and this process does not own it.
  HANDLE mutex = ::CreateMutexW(nullptr, TRUE, mutex_name(app_identifier).c_str());
  if (!mutex) return error{last_error_text("instance mutex")};
  if (::GetLastError() == ERROR_ALREADY_EXISTS) {
    ::CloseHandle(mutex);
    if (auto handed = hand_over(app_identifier); !handed) return handed.failure();
    // Only a successful hand-over yields a secondary guard; otherwise the hand-over's error is
    // returned.
    return std::unique_ptr<instance_guard>(std::make_unique<secondary_instance>());
  }
  auto primary = std::make_unique<primary_instance>(mutex, std::move(on_second_launch));
  if (auto opened = primary->open_window(app_identifier); !opened) return opened.failure();
  return std::unique_ptr<instance_guard>(std::move(primary));
}

}  // namespace tapquarry::platform::win32
