#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

// The five checksums. The number is also the item index of the algorithm pop-up.
enum class ChecksumAlgorithm : int { CRC32 = 0, MD5 = 1, SHA1 = 2, SHA256 = 3, SHA512 = 4 };
inline constexpr int kAlgorithmCount = 5;

// The pop-up's item titles, in the order of ChecksumAlgorithm: "CRC32", "MD5", "SHA1",
// "SHA256", "SHA512".
std::string_view algorithmTitle(ChecksumAlgorithm algorithm);

// The algorithm's proper name, as messages write it: "CRC-32", "MD5", "SHA-1", "SHA-256",
// "SHA-512".
std::string_view algorithmName(ChecksumAlgorithm algorithm);

// The algorithm at a pop-up item index; an index that names none gives CRC-32.
ChecksumAlgorithm algorithmAtIndex(int index);

// The length rule: a checksum of 8 characters selects CRC-32, of 32 MD5, of 40 SHA-1, of 64
// SHA-256, of 128 SHA-512, of any other length CRC-32. Only the length, in characters, is
// looked at.
ChecksumAlgorithm algorithmForChecksumLength(std::size_t characters);
ChecksumAlgorithm algorithmForChecksum(std::string_view checksum);

// The number of hexadecimal digits of the algorithm's checksum text: 8, 32, 40, 64 or 128.
std::size_t checksumLength(ChecksumAlgorithm algorithm);

// Whether `checksum` names an algorithm: one of the lengths above, hexadecimal digits only.
bool isRecognizedChecksum(std::string_view checksum);

// The number of characters of a UTF-8 text (each invalid byte counts as one).
std::size_t characterCount(std::string_view text);

// Checksum text: upper-case hexadecimal, no separators.
std::string crc32Text(std::uint32_t crc);                               // always 8 digits
std::string digestText(const unsigned char* digest, std::size_t size);  // two digits a byte

// One checksum computed over data that arrives in pieces:
//   Digest digest(algorithm); digest.feed(piece, n) ...; std::string text = digest.finish();
// Feeding is allocation-free. Throws std::runtime_error should libcrypto fail.
class Digest {
public:
    explicit Digest(ChecksumAlgorithm algorithm);
    ~Digest();
    Digest(const Digest&) = delete;
    Digest& operator=(const Digest&) = delete;
    Digest(Digest&&) noexcept;
    Digest& operator=(Digest&&) noexcept;

    ChecksumAlgorithm algorithm() const { return algorithm_; }
    void feed(const unsigned char* data, std::size_t length);
    // The checksum text of everything fed; the digest may not be fed afterwards.
    std::string finish();

private:
    struct Context;
    ChecksumAlgorithm algorithm_;
    std::uint32_t crc_ = 0;
    std::unique_ptr<Context> context_;  // libcrypto's state for the digests
};

// The checksum text of a whole buffer.
std::string checksumOf(ChecksumAlgorithm algorithm, std::string_view data);
