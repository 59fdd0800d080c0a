/*
 * Exposes the signing core as C functions for a wasm host. The host allocates module memory with
 * qs_alloc, fills it, and calls an operation with pointer and length pairs. It then reads
 * fixed-size outputs and releases buffers with qs_free. Every entry point checks its pointers
 * first, accepting a null pointer only with zero length, and copies fixed-size inputs into local
 * arrays. Signing and root functions return qs_ok or qs_null_pointer, qs_verify returns 1 or 0,
 * and the hash functions return nothing.
 */
#include "quill_abi.h"

#include <cstdlib>
#include <string_view>
#include <vector>

#include "ed25519.hpp"
#include "hmac.hpp"
#include "merkle.hpp"
#include "messages.hpp"
#include "sha512.hpp"

#if defined(__wasm__)
// Under wasm each function is exported under the given name; elsewhere the macro expands to
// nothing, so the same file compiles natively.
#define QS_EXPORT(name) __attribute__((export_name(name)))
#else
#define QS_EXPORT(name)
#endif

namespace {

constexpr int32_t qs_ok = 0;
constexpr int32_t qs_null_pointer = 1;

// A zero-length buffer may come as a null pointer; span wants a valid one.
quill::byte_view view(const uint8_t* p, uint32_t n) {
    // With n == 0, p is never read, so a zero-length input is accepted whatever its pointer holds.
    static constexpr uint8_t empty[1] = {};
    return n == 0 ? quill::byte_view(empty, 0) : quill::byte_view(p, n);
}

std::string_view text(const uint8_t* p, uint32_t n) {
    // Zero length yields an empty view without building one from a possibly null pointer.
    return n == 0 ? std::string_view() : std::string_view(reinterpret_cast<const char*>(p), n);
}

quill::ed25519::seed load_seed(const uint8_t* p) {
    quill::ed25519::seed s;
    for (std::size_t i = 0; i < s.size(); ++i) s[i] = p[i];
    return s;
}

template <std::size_t N>
void store(uint8_t* out, const std::array<uint8_t, N>& value) {
    for (std::size_t i = 0; i < N; ++i) out[i] = value[i];
}

// This is the shared tail of every signing export. The local seed copy is wiped after sign
// returns, and the result is always qs_ok because sign has no failure path.
int32_t sign_into(const uint8_t* seed32, quill::byte_view message, uint8_t* sig64_out) {
    quill::ed25519::seed seed = load_seed(seed32);
    store(sig64_out, quill::ed25519::sign(seed, message));
    quill::secure_wipe(seed.data(), seed.size());
    return qs_ok;
}

}  // namespace

extern "C" {

// A zero-byte request is rounded up to one byte, so a successful call never returns the pointer
// malloc gives for size 0. A null result from malloc is passed straight back to the host.
QS_EXPORT("qs_alloc") void* qs_alloc(uint32_t size) { return std::malloc(size == 0 ? 1 : size); }

QS_EXPORT("qs_free") void qs_free(void* ptr, uint32_t size) {
    if (ptr == nullptr) return;
    // Exactly size bytes are wiped before freeing, so the host must pass a size no larger than the
    // allocation; this way buffers that held seeds or signatures are cleared before release.
    quill::secure_wipe(ptr, size);
    std::free(ptr);
}

QS_EXPORT("qs_keypair_from_seed") int32_t qs_keypair_from_seed(const uint8_t* seed32, uint8_t* pub32_out) {
    // Nothing is read or written unless both pointers pass the check.
    if (seed32 == nullptr || pub32_out == nullptr) return qs_null_pointer;
    quill::ed25519::seed seed = load_seed(seed32);
    store(pub32_out, quill::ed25519::public_from_seed(seed));
    quill::secure_wipe(seed.data(), seed.size());
    return qs_ok;
}

QS_EXPORT("qs_sign") int32_t qs_sign(const uint8_t* seed32, const uint8_t* msg, uint32_t msg_len, uint8_t* sig64_out) {
    if (seed32 == nullptr || sig64_out == nullptr || (msg == nullptr && msg_len != 0)) return qs_null_pointer;
    return sign_into(seed32, view(msg, msg_len), sig64_out);
}

QS_EXPORT("qs_verify") int32_t qs_verify(const uint8_t* pub32, const uint8_t* msg, uint32_t msg_len, const uint8_t* sig64) {
    // Bad pointers report 0, the same value as a failed check, so the host cannot tell them apart.
    if (pub32 == nullptr || sig64 == nullptr || (msg == nullptr && msg_len != 0)) return 0;
    quill::ed25519::public_key key;
    quill::ed25519::signature sig;
    for (std::size_t i = 0; i < key.size(); ++i) key[i] = pub32[i];
    for (std::size_t i = 0; i < sig.size(); ++i) sig[i] = sig64[i];
    return quill::ed25519::verify(key, view(msg, msg_len), sig) ? 1 : 0;
}

QS_EXPORT("qs_sha256") void qs_sha256(const uint8_t* msg, uint32_t len, uint8_t* out32) {
    // On a rejected pointer, out32 keeps its previous contents, because there is no status to
    // return.
    if (out32 == nullptr || (msg == nullptr && len != 0)) return;
    store(out32, quill::sha256_hash(view(msg, len)));
}

QS_EXPORT("qs_sha512") void qs_sha512(const uint8_t* msg, uint32_t len, uint8_t* out64) {
    if (out64 == nullptr || (msg == nullptr && len != 0)) return;
    store(out64, quill::sha512_hash(view(msg, len)));
}

QS_EXPORT("qs_hmac_sha256")
void qs_hmac_sha256(const uint8_t* key, uint32_t key_len, const uint8_t* msg, uint32_t len, uint8_t* out32) {
    if (out32 == nullptr || (key == nullptr && key_len != 0) || (msg == nullptr && len != 0)) return;
    store(out32, quill::hmac_sha256(view(key, key_len), view(msg, len)));
}

QS_EXPORT("qs_merkle_root") int32_t qs_merkle_root(const uint8_t* taps, uint32_t n, uint8_t* out32) {
    // n counts taps, not bytes, so the buffer must hold n * 16 bytes; n = 0 gives 32 zero bytes.
    if (out32 == nullptr || (taps == nullptr && n != 0)) return qs_null_pointer;
    std::vector<quill::tap> unpacked;
    unpacked.reserve(n);
    for (uint32_t i = 0; i < n; ++i) unpacked.push_back(quill::unpack_tap(taps + quill::packed_tap_size * i));
    store(out32, quill::merkle_root(unpacked));
    return qs_ok;
}

QS_EXPORT("qs_sign_session")
int32_t qs_sign_session(const uint8_t* seed32, const uint8_t* session_id, uint32_t session_id_len, const uint8_t* nonce,
                        uint32_t nonce_len, const uint8_t* root32, uint8_t* sig64_out) {
    if (seed32 == nullptr || root32 == nullptr || sig64_out == nullptr || (session_id == nullptr && session_id_len != 0) ||
        (nonce == nullptr && nonce_len != 0)) {
        return qs_null_pointer;
    }
    quill::sha256_digest root;
    // The root is copied into a local digest because session_message takes a fixed-size array, not
    // a raw pointer.
    for (std::size_t i = 0; i < root.size(); ++i) root[i] = root32[i];
    // The session id and nonce are taken as text of the given lengths and embedded byte for byte.
    const auto message = quill::session_message(text(session_id, session_id_len), text(nonce, nonce_len), root);
    return sign_into(seed32, message, sig64_out);
}

QS_EXPORT("qs_sign_claim")
int32_t qs_sign_claim(const uint8_t* seed32, const uint8_t* address, uint32_t address_len, const uint8_t* timestamp,
                      uint32_t timestamp_len, uint8_t* sig64_out) {
    if (seed32 == nullptr || sig64_out == nullptr || (address == nullptr && address_len != 0) ||
        (timestamp == nullptr && timestamp_len != 0)) {
        return qs_null_pointer;
    }
    const auto message = quill::claim_message(text(address, address_len), text(timestamp, timestamp_len));
    return sign_into(seed32, message, sig64_out);
}

QS_EXPORT("qs_sign_start")
int32_t qs_sign_start(const uint8_t* seed32, const uint8_t* address, uint32_t address_len, const uint8_t* app_id,
                      uint32_t app_id_len, uint32_t duration_ms, const uint8_t* timestamp, uint32_t timestamp_len,
                      uint8_t* sig64_out) {
    if (seed32 == nullptr || sig64_out == nullptr || (address == nullptr && address_len != 0) ||
        (app_id == nullptr && app_id_len != 0) || (timestamp == nullptr && timestamp_len != 0)) {
        return qs_null_pointer;
    }
    // duration_ms arrives as an integer and start_message turns it into decimal text, so the host
    // does not format it.
    const auto message = quill::start_message(text(address, address_len), text(app_id, app_id_len), duration_ms,
                                              text(timestamp, timestamp_len));
    return sign_into(seed32, message, sig64_out);
}

}  // extern "C"
