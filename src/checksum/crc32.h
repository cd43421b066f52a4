#pragma once

#include <array>
#include <cstdint>

// The standard table of the reflected CRC-32 (IEEE 802.3, polynomial 0xEDB88320).
extern const std::array<std::uint32_t, 256> crc_table;

// Running CRC-32: give 0 to begin and each result back as `crc` for the next piece.
// A null buffer gives 0 whatever `crc` is; a piece of length 0 returns `crc` unchanged.
// The value for a whole stream is the common CRC-32, the one SFV lists carry.
// Bulk data goes through a carry-less-multiply routine; short pieces through the table.
std::uint32_t uulib_crc32(std::uint32_t crc, const unsigned char* buffer, std::uint32_t length);

// The same update through the table alone, eight bytes a step; the reference for the fast path.
std::uint32_t crc32_by_table(std::uint32_t crc, const unsigned char* buffer, std::uint32_t length);

// The CRC-32 of two streams one after the other, from the CRC of each and the second's length:
// CRC-32 is linear, so the join is exact. Lets a large file be checksummed in parts at once.
std::uint32_t crc32_join(std::uint32_t first, std::uint32_t second, std::uint64_t secondLength);
