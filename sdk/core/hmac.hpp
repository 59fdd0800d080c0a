#pragma once
// HMAC-SHA-256 (RFC 2104).
#include "sha256.hpp"

namespace quill {

sha256_digest hmac_sha256(byte_view key, byte_view message);

}  // namespace quill
