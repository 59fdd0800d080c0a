/*
 * Downloads update texts and files over HTTP or HTTPS with WinHTTP in asynchronous mode. `open`
 * checks the address, builds a session, connection and request for it, and sends the request. It
 * follows redirects itself, rechecking each new address, and hands back the answered `response`
 * with its status and declared length. `read_body` then alternates between asking how much data is
 * available and reading that much. Every step goes through `run_step`, which starts the operation
 * and waits on the `request_state` event that the `on_status` callback sets from WinHTTP's thread.
 * `fetch_text` collects the body into a string with a size cap, and `fetch_file` writes it into a
 * new file.
 */
#include <windows.h>
#include <winhttp.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>
#include <vector>

#include "http_fetch.hpp"
#include "update_address.hpp"

namespace tapquarry::update {

namespace {

namespace fs = std::filesystem;

// Hop 0 is the first address and hops 1 to 3 come from redirects. So three redirects are followed,
// and a redirect answered at hop 3 fails.
constexpr int max_redirects = 3;
// Passed to WinHttpSetTimeouts for all four of its limits (resolve, connect, send and receive), so
// each of them is 30 s.
constexpr DWORD step_timeout_ms = 30000;  // connecting, sending, or waiting for the next bytes
// Counted from the start of `read_body` and checked only between pieces. A single step may
// therefore run up to `step_timeout_ms` past it.
constexpr auto whole_transfer_limit = std::chrono::minutes(30);

// Closing a request handle also makes WinHTTP send HANDLE_CLOSING, which deletes that request's
// `request_state`.
struct internet_closer {
  void operator()(HINTERNET handle) const { ::WinHttpCloseHandle(handle); }
};
using internet_handle = std::unique_ptr<void, internet_closer>;

// Requests run asynchronously, so that a wait for a stalled server can be given up at once when the
// app ends (a synchronous read would hold it for the whole step timeout). WinHTTP reports each
// operation's end to `on_status`, which wakes the waiting thread. The state belongs to the request
// handle: WinHTTP's last word on it, HANDLE_CLOSING, deletes it, as an operation given up may still
// report after its waiter has gone.
struct request_state {
  // An auto-reset event that starts unsignalled, so each successful wait also clears it. It is
  // null if creation failed, and `open` checks this before the state is attached to a request.
  HANDLE done = ::CreateEventW(nullptr, FALSE, FALSE, nullptr);
  // Written by `finish` on WinHTTP's thread and read by the waiting thread only after the event
  // fires.
  DWORD bytes = 0;
  DWORD error = 0;
  ~request_state() {
    if (done) ::CloseHandle(done);
  }
  // Stores both values before setting the event, so the woken waiter reads this operation's
  // result.
  void finish(DWORD failure, DWORD count) {
    error = failure;
    bytes = count;
    ::SetEvent(done);
  }
};

// Runs on a WinHTTP thread. `context` is the pointer that `open` stored on the request handle; the
// session and connection carry no context, so it is 0 for them.
void CALLBACK on_status(HINTERNET, DWORD_PTR context, DWORD status, LPVOID info, DWORD length) {
  auto* state = reinterpret_cast<request_state*>(context);
  if (!state) return;  // the session's and the connection's own notices
  switch (status) {
    // Sending and receiving headers carry no byte count, so they complete with 0.
    case WINHTTP_CALLBACK_STATUS_SENDREQUEST_COMPLETE:
    case WINHTTP_CALLBACK_STATUS_HEADERS_AVAILABLE:
      state->finish(0, 0);
      break;
    // For DATA_AVAILABLE, `info` points to the number of bytes ready to read; 0 means the body has
    // ended.
    case WINHTTP_CALLBACK_STATUS_DATA_AVAILABLE:
      state->finish(0, *static_cast<DWORD*>(info));
      break;
    // For READ_COMPLETE, `length` is the number of bytes actually read into the buffer.
    case WINHTTP_CALLBACK_STATUS_READ_COMPLETE:
      state->finish(0, length);
      break;
    // The WinHTTP error code becomes `error`; `finished` turns it into the message text.
    case WINHTTP_CALLBACK_STATUS_REQUEST_ERROR:
      state->finish(static_cast<WINHTTP_ASYNC_RESULT*>(info)->dwError, 0);
      break;
    // This is the last notice for the handle, so no later callback can touch the state after this
    // delete.
    case WINHTTP_CALLBACK_STATUS_HANDLE_CLOSING:
      delete state;
      break;
    default:
      break;
  }
}

// FLAG_HANDLES includes HANDLE_CLOSING. Without it the state would never be deleted.
constexpr DWORD reported_statuses = WINHTTP_CALLBACK_FLAG_SENDREQUEST_COMPLETE | WINHTTP_CALLBACK_FLAG_HEADERS_AVAILABLE |
                                    WINHTTP_CALLBACK_FLAG_DATA_AVAILABLE | WINHTTP_CALLBACK_FLAG_READ_COMPLETE |
                                    WINHTTP_CALLBACK_FLAG_REQUEST_ERROR | WINHTTP_CALLBACK_FLAG_HANDLES;
// The longest a wait goes before `policy.cancelled` is asked again.
constexpr DWORD cancel_check_ms = 100;

// With MB_ERR_INVALID_CHARS, invalid UTF-8 makes the size query return 0, so this returns empty,
// which `crack` treats as no address.
std::wstring widen(std::string_view text) {
  if (text.empty()) return {};
  int length = ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), static_cast<int>(text.size()),
                                     nullptr, 0);
  if (length <= 0) return {};
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), static_cast<int>(text.size()), wide.data(),
                        length);
  return wide;
}

// A failed size query gives a length of 0 or less, which `std::max` turns into an empty result.
std::string narrow(std::wstring_view text) {
  if (text.empty()) return {};
  int length = ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr,
                                     nullptr);
  std::string out(static_cast<std::size_t>(std::max(length, 0)), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), length, nullptr,
                        nullptr);
  return out;
}

struct address {
  bool https = false;
  std::wstring host;
  INTERNET_PORT port = 0;
  std::wstring path;  // with the query
};

// The address as WinHTTP will connect to it; nullopt when it is not one, or carries a user name.
std::optional<address> crack(const std::string& url) {
  auto wide = widen(url);
  if (wide.empty()) return std::nullopt;
  URL_COMPONENTS parts{};
  parts.dwStructSize = sizeof parts;
  parts.dwSchemeLength = parts.dwHostNameLength = parts.dwUrlPathLength = parts.dwExtraInfoLength = -1;
  parts.dwUserNameLength = parts.dwPasswordLength = -1;
  if (!::WinHttpCrackUrl(wide.c_str(), static_cast<DWORD>(wide.size()), 0, &parts)) return std::nullopt;
  // An address with a user name or password is refused, as is one without a host.
  if (parts.dwUserNameLength > 0 || parts.dwPasswordLength > 0 || parts.dwHostNameLength == 0) return std::nullopt;
  if (parts.nScheme != INTERNET_SCHEME_HTTPS && parts.nScheme != INTERNET_SCHEME_HTTP) return std::nullopt;
  address found;
  found.https = parts.nScheme == INTERNET_SCHEME_HTTPS;
  found.host.assign(parts.lpszHostName, parts.dwHostNameLength);
  found.port = parts.nPort;
  found.path.assign(parts.lpszUrlPath, parts.dwUrlPathLength);
  if (parts.dwExtraInfoLength > 0) found.path.append(parts.lpszExtraInfo, parts.dwExtraInfoLength);
  if (found.path.empty()) found.path = L"/";
  return found;
}

// The host is converted back to UTF-8 so that the shared address rule decides, with the scheme
// given as text.
bool allowed(const address& target, bool loopback_http) {
  return is_allowed_update_target(target.https ? "https" : "http", narrow(target.host), loopback_http);
}

// Reads GetLastError when called, so it must come right after the failing call, before any other
// API call.
std::string last_error(const char* what) {
  return std::string("download failed: ") + what + " (error " + std::to_string(::GetLastError()) + ")";
}

// One answered request: redirects followed (to https only), the status known, the body unread.
struct response {
  internet_handle session;
  internet_handle connection;
  internet_handle request;
  // Stays valid until the request handle closes, even after a cancelled wait has returned.
  request_state* state = nullptr;  // owned by `request`, see request_state
  DWORD status = 0;
  // Left empty when there is no Content-Length header or it does not parse.
  std::optional<std::uint64_t> content_length;
};

// Waits for the operation just started on `answer`'s request; its byte count, or why it failed.
// WinHTTP's own step timeouts end a stalled operation; `cancelled` is asked in between.
result<DWORD> finished(const response& answer, const fetch_policy& policy, const char* what) {
  while (::WaitForSingleObject(answer.state->done, cancel_check_ms) == WAIT_TIMEOUT) {
    if (policy.cancelled && policy.cancelled()) return error{"download failed: cancelled"};
  }
  if (answer.state->error != 0) {
    return error{std::string("download failed: ") + what + " (error " + std::to_string(answer.state->error) + ")"};
  }
  return answer.state->bytes;
}

// Starts an operation with `start` (false when it could not start) and waits for it.
template <typename Start>
result<DWORD> run_step(const response& answer, const fetch_policy& policy, const char* what, Start start) {
  ::ResetEvent(answer.state->done);
  // The event is cleared before the operation starts. Clearing it afterwards could erase a
  // completion that another thread reported before `start` returned, or leave a late signal from a
  // cancelled step to be taken as this one's.
  if (!start()) return error{last_error(what)};
  return finished(answer, policy, what);
}

// The first call only asks for the size in bytes, including the terminating null, and fails with
// ERROR_INSUFFICIENT_BUFFER. A missing header fails with another error, which gives nullopt. For a
// Content-Length of "1024", the first call reports 10 bytes; the second reports 8, which the
// resize trims to 4 characters.
std::optional<std::wstring> header(HINTERNET request, DWORD which) {
  DWORD size = 0;
  ::WinHttpQueryHeaders(request, which, WINHTTP_HEADER_NAME_BY_INDEX, WINHTTP_NO_OUTPUT_BUFFER, &size,
                        WINHTTP_NO_HEADER_INDEX);
  if (::GetLastError() != ERROR_INSUFFICIENT_BUFFER || size == 0) return std::nullopt;
  std::wstring value(size / sizeof(wchar_t), L'\0');
  if (!::WinHttpQueryHeaders(request, which, WINHTTP_HEADER_NAME_BY_INDEX, value.data(), &size,
                             WINHTTP_NO_HEADER_INDEX)) {
    return std::nullopt;
  }
  value.resize(size / sizeof(wchar_t));
  return value;
}

// Each hop builds a fresh session, connection and request. The previous hop's handles close when
// its `answer` goes out of scope at the end of the loop body.
result<response> open(std::string url, const fetch_policy& policy) {
  for (int hop = 0;; ++hop) {
    auto target = crack(url);
    // Plain http to loopback is allowed only for the first address, so a redirect can never lead
    // to plain http.
    if (!target || !allowed(*target, policy.loopback_http && hop == 0)) {
      return error{hop == 0 ? "update address must be https: " + url : "redirect must go to https: " + url};
    }
    response answer;
    // WINHTTP_FLAG_ASYNC makes each operation report its end through `on_status` instead of
    // blocking.
    answer.session.reset(::WinHttpOpen(L"Tapquarry-updater", WINHTTP_ACCESS_TYPE_DEFAULT_PROXY,
                                       WINHTTP_NO_PROXY_NAME, WINHTTP_NO_PROXY_BYPASS, WINHTTP_FLAG_ASYNC));
    if (!answer.session) return error{last_error("WinHTTP could not start")};
    // The callback is set on the session; the connection and request made from it use the same
    // callback.
    if (::WinHttpSetStatusCallback(answer.session.get(), on_status, reported_statuses, 0) ==
        WINHTTP_INVALID_STATUS_CALLBACK) {
      return error{last_error("WinHTTP could not start")};
    }
    ::WinHttpSetTimeouts(answer.session.get(), step_timeout_ms, step_timeout_ms, step_timeout_ms, step_timeout_ms);
    answer.connection.reset(::WinHttpConnect(answer.session.get(), target->host.c_str(), target->port, 0));
    if (!answer.connection) return error{last_error("cannot reach the server")};
    answer.request.reset(::WinHttpOpenRequest(answer.connection.get(), L"GET", target->path.c_str(), nullptr,
                                              WINHTTP_NO_REFERER, WINHTTP_DEFAULT_ACCEPT_TYPES,
                                              target->https ? WINHTTP_FLAG_SECURE : 0));
    if (!answer.request) return error{last_error("cannot make the request")};
    // Allocated only once the request exists, because only the request's HANDLE_CLOSING frees it.
    answer.state = new request_state;
    DWORD_PTR context = reinterpret_cast<DWORD_PTR>(answer.state);
    if (!answer.state->done ||
        !::WinHttpSetOption(answer.request.get(), WINHTTP_OPTION_CONTEXT_VALUE, &context, sizeof context)) {
      // Not yet the request's: closing it will not delete the state.
      delete answer.state;
      answer.state = nullptr;
      return error{last_error("cannot make the request")};
    }
    // Redirects are followed here, each one checked, so plain http never leads anywhere else.
    DWORD no_redirects = WINHTTP_DISABLE_REDIRECTS;
    ::WinHttpSetOption(answer.request.get(), WINHTTP_OPTION_DISABLE_FEATURE, &no_redirects, sizeof no_redirects);
    HINTERNET request = answer.request.get();
    // The context is passed again with the send so that completions of this request reach the same
    // state.
    if (auto sent = run_step(answer, policy, "no answer", [&] {
          return ::WinHttpSendRequest(request, WINHTTP_NO_ADDITIONAL_HEADERS, 0, WINHTTP_NO_REQUEST_DATA, 0, 0,
                                      context);
        });
        !sent) {
      return sent.failure();
    }
    // Receiving completes with HEADERS_AVAILABLE, and only after that can the status be queried.
    if (auto heard = run_step(answer, policy, "no answer", [&] { return ::WinHttpReceiveResponse(request, nullptr); });
        !heard) {
      return heard.failure();
    }
    // WINHTTP_QUERY_FLAG_NUMBER writes the status as a DWORD straight into `answer.status`.
    DWORD size = sizeof answer.status;
    if (!::WinHttpQueryHeaders(answer.request.get(), WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
                               WINHTTP_HEADER_NAME_BY_INDEX, &answer.status, &size, WINHTTP_NO_HEADER_INDEX)) {
      return error{last_error("no status")};
    }
    const bool redirect = answer.status == 301 || answer.status == 302 || answer.status == 303 ||
                          answer.status == 307 || answer.status == 308;
    // Any status that is not a redirect is returned, errors included. `fetch_text` passes the
    // status on, while `fetch_file` accepts only 200.
    if (!redirect) {
      if (auto length = header(answer.request.get(), WINHTTP_QUERY_CONTENT_LENGTH)) {
        try {
          // A value that does not parse throws, and the length stays unknown. Size limits then
          // rest on the running count alone.
          answer.content_length = std::stoull(narrow(*length));
        } catch (...) {
        }
      }
      return answer;
    }
    if (hop == max_redirects) return error{"download failed: too many redirects"};
    auto location = header(answer.request.get(), WINHTTP_QUERY_LOCATION);
    if (!location) return error{"download failed: a redirect without a location"};
    // The new address is checked by `crack` and `allowed` at the top of the next hop.
    url = narrow(*location);  // a relative location fails the https check
  }
}

// Reads the body in pieces until it ends; `take` returns false to stop.
result<void> read_body(const response& answer, const fetch_policy& policy,
                       const std::function<result<void>(const char*, std::size_t)>& take) {
  const auto started = std::chrono::steady_clock::now();
  // The read buffer is 64 KiB, so each piece handed to `take` is at most 65536 bytes.
  std::vector<char> buffer(64 * 1024);
  while (true) {
    if (policy.cancelled && policy.cancelled()) return error{"download failed: cancelled"};
    if (std::chrono::steady_clock::now() - started > whole_transfer_limit) return error{"download failed: too slow"};
    // Asked first, then read no more than is there: a read for more than has arrived may wait for the
    // rest inside the call (Wine's does), where no cancel reaches it.
    auto available = run_step(answer, policy, "the connection broke", [&] {
      return ::WinHttpQueryDataAvailable(answer.request.get(), nullptr);
    });
    if (!available) return available.failure();
    if (available.value() == 0) return {};
    // Example: 200 000 bytes available means a read of 65 536; 1 000 available means a read of 1
    // 000.
    const DWORD wanted = std::min(available.value(), static_cast<DWORD>(buffer.size()));
    auto got = run_step(answer, policy, "the connection broke", [&] {
      return ::WinHttpReadData(answer.request.get(), buffer.data(), wanted, nullptr);
    });
    if (!got) return got.failure();
    // A completed read of 0 bytes also means the body has ended.
    if (got.value() == 0) return {};
    // A failure from `take`, such as a size limit, is passed on unchanged and stops reading.
    if (auto taken = take(buffer.data(), got.value()); !taken) return taken;
  }
}

struct file_closer {
  void operator()(HANDLE file) const { ::CloseHandle(file); }
};

}  // namespace

// Applies the same parse and rule that `open` uses for its first hop.
bool is_allowed_update_address(std::string_view url, bool loopback_http) {
  auto target = crack(std::string(url));
  return target && allowed(*target, loopback_http);
}

// Checks the declared length first and then the running total, so a body without a declared length
// is still capped. Example: with `max_bytes` of 1000, pieces of 600 and 600 fail on the second,
// since 1200 > 1000.
result<fetched_text> fetch_text(const std::string& url, const fetch_policy& policy, std::size_t max_bytes) {
  auto answer = open(url, policy);
  if (!answer) return answer.failure();
  fetched_text text{.status = static_cast<long>(answer.value().status), .body = {}};
  if (answer.value().content_length && *answer.value().content_length > max_bytes) {
    return error{"answer is larger than allowed"};
  }
  auto read = read_body(answer.value(), policy, [&](const char* data, std::size_t size) -> result<void> {
    if (text.body.size() + size > max_bytes) return error{"answer is larger than allowed"};
    text.body.append(data, size);
    return {};
  });
  if (!read) return read.failure();
  return text;
}

result<void> fetch_file(const std::string& url, const fs::path& into, const fetch_policy& policy,
                        const download_progress& progress, std::uint64_t max_bytes) {
  // The file is created only after the answer arrives, so a refused address or a failed request
  // leaves no file behind.
  auto answer = open(url, policy);
  if (!answer) return answer.failure();
  if (answer.value().status != 200) {
    return error{"download answered HTTP " + std::to_string(answer.value().status)};
  }
  const auto& length = answer.value().content_length;
  if (length && *length > max_bytes) return error{"download is larger than allowed"};
  // Nobody else writes to it while it downloads.
  HANDLE raw = ::CreateFileW(into.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_NEW,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
  if (raw == INVALID_HANDLE_VALUE) return error{"cannot create the download file"};
  std::unique_ptr<void, file_closer> file(raw);
  // Receives nullopt when the server declared no length.
  if (progress.started) progress.started(length);
  std::uint64_t received = 0;
  auto read = read_body(answer.value(), policy, [&](const char* data, std::size_t size) -> result<void> {
    if (received + size > max_bytes) return error{"download is larger than allowed"};
    DWORD written = 0;
    // Each piece is at most the 64 KiB read buffer, so the DWORD cast keeps its size.
    if (!::WriteFile(file.get(), data, static_cast<DWORD>(size), &written, nullptr) || written != size) {
      return error{"cannot write the download file"};
    }
    received += size;
    if (progress.chunk) progress.chunk(size);
    return {};
  });
  if (!read) return read;
  // Only possible to check when a length was declared; without one, a cut connection that reports
  // an end is not detected here.
  if (length && received != *length) return error{"download failed: the file ended early"};
  // Flushing forces the written data to disk before success is reported, and a failed flush counts
  // as a write failure.
  if (!::FlushFileBuffers(file.get())) return error{"cannot write the download file"};
  return {};
}

}  // namespace tapquarry::update
