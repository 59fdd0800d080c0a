/*
 * Runs the update service's HTTP requests through libcurl's easy interface. make_request checks
 * the address and builds a handle with the shared options. fetch_text and fetch_file then attach a
 * sink and its write callback, run perform and turn the outcome into a result. Each sink enforces
 * its size cap by returning 0 from the callback, which makes libcurl abort the transfer; it also
 * sets too_large so the caller reports the cap instead of the transfer error. Cancellation goes
 * through the progress callback, which reads the caller's fetch_policy by address for the whole
 * transfer.
 */
#include "http_fetch.hpp"

#include <curl/curl.h>

#include <cstdio>
#include <memory>

#include <unistd.h>

#include "update_address.hpp"

namespace tapquarry::update {

namespace {

using curl_ptr = std::unique_ptr<CURL, void (*)(CURL*)>;
using url_ptr = std::unique_ptr<CURLU, void (*)(CURLU*)>;

bool curl_ready() {
  // A function-local static, so global initialisation runs once on first use, and a failure is
  // remembered rather than retried.
  static const bool ready = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
  return ready;
}

int stop_when_cancelled(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  const auto* policy = static_cast<const fetch_policy*>(user);
  // A nonzero return makes libcurl abort the transfer. With no cancelled function set, the
  // transfer always continues.
  return policy->cancelled && policy->cancelled() ? 1 : 0;
}

// Shared settings: address rules, verified TLS, no redirect to another scheme, time limits.
result<curl_ptr> make_request(const std::string& url, const fetch_policy& policy) {
  // The address is checked before any handle exists, so a refused address costs no libcurl
  // resources.
  if (!curl_ready()) return error{"libcurl could not start"};
  if (!is_allowed_update_address(url, policy.loopback_http)) return error{"update address must be https: " + url};
  curl_ptr handle(curl_easy_init(), &curl_easy_cleanup);
  if (!handle) return error{"libcurl could not start"};
  CURL* h = handle.get();
  curl_easy_setopt(h, CURLOPT_URL, url.c_str());
  // Limits the first request to http and https. is_allowed_update_address has already narrowed
  // plain http further.
  curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
  // Redirects only to https, so a loopback http address cannot bounce to plain http elsewhere.
  curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(h, CURLOPT_MAXREDIRS, 3L);
  curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "https");
  curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
  curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT, 15L);
  // 1800 seconds caps the whole transfer; 15 caps the connection phase alone.
  curl_easy_setopt(h, CURLOPT_TIMEOUT, 1800L);
  curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, 1024L);  // bytes per second …
  curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, 30L);     // … for this long ends a stalled download
  // Keeps libcurl from using signals for its timeouts, which matters when requests run off the
  // main thread.
  curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(h, CURLOPT_USERAGENT, "Tapquarry-updater");
  curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, &stop_when_cancelled);
  // The policy is passed by address, so it must stay alive until perform returns; both fetch
  // functions hold it as a parameter for that span.
  curl_easy_setopt(h, CURLOPT_XFERINFODATA, &policy);
  // Without this, libcurl never calls the transfer-info callback and cancellation would have no
  // effect.
  curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
  return handle;
}

struct text_sink {
  std::string body;
  std::size_t max_bytes;
  bool too_large = false;
};

// Returning anything other than the byte count makes libcurl stop with a write error. Example with
// the default cap of 262144: holding 262000 bytes, a 200-byte chunk gives 262200 and aborts, while
// a 144-byte chunk fits exactly.
size_t append_text(char* data, size_t size, size_t count, void* user) {
  auto* sink = static_cast<text_sink*>(user);
  size_t bytes = size * count;
  if (sink->body.size() + bytes > sink->max_bytes) {
    sink->too_large = true;
    return 0;
  }
  sink->body.append(data, bytes);
  return bytes;
}

struct file_sink {
  std::FILE* file;
  CURL* handle;
  const download_progress* progress;
  std::uint64_t max_bytes;
  std::uint64_t received = 0;
  bool announced = false;
  bool too_large = false;
};

size_t append_file(char* data, size_t size, size_t count, void* user) {
  auto* sink = static_cast<file_sink*>(user);
  size_t bytes = size * count;
  // Runs on the first chunk only, so a response with no body never calls started.
  if (!sink->announced) {
    sink->announced = true;
    curl_off_t length = -1;
    curl_easy_getinfo(sink->handle, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
    // An announced length above the cap ends the transfer before any byte is written. An unknown
    // length (-1) passes here and is caught chunk by chunk below.
    if (length > 0 && static_cast<std::uint64_t>(length) > sink->max_bytes) {
      sink->too_large = true;
      return 0;
    }
    if (sink->progress->started) {
      sink->progress->started(length >= 0 ? std::optional<std::uint64_t>(length) : std::nullopt);
    }
  }
  if (sink->received + bytes > sink->max_bytes) {
    sink->too_large = true;
    return 0;
  }
  // A short write also aborts the transfer, but without setting too_large, so it surfaces as a
  // "download failed" error.
  if (std::fwrite(data, 1, bytes, sink->file) != bytes) return 0;
  sink->received += bytes;
  if (sink->progress->chunk) sink->progress->chunk(bytes);
  return bytes;
}

result<long> perform(CURL* handle) {
  if (auto code = curl_easy_perform(handle); code != CURLE_OK) {
    return error{std::string("download failed: ") + curl_easy_strerror(code)};
  }
  long status = 0;
  // Read only after a successful transfer; it stays 0 when no response code was received.
  curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status);
  return status;
}

}  // namespace

bool is_allowed_update_address(std::string_view address, bool loopback_http) {
  if (!curl_ready()) return false;
  url_ptr url(curl_url(), &curl_url_cleanup);
  std::string text(address);
  // libcurl's own parser splits the address, so the scheme and host judged here are the ones the
  // transfer itself would use.
  if (!url || curl_url_set(url.get(), CURLUPART_URL, text.c_str(), 0) != CURLUE_OK) return false;
  char* scheme = nullptr;
  char* host = nullptr;
  bool allowed = false;
  if (curl_url_get(url.get(), CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK &&
      curl_url_get(url.get(), CURLUPART_HOST, &host, 0) == CURLUE_OK) {
    allowed = is_allowed_update_target(scheme, host, loopback_http);
  }
  curl_free(scheme);
  curl_free(host);
  return allowed;
}

result<fetched_text> fetch_text(const std::string& url, const fetch_policy& policy, std::size_t max_bytes) {
  auto request = make_request(url, policy);
  if (!request) return request.failure();
  text_sink sink{.body = {}, .max_bytes = max_bytes};
  curl_easy_setopt(request.value().get(), CURLOPT_WRITEFUNCTION, &append_text);
  curl_easy_setopt(request.value().get(), CURLOPT_WRITEDATA, &sink);
  auto status = perform(request.value().get());
  // Checked before the status because exceeding the cap also makes perform fail, so this order
  // reports the size limit instead of the libcurl error. Non-200 statuses are returned for the
  // caller to judge.
  if (sink.too_large) return error{"answer is larger than allowed"};
  if (!status) return status.failure();
  return fetched_text{.status = status.value(), .body = std::move(sink.body)};
}

result<void> fetch_file(const std::string& url, const std::filesystem::path& into, const fetch_policy& policy,
                        const download_progress& progress, std::uint64_t max_bytes) {
  auto request = make_request(url, policy);
  if (!request) return request.failure();
  // The "x" mode opens exclusively: fopen fails when the file already exists instead of writing
  // into it.
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(into.c_str(), "wbx"), &std::fclose);
  if (!file) return error{"cannot create the download file"};
  file_sink sink{.file = file.get(), .handle = request.value().get(), .progress = &progress,
                 .max_bytes = max_bytes};
  curl_easy_setopt(request.value().get(), CURLOPT_WRITEFUNCTION, &append_file);
  curl_easy_setopt(request.value().get(), CURLOPT_WRITEDATA, &sink);
  auto status = perform(request.value().get());
  if (sink.too_large) return error{"download is larger than allowed"};
  if (!status) return status.failure();
  if (status.value() != 200) return error{"download answered HTTP " + std::to_string(status.value())};
  // Flushes stdio and then the file system, so success means the bytes are on disk before the
  // caller verifies or runs them.
  if (std::fflush(file.get()) != 0 || ::fsync(fileno(file.get())) != 0) {
    return error{"cannot write the download file"};
  }
  return {};
}

}  // namespace tapquarry::update
