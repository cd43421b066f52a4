// What the clipboard's text gives Compare with Clipboard: one checksum, or why not.
#include "intake/clipboard_checksum.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "checksum/checksum.h"

namespace {

using Problem = ClipboardChecksum::Problem;

// Feeds texts to checksumOnClipboard and compares the problem, checksum, digit count and named
// algorithm it returns with a table. The constants are plain digit strings of 32, 40, 64 and 128
// characters; upper gives the spelling a result is expected in, and grouped breaks them up into
// inputs with blanks inside. A row's problem decides which of its fields are compared. The
// algorithm is not read from the result but asked of algorithmForChecksum with the checksum that
// came back.
const std::string kMd5 = "d41d8cd98f00b204e9800998ecf8427e";
const std::string kSha1 = "da39a3ee5e6b4b0d3255bfef95601890afd80709";
const std::string kSha256 = "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855";
const std::string kSha512 =
    "cf83e1357eefb8bdf1542850d66d8007d620e4050b5715dc83f4a921d36ce9ce47d0d13c5d85f2b0ff8318d2877ee"
    "c2f63b931bd47417a81a538327af927da3e";

// Works on its own copy, so the shared constants stay as they are. Only a to z move, 'd' to 'd' -
// 'a' + 'A' = 'D'; digits pass through.
std::string upper(std::string text) {
    for (char& c : text) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
    }
    return text;
}

// `text` cut into groups of `size` characters, joined by `blank`.
std::string grouped(const std::string& text, std::size_t size, const std::string& blank) {
    std::string out;
    // The blank goes before each group but the first, so none trails: "deadbeef" in fours with " "
    // gives "dead", then " beef". substr stops at the end of the text, so the last group may be
    // shorter. With a size of 0 the loop would never end.
    for (std::size_t at = 0; at < text.size(); at += size) {
        out += (at == 0 ? "" : blank) + text.substr(at, size);
    }
    return out;
}

// A row may stop early and take the defaults. One that gives `digits` or `named` must fill the
// fields before them too, so failing rows carry a CRC32 that is never compared.
struct Case {
    const char* name;
    std::string text;
    Problem problem;
    std::string checksum;  // when problem is none
    ChecksumAlgorithm algorithm = ChecksumAlgorithm::CRC32;
    std::size_t digits = 0;                                 // when the problem is the length
    // Compared in every row, so leaving it out demands that no algorithm is named. A name is still
    // expected when the digits do not fit it: "SHA1: deadbee" gives wrongLength, 7 digits and
    // SHA1.
    std::optional<ChecksumAlgorithm> named = std::nullopt;  // the algorithm the text names
};

// The number of digits alone does not settle the answer. Two MD5 strings on two lines make 64, as
// many as one SHA-256, yet expect `several`; a SHA-256 in groups of eight over two lines is 64 as
// well and expects one checksum. A CRC-32 before an MD5 makes 40, the length of a SHA-1, and is
// `several`, while two CRC-32 values make 16 and expect wrongLength.
TEST(ClipboardChecksum, TextGivesOneChecksumOrSaysWhyNot) {
    const std::vector<Case> cases = {
        {"crc32", "deadbeef", Problem::none, "DEADBEEF", ChecksumAlgorithm::CRC32},
        {"md5", kMd5, Problem::none, upper(kMd5), ChecksumAlgorithm::MD5},
        {"sha1", kSha1, Problem::none, upper(kSha1), ChecksumAlgorithm::SHA1},
        {"sha256", kSha256, Problem::none, upper(kSha256), ChecksumAlgorithm::SHA256},
        {"sha512", kSha512, Problem::none, upper(kSha512), ChecksumAlgorithm::SHA512},
        {"upper case kept", upper(kMd5), Problem::none, upper(kMd5), ChecksumAlgorithm::MD5},
        {"mixed case", "DeAdBeEf", Problem::none, "DEADBEEF"},
        {"bytes apart", "DE AD BE EF", Problem::none, "DEADBEEF"},
        {"a line", kSha1 + "\n", Problem::none, upper(kSha1), ChecksumAlgorithm::SHA1},
        {"a line of a DOS text", "deadbeef\r\n", Problem::none, "DEADBEEF"},
        {"blanks around", " \t deadbeef \n\n", Problem::none, "DEADBEEF"},
        {"groups of eight over lines",
         grouped(kSha256.substr(0, 32), 8, " ") + "\n" + grouped(kSha256.substr(32), 8, " "),
         Problem::none, upper(kSha256), ChecksumAlgorithm::SHA256},
        {"groups of four", grouped(kSha1, 4, " "), Problem::none, upper(kSha1),
         ChecksumAlgorithm::SHA1},
        {"no-break spaces",
         "DE\xC2\xA0"
         "AD\xC2\xA0"
         "BE\xC2\xA0"
         "EF",
         Problem::none, "DEADBEEF"},
        {"zero-width spaces", grouped(kMd5, 16, "\xE2\x80\x8B"), Problem::none, upper(kMd5),
         ChecksumAlgorithm::MD5},
        {"0x before it", "0xdeadbeef", Problem::none, "DEADBEEF"},
        {"0X before its groups", "0XDE AD BE EF\n", Problem::none, "DEADBEEF"},
        {"0x alone before it", "0x deadbeef", Problem::notHexadecimal, ""},
        {"0x inside", "dead 0xbeef", Problem::notHexadecimal, ""},
        {"0x and nothing", "0x", Problem::notHexadecimal, ""},
        {"nothing", "", Problem::empty, ""},
        {"only blanks", " \t\r\n\xC2\xA0", Problem::empty, ""},
        {"text", "hello", Problem::notHexadecimal, ""},
        {"a coreutils line", kMd5 + "  file.iso\n", Problem::none, upper(kMd5),
         ChecksumAlgorithm::MD5},
        {"a coreutils line, binary mark", kSha256 + " *disk image.iso", Problem::none,
         upper(kSha256), ChecksumAlgorithm::SHA256},
        {"a coreutils line, escaped name", "\\" + kSha1 + "  line\\nbreak", Problem::none,
         upper(kSha1), ChecksumAlgorithm::SHA1},
        {"two coreutils lines", kMd5 + "  one.iso\n" + kMd5 + "  two.iso\n",
         Problem::notHexadecimal, ""},
        {"a name of digits reads as digits", "deadbeef  cafebabe", Problem::wrongLength, "",
         ChecksumAlgorithm::CRC32, 16},
        {"a BSD line", "SHA256 (file.iso) = " + kSha256 + "\n", Problem::none, upper(kSha256),
         ChecksumAlgorithm::SHA256, 0, ChecksumAlgorithm::SHA256},
        {"a BSD line, brackets in the name", "md5 (a (1).iso) = " + upper(kMd5), Problem::none,
         upper(kMd5), ChecksumAlgorithm::MD5, 0, ChecksumAlgorithm::MD5},
        {"a BSD line of another length", "MD5 (f) = " + kSha1, Problem::otherAlgorithm, "",
         ChecksumAlgorithm::CRC32, 40, ChecksumAlgorithm::MD5},
        {"ALGO: HEX", "SHA256: " + kSha256, Problem::none, upper(kSha256),
         ChecksumAlgorithm::SHA256, 0, ChecksumAlgorithm::SHA256},
        {"ALGO HEX", "sha256 " + kSha256, Problem::none, upper(kSha256), ChecksumAlgorithm::SHA256,
         0, ChecksumAlgorithm::SHA256},
        {"ALGO:HEX in groups", "SHA-512:" + grouped(kSha512, 8, " "), Problem::none, upper(kSha512),
         ChecksumAlgorithm::SHA512, 0, ChecksumAlgorithm::SHA512},
        {"CRC-32 : HEX", "CRC-32 : deadbeef", Problem::none, "DEADBEEF", ChecksumAlgorithm::CRC32,
         0, ChecksumAlgorithm::CRC32},
        {"ALGO of another length", "SHA256: " + kSha1, Problem::otherAlgorithm, "",
         ChecksumAlgorithm::CRC32, 40, ChecksumAlgorithm::SHA256},
        {"ALGO with too few digits", "SHA1: deadbee", Problem::wrongLength, "",
         ChecksumAlgorithm::CRC32, 7, ChecksumAlgorithm::SHA1},
        {"no algorithm's word", "Checksum: " + kMd5, Problem::notHexadecimal, ""},
        {"an algorithm's word alone", "SHA256:\n", Problem::notHexadecimal, ""},
        {"a digit too far", "deadbeeg", Problem::notHexadecimal, ""},
        {"too short", "deadbee", Problem::wrongLength, "", ChecksumAlgorithm::CRC32, 7},
        {"one too many", kMd5 + "0", Problem::wrongLength, "", ChecksumAlgorithm::CRC32, 33},
        {"two crc32 values", "deadbeef cafebabe", Problem::wrongLength, "",
         ChecksumAlgorithm::CRC32, 16},
        {"two md5 on two lines", kMd5 + "\n" + kMd5 + "\n", Problem::several, "",
         ChecksumAlgorithm::CRC32, 64},
        {"md5 and sha1 on a line", kMd5 + " " + kSha1, Problem::several, "",
         ChecksumAlgorithm::CRC32, 72},
        {"a crc32 and an md5", "deadbeef " + kMd5, Problem::several, "", ChecksumAlgorithm::CRC32,
         40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ClipboardChecksum got = checksumOnClipboard(c.text);
        EXPECT_EQ(got.problem, c.problem);
        EXPECT_EQ(got.checksum, c.checksum);
        // The digit count must equal the checksum's length, so blanks, a 0x prefix and a file name
        // do not count: "0xdeadbeef" expects 8.
        if (c.problem == Problem::none) {
            EXPECT_EQ(algorithmForChecksum(got.checksum), c.algorithm);
            EXPECT_EQ(got.digits, c.checksum.size());
        }
        // For `empty` and `notHexadecimal` the table leaves the count open. "MD5 (f) = " before a
        // SHA-1 expects 40: the f in the brackets is not counted.
        if (c.problem == Problem::wrongLength || c.problem == Problem::several ||
            c.problem == Problem::otherAlgorithm) {
            EXPECT_EQ(got.digits, c.digits);
        }
        EXPECT_EQ(got.named, c.named);
    }
}

}  // namespace
