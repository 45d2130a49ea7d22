#pragma once

#include <cstddef>
#include <cstdint>

namespace signet {

// AES-GCM (NIST SP 800-38D) as a handful of C-style calls. A context is zero-filled by its user,
// keyed with gcm_setkey, used for one operation and wiped with gcm_zero_ctx. Every call that
// can fail returns 0 on success.

// The only mode of gcm_crypt_and_tag; decryption goes through gcm_auth_decrypt, which checks the tag.
inline constexpr int GCM_ENCRYPT = 1;

struct gcm_context {
    std::uint8_t key[32];
    std::uint32_t keyLength;
    std::uint32_t keyed;
};

// Prepares the process-wide state; idempotent and safe to call from several threads at once.
int gcm_initialize();
// Keys of 16, 24 or 32 bytes (AES-128, -192, -256).
int gcm_setkey(gcm_context* ctx, const std::uint8_t* key, std::uint32_t keysize);
// With GCM_ENCRYPT writes length bytes of cipher text and tag_len (4 to 16) bytes of tag; any other
// mode is refused.
int gcm_crypt_and_tag(gcm_context* ctx, int mode, const std::uint8_t* iv, std::size_t iv_len,
                      const std::uint8_t* add, std::size_t add_len, const std::uint8_t* input,
                      std::uint8_t* output, std::size_t length, std::uint8_t* tag, std::size_t tag_len);
// Decrypts and checks the tag in constant time; on a mismatch the output is wiped and a
// non-zero value returned.
int gcm_auth_decrypt(gcm_context* ctx, const std::uint8_t* iv, std::size_t iv_len, const std::uint8_t* add,
                     std::size_t add_len, const std::uint8_t* input, std::uint8_t* output, std::size_t length,
                     const std::uint8_t* tag, std::size_t tag_len);
void gcm_zero_ctx(gcm_context* ctx);

} // namespace signet
