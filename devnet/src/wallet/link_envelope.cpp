/*
 * Decodes the deep-link payload in two layers. First it repairs spaces, base64-decodes and parses
 * the outer JSON, taking data, expire_at and signature. Then it base64-decodes and parses data for
 * its four text members. The first failed check returns a bad_input message meant for the person
 * who opened the link. The app id and public key are stored in their normalised forms, and the
 * signature and expiry are only checked for shape.
 */
#include "wallet/link_envelope.hpp"

#include <sodium.h>

#include <nlohmann/json.hpp>

#include "chain/crypto.hpp"
#include "chain/formats.hpp"
#include "http/json_body.hpp"

namespace devnet::wallet {
namespace {

using nlohmann::json;

std::optional<std::string> base64_decode(std::string_view text) {
    if (text.empty()) return std::nullopt;
    // Decoded bytes are never more than the text's length, so a buffer of text.size() is enough
    // before resize trims it.
    std::string out(text.size(), '\0');
    std::size_t length = 0;
    // Padded base64 is tried first, then unpadded, so input with or without trailing '=' decodes.
    // The null ignore set skips no characters, so any whitespace fails both.
    for (int variant : {sodium_base64_VARIANT_ORIGINAL, sodium_base64_VARIANT_ORIGINAL_NO_PADDING}) {
        if (sodium_base642bin(reinterpret_cast<unsigned char*>(out.data()), out.size(), text.data(), text.size(),
                              nullptr, &length, nullptr, variant) == 0) {
            out.resize(length);
            return out;
        }
    }
    return std::nullopt;
}

bool is_uuid(std::string_view s) {
    if (s.size() != 36) return false;
    for (std::size_t i = 0; i < s.size(); ++i) {
        bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        // Positions 8, 13, 18 and 23 must be '-' and every other position a hex digit: groups of
        // 8-4-4-4-12.
        if (dash ? s[i] != '-' : !chain::is_hex(s.substr(i, 1), 1)) return false;
    }
    return true;
}

}  // namespace

std::string repair_payload(std::string_view payload) {
    // Only the outer payload is repaired; the inner data string is decoded as it stands.
    std::string out(payload);
    for (auto& c : out)
        if (c == ' ') c = '+';
    return out;
}

result<link_request> decode_link_payload(std::string_view raw) {
    if (raw.empty()) return bad_input("The link carries no payload.");
    auto outer_text = base64_decode(repair_payload(raw));
    if (!outer_text) return bad_input("The link is damaged: its payload is not valid base64.");
    auto outer_parsed = http::parse_json(*outer_text);
    // A parse failure becomes a null json, so the is_object check reports it with the same message
    // as a non-object.
    const json outer = outer_parsed ? std::move(*outer_parsed) : json();
    if (!outer.is_object()) return bad_input("The link is damaged: its payload is not a JSON object.");

    link_request r;
    auto data = outer.find("data");
    if (data == outer.end() || !data->is_string()) return bad_input("The link is damaged: 'data' is missing.");
    auto expire = outer.find("expire_at");
    // Only JSON integers pass; 1.5 or "123" are refused. The value is not compared with any clock
    // here.
    if (expire == outer.end() || !expire->is_number_integer())
        return bad_input("The link is damaged: 'expire_at' must be a whole number of seconds.");
    r.expire_at = expire->get<std::int64_t>();
    auto signature = outer.find("signature");
    if (signature == outer.end() || !signature->is_string() || !chain::is_hex(signature->get<std::string>(), 64))
        return bad_input("The link is damaged: 'signature' must be 64 hex digits.");
    r.signature = signature->get<std::string>();

    auto inner_text = base64_decode(data->get<std::string>());
    if (!inner_text) return bad_input("The link is damaged: 'data' is not valid base64.");
    auto inner_parsed = http::parse_json(*inner_text);
    const json inner = inner_parsed ? std::move(*inner_parsed) : json();
    if (!inner.is_object()) return bad_input("The link is damaged: 'data' is not a JSON object.");

    auto text_member = [&](const char* name) -> std::optional<std::string> {
        auto it = inner.find(name);
        if (it == inner.end() || !it->is_string()) return std::nullopt;
        return it->get<std::string>();
    };
    auto app_id = text_member("app_id");
    auto public_key = text_member("public");
    auto user_id = text_member("user_id");
    auto username = text_member("username");
    // Normalisation runs once here to check and again below to store the normalised value.
    if (!app_id || !chain::normalise_app_id(*app_id))
        return bad_input("The link is damaged: 'app_id' must be 0x and 64 hex digits.");
    if (!public_key || !chain::normalise_public_key(*public_key))
        return bad_input("The link is damaged: 'public' must be a 64-digit hex public key.");
    if (!user_id || !is_uuid(*user_id)) return bad_input("The link is damaged: 'user_id' must be a UUID.");
    if (!username || username->empty()) return bad_input("The link is damaged: 'username' is missing.");
    r.app_id = *chain::normalise_app_id(*app_id);
    r.public_key = *chain::normalise_public_key(*public_key);
    r.user_id = *user_id;
    r.username = *username;
    return r;
}

}  // namespace devnet::wallet
