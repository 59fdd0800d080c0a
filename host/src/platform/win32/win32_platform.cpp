#include "win32_platform.hpp"

#include <windows.h>
#include <objbase.h>

#include "mutex_instance_guard.hpp"
#include "notify_icon_tray.hpp"
#include "wide_text.hpp"

namespace tapquarry::platform::win32 {

win32_platform::win32_platform(view_factory make_view)
    : m_make_view(std::move(make_view)), m_process(m_loop) {
  // The manifest asks for this too; a copy started without it still gets sharp text.
  ::SetProcessDpiAwarenessContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2);
  // WebView2 and the shell want a single-threaded apartment on the UI thread.
  m_com_ready = SUCCEEDED(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE));
}

win32_platform::~win32_platform() {
  if (m_com_ready) ::CoUninitialize();
}

result<std::unique_ptr<instance_guard>> win32_platform::claim_single_instance(
    const std::string& app_identifier, second_launch_handler on_second_launch) {
  return claim_instance(app_identifier, std::move(on_second_launch));
}

result<std::unique_ptr<window>> win32_platform::create_window(const window_settings& settings,
                                                              window_hooks hooks) {
  return create_win32_window(settings, std::move(hooks), m_make_view);
}

result<std::unique_ptr<tray>> win32_platform::create_tray(tray_settings settings) {
  return create_notify_icon_tray(std::move(settings));
}

result<void> start_new_copy(const std::wstring& executable) {
  std::wstring program = executable;
  if (program.empty()) {
    wchar_t own[MAX_PATH * 2];
    const DWORD length = ::GetModuleFileNameW(nullptr, own, MAX_PATH * 2);
    if (length == 0 || length >= MAX_PATH * 2) return error{last_error_text("own program path")};
    program.assign(own, length);
  }
  std::wstring command_line = ::GetCommandLineW();
  // The new copy writes its log where this one did (a file or pipe the user redirected to).
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = ::GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = ::GetStdHandle(STD_OUTPUT_HANDLE);
  startup.hStdError = ::GetStdHandle(STD_ERROR_HANDLE);
  PROCESS_INFORMATION started{};
  if (!::CreateProcessW(program.c_str(), command_line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                        &startup, &started)) {
    return error{last_error_text("starting a new copy")};
  }
  ::CloseHandle(started.hThread);
  ::CloseHandle(started.hProcess);
  return {};
}

}  // namespace tapquarry::platform::win32
