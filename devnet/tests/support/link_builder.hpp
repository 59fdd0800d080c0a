#pragma once
// Builds wallet deep-link payloads the way the app does (base64 of {data, expire_at, signature}).
#include <sodium.h>

#include <nlohmann/json.hpp>
#include <string>

#include "chain/crypto.hpp"

namespace devnet::testing {

inline std::string base64(std::string_view text) {
    std::string out(sodium_base64_ENCODED_LEN(text.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
    sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(text.data()), text.size(),
                      sodium_base64_VARIANT_ORIGINAL);
    out.resize(out.size() - 1);  // the terminating NUL
    return out;
}

struct link_fields {
    std::string app_id = "0x0000000000000000000000000000000000000000000000000000000000000007";
    std::string public_key;
    std::string user_id = "3f2b8c1e-9a4d-4e6f-8b7a-1c2d3e4f5a6b";
    std::string username = "alice";
    std::int64_t expire_at = 0;
};

inline std::string inner_json(const link_fields& f) {
    // Member order as the app writes it.
    return "{\"app_id\":" + nlohmann::json(f.app_id).dump() + ",\"public\":" + nlohmann::json(f.public_key).dump() +
           ",\"user_id\":" + nlohmann::json(f.user_id).dump() + ",\"username\":" + nlohmann::json(f.username).dump() +
           "}";
}

// `extra` members go first; "~~~" in one forces a '+' into the base64 text, which links built from
// plain ASCII JSON rarely have.
inline std::string envelope(const std::string& data, std::int64_t expire_at, const std::string& extra = "") {
    // Any key will do: the link service cannot check the signature.
    auto signature = chain::to_hex(chain::sha256("not the mining secret" + data));
    return base64("{" + extra + "\"data\":" + nlohmann::json(data).dump() + ",\"expire_at\":" +
                  std::to_string(expire_at) + ",\"signature\":\"" + signature + "\"}");
}

inline std::string link_payload(const link_fields& f) { return envelope(base64(inner_json(f)), f.expire_at); }

}  // namespace devnet::testing
