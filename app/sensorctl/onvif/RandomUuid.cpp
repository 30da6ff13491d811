/*
 * Formats 16 bytes from OpenSSL's random generator as UUID text, after fixing the version and
 * variant bits.
 */
#include "RandomUuid.h"

#include <openssl/rand.h>
#include <stdio.h>

namespace onvif {

std::string randomUuid() {
    unsigned char a[16];
    if (RAND_bytes(a, sizeof a) != 1) return "";
    // Only the high four bits change: 0xab becomes 0x4b, so the third group starts with 4.
    a[6] = (unsigned char)((a[6] & 0x0f) | 0x40);  // version 4
    a[8] = (unsigned char)((a[8] & 0x3f) | 0x80);  // RFC 4122 variant
    char sz[40];
    snprintf(sz, sizeof sz, "%02x%02x%02x%02x-%02x%02x-%02x%02x-%02x%02x-%02x%02x%02x%02x%02x%02x",
             a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7], a[8], a[9], a[10], a[11], a[12], a[13],
             a[14], a[15]);
    return sz;
}

}  // namespace onvif
