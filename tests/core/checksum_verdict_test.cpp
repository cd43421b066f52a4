// What Verify Against a Checksum says of the text typed in it, before any file is read: the
// algorithm it is of, or why it is no one checksum.
#include "controller/checksum_verdict.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "checksum/checksum.h"

namespace {

TEST(TypedChecksum, NamesItsAlgorithmOrSaysWhyItIsNone) {
    const std::string md5 = checksumOf(ChecksumAlgorithm::MD5, "x");
    const std::string sha256 = checksumOf(ChecksumAlgorithm::SHA256, "x");
    struct Case {
        std::string typed;
        std::string algorithm;  // "" when the text is no one checksum
        std::string problem;    // "" when it is one
    };
    const std::vector<Case> cases = {
        {"deadbeef", "CRC-32", ""},
        {" " + md5 + "\n", "MD5", ""},
        {md5 + "  image.iso", "MD5", ""},
        {"SHA256 (image.iso) = " + sha256, "SHA-256", ""},
        {"sha-256: " + sha256, "SHA-256", ""},
        {checksumOf(ChecksumAlgorithm::SHA1, "x"), "SHA-1", ""},
        {checksumOf(ChecksumAlgorithm::SHA512, "x"), "SHA-512", ""},
        {"", "", "Type or paste the checksum the file should have."},
        {"  ", "", "Type or paste the checksum the file should have."},
        {"the download page", "",
         "This is not a checksum: a checksum is 8, 32, 40, 64 or 128 hexadecimal digits, with "
         "its algorithm's name before it if you like."},
        {"deadbee", "",
         "This holds 7 hexadecimal digits, which is not the length of any checksum (8, 32, 40, "
         "64 or 128)."},
        {"a", "",
         "This holds 1 hexadecimal digit, which is not the length of any checksum (8, 32, 40, 64 "
         "or 128)."},
        {md5 + "\n" + md5, "", "This holds more than one checksum; a file is checked against one."},
        {"MD5: " + sha256, "",
         "This names MD5, but 64 hexadecimal digits are the length of a SHA-256 checksum."},
        {"SHA1 " + md5, "",
         "This names SHA-1, but 32 hexadecimal digits are the length of an MD5 checksum."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        const ClipboardChecksum typed = checksumOnClipboard(c.typed);
        EXPECT_EQ(typedAlgorithmName(typed), c.algorithm);
        EXPECT_EQ(typedChecksumProblem(typed), c.problem);
    }
}

}  // namespace
