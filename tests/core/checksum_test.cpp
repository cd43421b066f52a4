/*
 * Checks checksum and CRC-32 code against known digests, against a slow bitwise CRC, and against
 * fixed rules for text, length and numbering. The digest tests take every known vector through the
 * one-shot call and through a stream fed in pieces, and expect the same text from both. The CRC
 * tests pin down the running value and the lookup table first, then use the table routine as the
 * reference for the other one. The remaining tests cover how digests are written as hex and how a
 * checksum's length selects an algorithm. The tests share helpers but no mutable state, so they
 * can run in any order.
 */
#include "checksum/checksum.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "checksum/crc32.h"

namespace {

// Builds 1,048,576 bytes that count 0 to 250 and start over. Because 251 is prime, the repeat
// never lines up with 64- or 128-byte hash blocks, so a block that is skipped or hashed twice
// changes the digest. The last byte is 1048575 % 251 = 148.
std::string pattern1MiB() {
    std::string data(1U << 20U, '\0');
    for (std::size_t i = 0; i < data.size(); ++i) {
        data[i] = static_cast<char>(i % 251);
    }
    return data;
}

// One input with its expected digests in upper-case hex. The input is a std::string because the
// pattern contains zero bytes, which a C string would end at.
struct Vector {
    const char* name;
    std::string data;
    const char* crc32;
    const char* md5;
    const char* sha1;
    const char* sha256;
    const char* sha512;
};

// Digests of these inputs as zlib, md5sum, sha1sum, sha256sum and sha512sum give them.
std::vector<Vector> knownVectors() {
    // The empty input exercises finishing with no data, the short ones fit in a single block, and
    // the 1 MiB pattern runs through thousands of blocks.
    return {
        {"empty", "", "00000000", "D41D8CD98F00B204E9800998ECF8427E",
         "DA39A3EE5E6B4B0D3255BFEF95601890AFD80709",
         "E3B0C44298FC1C149AFBF4C8996FB92427AE41E4649B934CA495991B7852B855",
         "CF83E1357EEFB8BDF1542850D66D8007D620E4050B5715DC83F4A921D36CE9CE47D0D13C5D85F2B0FF8318D28"
         "77EEC2F63B931BD47417A81A538327AF927DA3E"},
        {"digits", "123456789", "CBF43926", "25F9E794323B453885F5181F1B624D0B",
         "F7C3BC1D808E04732ADF679965CCC34CA7AE3441",
         "15E2B0D3C33891EBB0F1EF609EC419420C20E320CE94C65FBC8C3312448EB225",
         "D9E6762DD1C8EAF6D61B3C6192FC408D4D6D5F1176D0C29169BC24E71C3F274AD27FCD5811B313D681F7E55EC"
         "02D73D499C95455B6B5BB503ACF574FBA8FFE85"},
        {"abc", "abc", "352441C2", "900150983CD24FB0D6963F7D28E17F72",
         "A9993E364706816ABA3E25717850C26C9CD0D89D",
         "BA7816BF8F01CFEA414140DE5DAE2223B00361A396177A9CB410FF61F20015AD",
         "DDAF35A193617ABACC417349AE20413112E6FA4E89A97EA20A9EEEE64B55D39A2192992A274FC1A836BA3C23A"
         "3FEEBBD454D4423643CE80E2A9AC94FA54CA49F"},
        {"pattern 1 MiB", pattern1MiB(), "EF0E6054", "8F293A2F6C19B345152F7A49BB4C643C",
         "C2FC4CB20F1301A6B0DD211C19E69A13925DBE40",
         "631B84027D6B9E52B539C4E8373622D23032DFADC64D60AF87339C9037E4F769",
         "67DAD569EEFC986A3B2424F5516D5A0284BB53D7B52D75F5ED881A6830A95765CCC82BC48752FB693422579F1"
         "1DC9A400561EC1885AF9EEEF703DBBD312D4FD0"},
    };
}

// Feeds `data` in pieces whose sizes cycle through `sizes`, from a copy of the data that
// starts `offset` bytes into its buffer, so the pieces sit at odd alignments.
std::string digestInPieces(ChecksumAlgorithm algorithm, const std::string& data,
                           const std::vector<std::size_t>& sizes, std::size_t offset) {
    // The extra byte keeps the buffer non-empty even for empty data at offset 0, so the pointers
    // below are valid.
    std::vector<unsigned char> buffer(data.size() + offset + 1);
    std::memcpy(buffer.data() + offset, data.data(), data.size());
    const unsigned char* p = buffer.data() + offset;
    Digest digest(algorithm);
    std::size_t done = 0;
    // The sizes must be non-empty, for the modulo, and must not all be zero, or the loop would
    // never end. Empty data feeds nothing, so finish() is then called on a fresh digest.
    for (std::size_t i = 0; done < data.size(); ++i) {
        // The last piece is cut to what is left: nine bytes with sizes 7 and 9 go in as 7 and then
        // 2.
        const std::size_t n = std::min(sizes[i % sizes.size()], data.size() - done);
        digest.feed(p + done, n);
        done += n;
    }
    return digest.finish();
}

TEST(Checksum, KnownVectorsWholeAndInPiecesAtOddAlignments) {
    // The first size exceeds the largest input, so everything goes in at once. 1024 is a whole
    // number of 64- and 128-byte blocks, while the later lists leave partly filled blocks between
    // calls.
    const std::vector<std::vector<std::size_t>> piecings{
        {1U << 21U}, {1024}, {1}, {7, 9}, {4093, 65, 1}};
    for (const Vector& v : knownVectors()) {
        const std::pair<ChecksumAlgorithm, const char*> expectations[] = {
            {ChecksumAlgorithm::CRC32, v.crc32},
            {ChecksumAlgorithm::MD5, v.md5},
            {ChecksumAlgorithm::SHA1, v.sha1},
            {ChecksumAlgorithm::SHA256, v.sha256},
            {ChecksumAlgorithm::SHA512, v.sha512}};
        for (const auto& [algorithm, expected] : expectations) {
            EXPECT_EQ(checksumOf(algorithm, v.data), expected) << v.name;
            for (const auto& sizes : piecings) {
                for (std::size_t offset : {0U, 1U, 3U, 7U}) {
                    // Only the list {1} has 1 as its first size; {4093, 65, 1} still runs at all
                    // four offsets.
                    if (sizes.front() == 1 && v.data.size() > 100000 && offset != 1) {
                        continue;  // byte-by-byte over 1 MiB once is enough
                    }
                    EXPECT_EQ(digestInPieces(algorithm, v.data, sizes, offset), expected)
                        << v.name << " algorithm " << static_cast<int>(algorithm) << " first piece "
                        << sizes.front() << " offset " << offset;
                }
            }
        }
    }
}

// A null pointer gives 0 whatever the seed and length, even 100, so nothing may be read through
// it. A real pointer with length 0 returns the seed unchanged. The result of one call is the seed
// of the next, so 4 bytes and then 5 give the same value as 9 at once.
TEST(Crc32, ContractOfTheRunningValue) {
    const unsigned char bytes[] = "123456789";
    EXPECT_EQ(uulib_crc32(0, nullptr, 0), 0U);
    EXPECT_EQ(uulib_crc32(0xCBF43926U, nullptr, 0), 0U);
    EXPECT_EQ(uulib_crc32(0x12345678U, nullptr, 100), 0U);
    EXPECT_EQ(uulib_crc32(0xCBF43926U, bytes, 0), 0xCBF43926U);
    EXPECT_EQ(uulib_crc32(0, bytes, 9), 0xCBF43926U);
    EXPECT_EQ(uulib_crc32(uulib_crc32(0, bytes, 4), bytes + 4, 5), 0xCBF43926U);
}

TEST(Crc32, TableFollowsTheRule) {
    EXPECT_EQ(crc_table[0], 0x00000000U);
    EXPECT_EQ(crc_table[1], 0x77073096U);
    EXPECT_EQ(crc_table[2], 0xEE0E612CU);
    // Each entry is its index put through eight shift steps, with the polynomial XORed in whenever
    // a 1 bit drops out. Index 128 reaches 1 after seven shifts, and the eighth leaves 0xEDB88320.
    for (std::uint32_t n = 0; n < 256; ++n) {
        std::uint32_t c = n;
        for (int bit = 0; bit < 8; ++bit) {
            c = (c & 1U) != 0 ? (c >> 1U) ^ 0xEDB88320U : c >> 1U;
        }
        EXPECT_EQ(crc_table[n], c) << n;
    }
}

// The bit-at-a-time definition of the CRC: slow, but shares nothing with either routine.
std::uint32_t crcByBits(std::uint32_t crc, const unsigned char* p, std::size_t n) {
    // Inverting on entry and again on return lets a finished CRC be passed back in as the seed,
    // and makes zero bytes of input return the seed.
    crc = ~crc;
    for (std::size_t i = 0; i < n; ++i) {
        crc ^= p[i];
        for (int bit = 0; bit < 8; ++bit) {
            // The subtraction turns the low bit into a mask without a branch: 0 stays 0, and 1
            // wraps to 0xFFFFFFFF, which lets the polynomial through.
            crc = (crc >> 1U) ^ (0xEDB88320U & (0U - (crc & 1U)));
        }
    }
    return ~crc;
}

TEST(Crc32, FastPathEqualsTheTableForRandomLengthsAndAlignments) {
    // The fixed seed gives the same data bytes on every run, so a failure can be repeated.
    std::mt19937 random(20261221);
    // Must hold at least the largest offset plus the largest length, 63 + 70000 = 70063 bytes, or
    // a round would read past the end.
    std::vector<unsigned char> data(300000);
    for (unsigned char& byte : data) {
        byte = static_cast<unsigned char>(random());
    }
    std::uniform_int_distribution<std::uint32_t> length(0, 70000);
    std::uniform_int_distribution<std::uint32_t> offset(0, 63);
    std::uniform_int_distribution<std::uint32_t> seed;
    for (int round = 0; round < 300; ++round) {
        // The first 200 rounds take each length from 0 to 199 once, where short inputs and
        // leftover tails matter; the last 100 draw lengths up to 70000.
        const std::uint32_t n = round < 200 ? static_cast<std::uint32_t>(round) : length(random);
        const unsigned char* p = data.data() + offset(random);
        const std::uint32_t start = seed(random);
        const std::uint32_t table = crc32_by_table(start, p, n);
        EXPECT_EQ(uulib_crc32(start, p, n), table) << "length " << n;
        // Every 25th round, 12 in all, also checks the table result bit by bit, so an error common
        // to both routines would show.
        if (round % 25 == 0) {
            EXPECT_EQ(crcByBits(start, p, n), table) << "length " << n;
        }
    }
}

TEST(ChecksumText, UpperCaseFixedWidthWithLeadingZeros) {
    EXPECT_EQ(crc32Text(0), "00000000");
    EXPECT_EQ(crc32Text(0x0000ABCDU), "0000ABCD");
    EXPECT_EQ(crc32Text(0x0FFFFFFFU), "0FFFFFFF");
    EXPECT_EQ(crc32Text(0xDEADBEEFU), "DEADBEEF");
    // Each byte must give two digits: 0x00 becomes 00 and 0x09 becomes 09, so no leading zero is
    // lost.
    const unsigned char digest[] = {0x00, 0x0A, 0xF0, 0xAB, 0x09};
    EXPECT_EQ(digestText(digest, sizeof digest), "000AF0AB09");
    // Text length is twice the digest size in bytes, even for empty input: 16 bytes give 32
    // characters for MD5, and 64 give 128 for SHA512.
    EXPECT_EQ(checksumOf(ChecksumAlgorithm::MD5, "").size(), 32U);
    EXPECT_EQ(checksumOf(ChecksumAlgorithm::SHA1, "").size(), 40U);
    EXPECT_EQ(checksumOf(ChecksumAlgorithm::SHA256, "").size(), 64U);
    EXPECT_EQ(checksumOf(ChecksumAlgorithm::SHA512, "").size(), 128U);
}

// Content is ignored here: "not-hex!" has eight characters and gives CRC32. Lengths that match no
// algorithm, such as 7, 63 or 127, also give CRC32, so that answer alone does not show that a
// checksum is well formed.
TEST(LengthRule, LengthAloneChoosesTheAlgorithm) {
    struct Case {
        std::string checksum;
        ChecksumAlgorithm algorithm;
    };
    const Case cases[] = {
        {std::string(8, 'A'), ChecksumAlgorithm::CRC32},
        {"not-hex!", ChecksumAlgorithm::CRC32},
        {std::string(32, 'f'), ChecksumAlgorithm::MD5},
        {std::string(40, '0'), ChecksumAlgorithm::SHA1},
        {std::string(7, 'A'), ChecksumAlgorithm::CRC32},
        {std::string(9, 'A'), ChecksumAlgorithm::CRC32},
        {std::string(16, 'A'), ChecksumAlgorithm::CRC32},
        {std::string(64, 'A'), ChecksumAlgorithm::SHA256},
        {std::string(128, 'a'), ChecksumAlgorithm::SHA512},
        {std::string(63, 'A'), ChecksumAlgorithm::CRC32},
        {std::string(65, 'A'), ChecksumAlgorithm::CRC32},
        {std::string(127, 'A'), ChecksumAlgorithm::CRC32},
        // Characters, not bytes: 31 letters and one two-byte character make 32.
        {std::string(31, 'A') + "\xC3\xA9", ChecksumAlgorithm::MD5},
        // An invalid byte counts as one character.
        {std::string(39, 'A') + "\xFF", ChecksumAlgorithm::SHA1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(algorithmForChecksum(c.checksum), c.algorithm) << c.checksum;
    }
    EXPECT_EQ(algorithmForChecksumLength(8), ChecksumAlgorithm::CRC32);
    EXPECT_EQ(algorithmForChecksumLength(32), ChecksumAlgorithm::MD5);
    EXPECT_EQ(algorithmForChecksumLength(40), ChecksumAlgorithm::SHA1);
    EXPECT_EQ(algorithmForChecksumLength(64), ChecksumAlgorithm::SHA256);
    EXPECT_EQ(algorithmForChecksumLength(128), ChecksumAlgorithm::SHA512);
}

// Stricter than choosing by length: the length must belong to an algorithm and every character
// must be a hex digit of either case. 127 zeros and a space have the right length but are refused,
// as are seven letters followed by a stray byte.
TEST(LengthRule, RecognizedChecksumsHaveAnAlgorithmsLengthAndHexDigitsOnly) {
    struct Case {
        std::string checksum;
        bool recognized;
    };
    const Case cases[] = {
        {std::string(8, 'a'), true},           {std::string(32, 'F'), true},
        {std::string(40, '9'), true},          {std::string(64, 'c'), true},
        {std::string(128, 'D'), true},         {std::string(63, 'A'), false},
        {std::string(129, 'A'), false},        {"", false},
        {std::string(63, 'A') + "G", false},   {std::string(127, '0') + " ", false},
        {std::string(7, 'A') + "\xC3", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(isRecognizedChecksum(c.checksum), c.recognized) << c.checksum;
    }
}

// The numeric values are fixed, so reordering the enumerators breaks this test. Indexes just
// outside the range, -1 and 5, fall back to CRC32.
TEST(ChecksumAlgorithm, NumbersAndTitlesFollowThePopUp) {
    EXPECT_EQ(static_cast<int>(ChecksumAlgorithm::CRC32), 0);
    EXPECT_EQ(static_cast<int>(ChecksumAlgorithm::MD5), 1);
    EXPECT_EQ(static_cast<int>(ChecksumAlgorithm::SHA1), 2);
    EXPECT_EQ(static_cast<int>(ChecksumAlgorithm::SHA256), 3);
    EXPECT_EQ(static_cast<int>(ChecksumAlgorithm::SHA512), 4);
    EXPECT_EQ(algorithmAtIndex(3), ChecksumAlgorithm::SHA256);
    EXPECT_EQ(algorithmAtIndex(4), ChecksumAlgorithm::SHA512);
    EXPECT_EQ(algorithmAtIndex(5), ChecksumAlgorithm::CRC32);
    EXPECT_EQ(algorithmAtIndex(-1), ChecksumAlgorithm::CRC32);
    EXPECT_EQ(algorithmTitle(ChecksumAlgorithm::CRC32), "CRC32");
    EXPECT_EQ(algorithmTitle(ChecksumAlgorithm::MD5), "MD5");
    EXPECT_EQ(algorithmTitle(ChecksumAlgorithm::SHA1), "SHA1");
    EXPECT_EQ(algorithmTitle(ChecksumAlgorithm::SHA256), "SHA256");
    EXPECT_EQ(algorithmTitle(ChecksumAlgorithm::SHA512), "SHA512");
}

}  // namespace
