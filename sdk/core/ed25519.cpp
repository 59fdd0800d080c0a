/*
 * Signs and verifies Ed25519 messages from a 32-byte seed, using the curve, scalar and SHA-512
 * helpers. Each entry point builds an expanded_key, whose destructor wipes both derived halves, so
 * secret material lasts only for the call. Signing hashes the prefix with the message to get the
 * nonce r, encodes R = [r]B, hashes R, the public key and the message into k, and stores S = k·a +
 * r. Verification recomputes k the same way and checks the point equation against R.
 */
#include "ed25519.hpp"

#include "edwards25519.hpp"
#include "scalar25519.hpp"
#include "sha512.hpp"

namespace quill::ed25519 {
namespace {

// SHA-512 of the seed: the clamped scalar a in the low half, the nonce prefix in the high half.
struct expanded_key {
    std::uint8_t scalar[32];
    std::uint8_t prefix[32];

    explicit expanded_key(const seed& secret) {
        sha512_digest h = sha512_hash(secret);
        for (int i = 0; i < 32; ++i) {
            scalar[i] = h[i];
            prefix[i] = h[32 + i];
        }
        // Clamping clears the low three bits, which makes the scalar a multiple of 8. It also
        // clears bit 255 and sets bit 254, and the clear top bit is what scalarmult_base requires.
        scalar[0] &= 248;
        scalar[31] &= 127;
        scalar[31] |= 64;
        secure_wipe(h.data(), h.size());
    }
    ~expanded_key() {
        secure_wipe(scalar, sizeof scalar);
        secure_wipe(prefix, sizeof prefix);
    }
    expanded_key(const expanded_key&) = delete;
    expanded_key& operator=(const expanded_key&) = delete;
};

// The finished 64-byte digest is cut down to a 32-byte scalar by scalar::reduce, and the wide copy
// is wiped afterwards.
void hash_to_scalar(std::uint8_t out[32], sha512& h) {
    sha512_digest wide = h.finish();
    scalar::reduce(out, wide.data());
    secure_wipe(wide.data(), wide.size());
}

}  // namespace

public_key public_from_seed(const seed& secret) {
    const expanded_key key(secret);
    public_key out;
    edwards::encode(out.data(), edwards::scalarmult_base(key.scalar));
    return out;
}

// The public key is recomputed from the seed rather than passed in, so k always hashes the key
// that matches the signing scalar.
signature sign(const seed& secret, byte_view message) {
    const expanded_key key(secret);
    public_key pub;
    edwards::encode(pub.data(), edwards::scalarmult_base(key.scalar));

    std::uint8_t r[32];
    sha512 nonce_hash;
    nonce_hash.update(byte_view(key.prefix, 32));
    nonce_hash.update(message);
    hash_to_scalar(r, nonce_hash);

    signature sig;
    edwards::encode(sig.data(), edwards::scalarmult_base(r));

    std::uint8_t k[32];
    sha512 challenge;
    challenge.update(byte_view(sig.data(), 32));
    challenge.update(pub);
    challenge.update(message);
    hash_to_scalar(k, challenge);

    // The S half goes into bytes 32..63 and R is already in bytes 0..31. r is wiped because r
    // together with S and k would give away the secret scalar.
    scalar::mul_add(sig.data() + 32, k, key.scalar, r);
    secure_wipe(r, sizeof r);
    return sig;
}

bool verify(const public_key& key, byte_view message, const signature& sig) {
    // S at or above the group order is rejected before any curve work, so each S has only one
    // accepted encoding.
    if (!scalar::is_canonical(sig.data() + 32)) return false;
    edwards::point a;
    if (!edwards::decode(a, key.data())) return false;

    std::uint8_t k[32];
    sha512 challenge;
    challenge.update(byte_view(sig.data(), 32));
    challenge.update(key);
    challenge.update(message);
    hash_to_scalar(k, challenge);

    // [S]B - [k]A == R, compared as encodings (which also refuses a non-canonical R).
    const edwards::point check = edwards::double_scalarmult_vartime(k, edwards::negate(a), sig.data() + 32);
    std::uint8_t encoded[32];
    edwards::encode(encoded, check);
    return ct_equal(byte_view(encoded, 32), byte_view(sig.data(), 32));
}

}  // namespace quill::ed25519
