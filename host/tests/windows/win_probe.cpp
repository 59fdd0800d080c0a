// Looks at and pokes the Win32 host from outside, as the shell and the user would: its window, its
// notification-area icon and menu, and message boxes. One command per run; prints what it finds.
//   window-state <title> | close <title> | minimize <title>
//   tray-icon <app id> | tray-remove <app id> | tray-click <app id> double|menu | taskbar-created
//   menu-pick-last | dismiss-box <title>
#include <windows.h>
#include <shellapi.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

namespace {

constexpr UINT tray_callback = WM_APP + 2;  // the host's tray callback message
constexpr UINT tray_icon_id = 1;

// Polls for up to ten seconds: the host may still be getting there.
template <class Find>
HWND wait_for(Find find) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  for (;;) {
    if (HWND found = find()) return found;
    if (std::chrono::steady_clock::now() >= deadline) return nullptr;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
}

HWND main_window(const wchar_t* title) {
  return wait_for([title] { return ::FindWindowW(L"Tapquarry.Window", title); });
}

HWND tray_window(const wchar_t* app_id) {
  return wait_for([app_id] { return ::FindWindowW(L"Tapquarry.Tray", app_id); });
}

int fail(const char* what) {
  std::printf("error: %s\n", what);
  return 2;
}

}  // namespace

int main() {
  int count = 0;
  wchar_t** argv = ::CommandLineToArgvW(::GetCommandLineW(), &count);
  if (count < 2) return fail("no command");
  const std::wstring command = argv[1];
  const wchar_t* name = count > 2 ? argv[2] : L"";

  if (command == L"window-state" || command == L"close" || command == L"minimize") {
    HWND window = main_window(name);
    if (!window) return fail("no main window");
    if (command == L"close") ::PostMessageW(window, WM_CLOSE, 0, 0);
    if (command == L"minimize") ::ShowWindowAsync(window, SW_MINIMIZE);
    if (command == L"window-state") {
      std::printf("visible=%d iconic=%d\n", ::IsWindowVisible(window) ? 1 : 0, ::IsIconic(window) ? 1 : 0);
    }
    return 0;
  }
  if (command == L"tray-icon" || command == L"tray-remove") {
    HWND tray = tray_window(name);
    if (!tray) return fail("no tray window");
    NOTIFYICONDATAW data{};
    data.cbSize = sizeof data;
    data.hWnd = tray;
    data.uID = tray_icon_id;
    // A modification that changes nothing succeeds only for an icon that is there.
    const BOOL done = ::Shell_NotifyIconW(command == L"tray-icon" ? NIM_MODIFY : NIM_DELETE, &data);
    std::printf("%s\n", command == L"tray-icon" ? (done ? "present" : "absent") : (done ? "removed" : "absent"));
    return 0;
  }
  if (command == L"tray-click") {
    HWND tray = tray_window(name);
    if (!tray) return fail("no tray window");
    const bool menu = count > 3 && std::wstring(argv[3]) == L"menu";
    const WORD event = menu ? WM_CONTEXTMENU : WM_LBUTTONDBLCLK;
    ::PostMessageW(tray, tray_callback, MAKEWPARAM(100, 100), MAKELPARAM(event, tray_icon_id));
    return 0;
  }
  if (command == L"taskbar-created") {
    DWORD_PTR answer = 0;
    ::SendMessageTimeoutW(HWND_BROADCAST, ::RegisterWindowMessageW(L"TaskbarCreated"), 0, 0, SMTO_ABORTIFHUNG,
                          5000, &answer);
    return 0;
  }
  if (command == L"menu-pick-last") {
    HWND menu = wait_for([] { return ::FindWindowW(L"#32768", nullptr); });
    if (!menu) return fail("no open menu");
    // From no selection, Up selects the last entry; Enter chooses it.
    ::PostMessageW(menu, WM_KEYDOWN, VK_UP, 0);
    ::PostMessageW(menu, WM_KEYDOWN, VK_RETURN, 0);
    return 0;
  }
  if (command == L"dismiss-box") {
    HWND box = wait_for([name] { return ::FindWindowW(L"#32770", name); });
    if (!box) return fail("no message box");
    wchar_t text[2048] = {};
    ::GetDlgItemTextW(box, 0xFFFF, text, 2048);
    char utf8[8192] = {};
    ::WideCharToMultiByte(CP_UTF8, 0, text, -1, utf8, sizeof utf8, nullptr, nullptr);
    std::printf("%s\n", utf8);
    ::PostMessageW(box, WM_COMMAND, IDOK, 0);
    return 0;
  }
  return fail("unknown command");
}
