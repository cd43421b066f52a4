#include "checksum/crc32.h"

#include <isa-l/crc.h>
#include <zlib.h>

namespace {

constexpr std::array<std::uint32_t, 256> makeTable() noexcept {
    std::array<std::uint32_t, 256> table{};
    for (std::uint32_t n = 0; n < 256; ++n) {
        std::uint32_t c = n;
        for (int bit = 0; bit < 8; ++bit) {
            c = (c & 1U) != 0 ? (c >> 1U) ^ 0xEDB88320U : c >> 1U;
        }
        table[n] = c;
    }
    return table;
}

static_assert(makeTable()[0] == 0x00000000U && makeTable()[1] == 0x77073096U &&
              makeTable()[2] == 0xEE0E612CU);

}  // namespace

// Constant data, built from the rule at compile time.
const std::array<std::uint32_t, 256> crc_table = makeTable();

namespace {

// Below this length the table beats the set-up cost of the folding routine.
constexpr std::uint32_t kFastPathMinimum = 64;

inline std::uint32_t tableStep(std::uint32_t c, unsigned char byte) {
    return crc_table[(c ^ byte) & 0xFFU] ^ (c >> 8U);
}

}  // namespace

std::uint32_t crc32_by_table(std::uint32_t crc, const unsigned char* buffer, std::uint32_t length) {
    if (buffer == nullptr) {
        return 0;
    }
    std::uint32_t c = crc ^ 0xFFFFFFFFU;
    const unsigned char* p = buffer;
    std::uint32_t left = length;
    while (left > 7) {
        c = tableStep(c, p[0]);
        c = tableStep(c, p[1]);
        c = tableStep(c, p[2]);
        c = tableStep(c, p[3]);
        c = tableStep(c, p[4]);
        c = tableStep(c, p[5]);
        c = tableStep(c, p[6]);
        c = tableStep(c, p[7]);
        p += 8;
        left -= 8;
    }
    while (left > 0) {
        c = tableStep(c, *p++);
        --left;
    }
    return c ^ 0xFFFFFFFFU;
}

std::uint32_t uulib_crc32(std::uint32_t crc, const unsigned char* buffer, std::uint32_t length) {
    if (buffer == nullptr) {
        return 0;
    }
    if (length < kFastPathMinimum) {
        return crc32_by_table(crc, buffer, length);
    }
    // crc32_gzip_refl inverts on the way in and out, exactly like the table routine, so
    // the two chain into each other freely.
    return crc32_gzip_refl(crc, buffer, length);
}

std::uint32_t crc32_join(std::uint32_t first, std::uint32_t second, std::uint64_t secondLength) {
    // zlib's CRC-32 is this one: the same polynomial, inverted on the way in and out.
    return static_cast<std::uint32_t>(
        crc32_combine(first, second, static_cast<z_off_t>(secondLength)));
}
