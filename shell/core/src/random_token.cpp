/*
 * Draws 16 bytes from /dev/urandom and spells them as 32 lowercase hex digits, high half first, so
 * the byte 0x0f becomes `0f`.
 */
#include "shell/random_token.h"

#include <array>
#include <fstream>
#include <random>

namespace shell {

std::string random_token() {
    std::array<unsigned char, 16> bytes{};
    std::ifstream urandom("/dev/urandom", std::ios::binary);
    if (!urandom.read(reinterpret_cast<char*>(bytes.data()), bytes.size())) {
        // Refills the whole array, including bytes a short read had already set.
        std::random_device rd;
        for (auto& b : bytes) b = static_cast<unsigned char>(rd());
    }
    static constexpr char digits[] = "0123456789abcdef";
    std::string out;
    for (unsigned char b : bytes) {
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

}  // namespace shell
