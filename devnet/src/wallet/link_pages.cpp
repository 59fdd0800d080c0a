/*
 * Builds the link service's HTML pages as strings. page wraps a title and body with the shared
 * stylesheet, and refusal_page, confirm_page and registered_page fill the body. Each value taken
 * from the link or the wallet passes through html_escape before it goes into element text or an
 * attribute. The confirm page posts the original payload and a token back as hidden fields to
 * /deeplinks/wallet/set-mining-keys.
 */
#include "wallet/link_pages.hpp"

#include <ctime>

#include "chain/crypto.hpp"

namespace devnet::wallet {
namespace {

constexpr std::string_view style = R"css(
:root { color-scheme: dark; }
* { box-sizing: border-box; }
body { margin: 0; min-height: 100vh; display: flex; align-items: center; justify-content: center;
       background: #0f1115; color: #e6e8ee; font: 15px/1.5 system-ui, -apple-system, "Segoe UI", sans-serif; }
main { width: min(440px, calc(100vw - 32px)); background: #181b22; border: 1px solid #262b36;
       border-radius: 14px; padding: 28px; box-shadow: 0 12px 40px rgba(0,0,0,.4); }
.brand { font-size: 12px; letter-spacing: .12em; text-transform: uppercase; color: #8a93a6; margin-bottom: 8px; }
h1 { font-size: 20px; margin: 0 0 12px; }
p { margin: 0 0 16px; color: #c4c9d4; }
dl { margin: 0 0 20px; display: grid; grid-template-columns: auto 1fr; gap: 8px 14px; }
dt { color: #8a93a6; }
dd { margin: 0; overflow-wrap: anywhere; }
code { font: 13px/1.4 ui-monospace, "SFMono-Regular", Menlo, monospace; color: #d7dcf0; }
.fingerprint { font-size: 16px; letter-spacing: .04em; color: #7fd4a8; }
.note { font-size: 13px; color: #8a93a6; }
.warn { color: #f0c36b; }
button { width: 100%; padding: 12px 16px; border: 0; border-radius: 10px; background: #3d7cf5; color: #fff;
         font: 600 15px system-ui, sans-serif; cursor: pointer; }
button:hover { background: #5590ff; }
.error h1 { color: #ff8a80; }
.ok h1 { color: #7fd4a8; }
)css";

// Only the title is escaped here. kind and body go in verbatim, so callers pass a fixed class name
// and a body they have already escaped.
std::string page(std::string_view title, std::string_view kind, std::string_view body) {
    std::string out;
    out += "<!doctype html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">";
    out += "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">";
    out += "<title>" + html_escape(title) + " · BV Wallet</title><style>";
    out += style;
    out += "</style></head><body><main class=\"";
    out += kind;
    out += "\"><div class=\"brand\">BV Wallet · link service</div>";
    out += body;
    out += "</main></body></html>\n";
    return out;
}

}  // namespace

// gmtime_r fails for times it cannot represent, and then the raw number is returned. For example,
// 0 gives "1970-01-01 00:00 UTC".
std::string format_utc(std::int64_t unix_seconds) {
    std::time_t t = static_cast<std::time_t>(unix_seconds);
    std::tm tm{};
    if (!gmtime_r(&t, &tm)) return std::to_string(unix_seconds);
    char buffer[40];
    std::strftime(buffer, sizeof buffer, "%Y-%m-%d %H:%M UTC", &tm);
    return buffer;
}

// Both quote kinds are escaped, so the result can go into a double-quoted attribute value as well
// as element text. Every other byte, non-ASCII UTF-8 included, is copied unchanged.
std::string html_escape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case '\'': out += "&#39;"; break;
            default: out.push_back(c);
        }
    }
    return out;
}

// Anything that does not decode as 32 bytes of hex shows as "?". Otherwise the key's first 16 hex
// digits of SHA-256 are grouped in fours, e.g. "1a2b3c4d5e6f7a8b" becomes "1a2b 3c4d 5e6f 7a8b".
std::string key_fingerprint(std::string_view public_key_hex) {
    auto bytes = chain::from_hex(public_key_hex, 32);
    if (!bytes) return "?";
    auto hex = chain::to_hex(chain::sha256(*bytes)).substr(0, 16);
    std::string out;
    // Steps i = 0, 4, 8, 12 and puts a space before each group after the first.
    for (std::size_t i = 0; i < hex.size(); i += 4) {
        if (!out.empty()) out += ' ';
        out += hex.substr(i, 4);
    }
    return out;
}

std::string refusal_page(std::string_view title, std::string_view message) {
    // Both texts are escaped here; the fixed note below needs no escaping.
    std::string body = "<h1>" + html_escape(title) + "</h1><p>" + html_escape(message) + "</p>";
    body += "<p class=\"note\">Ask the application for a new link and open it again.</p>";
    return page(title, "error", body);
}

std::string confirm_page(const confirm_view& v) {
    std::string body;
    body += "<h1>Register mining key</h1>";
    body += "<p>An application asks to mine for your wallet with the key below. Confirm only if you have just "
            "signed in to it with this wallet.</p>";
    body += "<dl><dt>Wallet</dt><dd>" + html_escape(v.wallet_name) + "</dd>";
    body += "<dt>App id</dt><dd><code>" + html_escape(v.link.app_id) + "</code></dd>";
    body += "<dt>Fingerprint</dt><dd><code class=\"fingerprint\">" + html_escape(key_fingerprint(v.link.public_key)) +
            "</code></dd>";
    body += "<dt>Public key</dt><dd><code>" + html_escape(v.link.public_key) + "</code></dd>";
    body += "<dt>Link valid until</dt><dd>" + html_escape(format_utc(v.link.expire_at)) + "</dd></dl>";
    // The warning appears only when a key is already registered for this app, showing the old
    // key's fingerprint.
    if (v.replaced_key)
        body += "<p class=\"warn\">This replaces the key registered for this app until now (fingerprint <code>" +
                html_escape(key_fingerprint(*v.replaced_key)) + "</code>).</p>";
    body += "<form method=\"post\" action=\"/deeplinks/wallet/set-mining-keys\">";
    // The payload goes back exactly as received. Base64's '+', '/' and '=' are not escaped, so the
    // posted value matches the link's.
    body += "<input type=\"hidden\" name=\"payload\" value=\"" + html_escape(v.payload) + "\">";
    body += "<input type=\"hidden\" name=\"token\" value=\"" + html_escape(v.token) + "\">";
    body += "<button type=\"submit\">Confirm</button></form>";
    body += "<p class=\"note\" style=\"margin-top:14px\">Not you? Close this page; nothing changes.</p>";
    return page("Register mining key", "confirm", body);
}

// No form on this page: it confirms a registration that has already been made and offers no
// further action.
std::string registered_page(const link_request& link, std::string_view wallet_name) {
    std::string body;
    body += "<h1>Mining key registered</h1>";
    body += "<p>The application can mine for this wallet now. You may close this page.</p>";
    body += "<dl><dt>Wallet</dt><dd>" + html_escape(wallet_name) + "</dd>";
    body += "<dt>App id</dt><dd><code>" + html_escape(link.app_id) + "</code></dd>";
    body += "<dt>Fingerprint</dt><dd><code class=\"fingerprint\">" + html_escape(key_fingerprint(link.public_key)) +
            "</code></dd></dl>";
    return page("Mining key registered", "ok", body);
}

}  // namespace devnet::wallet
