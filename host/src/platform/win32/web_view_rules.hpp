#pragma once
// What the WebView2 layer decides without the web view, so that it is tested on any machine:
// which request paths the private origin serves, where the host's scripts run, and how the relay's
// messages and the host's replies travel.
#include <optional>
#include <string>
#include <string_view>

namespace tapquarry::platform::win32 {

// The path the content source is asked for ("/assets/a.js") for an address under the private
// origin (query and fragment dropped); nothing for any other address.
std::optional<std::string> private_request_path(std::string_view uri, std::string_view private_origin);

// WebView2 runs document-creation scripts in every frame of every document: this one runs only in
// the top frame, and only in documents of the private origin.
std::string top_frame_only(std::string_view script, std::string_view private_origin);

// One call from the bridge relay: the id its reply goes back with, and the message for the host's
// bridge handler, whose frame facts are what WebView2 reported (the top frame's document at
// source_uri), never what the page wrote.
struct relayed_call {
  long long reply_to = 0;
  std::string message;
};
std::optional<relayed_call> read_relayed_call(std::string_view text, std::string_view source_uri);

// The message the relay reads back: {"reply_to": id, "reply": "<reply JSON text>"}.
std::string relay_reply(long long reply_to, std::string_view reply_json);

}  // namespace tapquarry::platform::win32
