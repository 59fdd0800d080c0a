/*
 * Declares the C entry points that JavaScript calls through the wasm module and native tests call
 * directly. They cover buffer allocation, Ed25519 key derivation, signing and verification from a
 * 32-byte seed, SHA-256, SHA-512 and HMAC hashing, a Merkle root over packed taps, and signers for
 * three fixed message layouts. The tests show the int-returning calls other than qs_verify giving
 * 0 on success and 1 on refusal.
 */
#pragma once
/* The C ABI the wasm module exports (see README.md); also linked natively so tests can call it. */
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

void* qs_alloc(uint32_t size);
void qs_free(void* ptr, uint32_t size);
int32_t qs_keypair_from_seed(const uint8_t* seed32, uint8_t* pub32_out);
int32_t qs_sign(const uint8_t* seed32, const uint8_t* msg, uint32_t msg_len, uint8_t* sig64_out);
/* Returns 1 for a valid signature and 0 otherwise, including when a needed pointer is null. */
int32_t qs_verify(const uint8_t* pub32, const uint8_t* msg, uint32_t msg_len, const uint8_t* sig64);
void qs_sha256(const uint8_t* msg, uint32_t len, uint8_t* out32);
void qs_sha512(const uint8_t* msg, uint32_t len, uint8_t* out64);
void qs_hmac_sha256(const uint8_t* key, uint32_t key_len, const uint8_t* msg, uint32_t len, uint8_t* out32);
int32_t qs_merkle_root(const uint8_t* taps, uint32_t n, uint8_t* out32);
int32_t qs_sign_session(const uint8_t* seed32, const uint8_t* session_id, uint32_t session_id_len, const uint8_t* nonce,
                        uint32_t nonce_len, const uint8_t* root32, uint8_t* sig64_out);
int32_t qs_sign_claim(const uint8_t* seed32, const uint8_t* address, uint32_t address_len, const uint8_t* timestamp,
                      uint32_t timestamp_len, uint8_t* sig64_out);
int32_t qs_sign_start(const uint8_t* seed32, const uint8_t* address, uint32_t address_len, const uint8_t* app_id,
                      uint32_t app_id_len, uint32_t duration_ms, const uint8_t* timestamp, uint32_t timestamp_len,
                      uint8_t* sig64_out);

#ifdef __cplusplus
}
#endif
