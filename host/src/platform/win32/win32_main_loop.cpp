/*
 * Runs the UI thread's Win32 message loop and lets any thread hand work to it. Work is appended
 * under a mutex to a process-wide queue. Adding to an empty queue posts one message to a hidden
 * message-only window, and that window's procedure drains the queue on the UI thread. Posts made
 * while no target window is set are dropped.
 */
#include "win32_main_loop.hpp"

#include <windows.h>

#include <deque>
#include <mutex>

#include "../../log.hpp"

namespace tapquarry::platform::win32 {

namespace {

constexpr UINT run_posted_message = WM_APP + 1;
constexpr wchar_t window_class[] = L"Tapquarry.PostedWork";

// Lives as long as the process: the reward-tick thread may post after the loop object is gone,
// and then its work is dropped.
struct posted_queue {
  std::mutex lock;
  std::deque<std::function<void()>> work;
  HWND target = nullptr;
};

posted_queue& queue() {
  // Allocated with new and never deleted, so the mutex stays valid for a late post from another
  // thread even during static destruction.
  static auto* shared = new posted_queue;
  return *shared;
}

void run_posted() {
  // Items are taken one at a time and the lock is released before each runs, so work may post more
  // work without deadlocking.
  for (;;) {
    std::function<void()> next;
    {
      std::lock_guard guard(queue().lock);
      if (queue().work.empty()) return;
      next = std::move(queue().work.front());
      queue().work.pop_front();
    }
    try {
      next();
    } catch (const std::exception& failure) {
      log_to_stdout(std::string("[deskapp] posted work failed: ") + failure.what());
    } catch (...) {
      log_to_stdout("[deskapp] posted work failed");
    }
  }
}

void post_to_queue(std::function<void()> work) {
  std::lock_guard guard(queue().lock);
  if (!queue().target) return;
  queue().work.push_back(std::move(work));
  // Only the push that makes the queue non-empty posts a message, because one drain empties
  // everything queued before it runs.
  if (queue().work.size() == 1) ::PostMessageW(queue().target, run_posted_message, 0, 0);
}

LRESULT CALLBACK posted_work_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == run_posted_message) {
    run_posted();
    return 0;
  }
  return ::DefWindowProcW(window, message, wparam, lparam);
}

}  // namespace

win32_main_loop::win32_main_loop() {
  WNDCLASSEXW type{};
  type.cbSize = sizeof type;
  type.lpfnWndProc = posted_work_proc;
  type.hInstance = ::GetModuleHandleW(nullptr);
  type.lpszClassName = window_class;
  ::RegisterClassExW(&type);
  HWND target = ::CreateWindowExW(0, window_class, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                  type.hInstance, nullptr);
  std::lock_guard guard(queue().lock);
  queue().target = target;
}

win32_main_loop::~win32_main_loop() {
  HWND target;
  {
    std::lock_guard guard(queue().lock);
    target = queue().target;
    queue().target = nullptr;
    queue().work.clear();
  }
  if (target) ::DestroyWindow(target);
}

void win32_main_loop::post(std::function<void()> work) { post_to_queue(std::move(work)); }

std::function<void(std::function<void()>)> win32_main_loop::poster() { return post_to_queue; }

int win32_main_loop::run() {
  MSG message;
  for (;;) {
    const BOOL got = ::GetMessageW(&message, nullptr, 0, 0);
    // GetMessageW returns 0 for WM_QUIT, whose wParam carries the code given to PostQuitMessage,
    // and -1 on error.
    if (got == 0) return static_cast<int>(message.wParam);
    if (got == -1) return 1;
    ::TranslateMessage(&message);
    ::DispatchMessageW(&message);
  }
}

void win32_main_loop::quit(int exit_code) { ::PostQuitMessage(exit_code); }

}  // namespace tapquarry::platform::win32
