/*
 * Ties each algorithm's number to its title, name and checksum length, and computes checksums over
 * data that arrives in pieces. The constructor of Digest settles which of two paths it takes:
 * CRC-32 keeps a running 32-bit value, the other four hold a libcrypto context. Pieces go through
 * feed, and finish turns the state into upper-case hexadecimal text. A libcrypto call that fails
 * ends in one helper, which throws.
 */
#include "checksum/checksum.h"

#include <openssl/err.h>
#include <openssl/evp.h>

#include <algorithm>
#include <array>
#include <limits>
#include <stdexcept>

#include "checksum/crc32.h"

namespace {

// The three tables are indexed by the enumerator's number, so their order must follow
// ChecksumAlgorithm. The accessors use at(), which throws std::out_of_range for a number outside
// the enumeration.
constexpr std::array<std::string_view, kAlgorithmCount> kTitles{"CRC32", "MD5", "SHA1", "SHA256",
                                                                "SHA512"};
constexpr std::array<std::string_view, kAlgorithmCount> kNames{"CRC-32", "MD5", "SHA-1", "SHA-256",
                                                               "SHA-512"};
constexpr std::array<std::size_t, kAlgorithmCount> kLengths{8, 32, 40, 64, 128};
constexpr char kHexDigits[] = "0123456789ABCDEF";

// Throws what libcrypto says of its latest failure, e.g. "The digest library failed
// (EVP_DigestInit_ex: unsupported)", and leaves its error queue empty.
[[noreturn]] void libcryptoFailed(const char* what) {
    std::string message = std::string("The digest library failed (") + what;
    // Peeking leaves the error in the queue; the clear below then drops it together with older
    // ones, so a later failure cannot report this one. With no reason text the message names just
    // the call.
    const unsigned long code = ERR_peek_last_error();
    if (const char* reason = code == 0 ? nullptr : ERR_reason_error_string(code)) {
        message += std::string(": ") + reason;
    }
    ERR_clear_error();
    throw std::runtime_error(message + ")");
}

const EVP_MD* digestType(ChecksumAlgorithm algorithm) {
    switch (algorithm) {
        case ChecksumAlgorithm::MD5:
            return EVP_md5();
        case ChecksumAlgorithm::SHA1:
            return EVP_sha1();
        case ChecksumAlgorithm::SHA256:
            return EVP_sha256();
        case ChecksumAlgorithm::SHA512:
            return EVP_sha512();
        // The constructor of Digest handles CRC-32 before it asks for a type, so reaching the
        // throw means a caller broke that rule.
        case ChecksumAlgorithm::CRC32:
            break;
    }
    throw std::logic_error("CRC-32 is no libcrypto digest");
}

}  // namespace

std::string_view algorithmTitle(ChecksumAlgorithm algorithm) {
    return kTitles.at(static_cast<std::size_t>(algorithm));
}

std::string_view algorithmName(ChecksumAlgorithm algorithm) {
    return kNames.at(static_cast<std::size_t>(algorithm));
}

ChecksumAlgorithm algorithmAtIndex(int index) {
    // Index 0 needs no test of its own, as the fallback is CRC-32 as well; -1 and 5 also end
    // there.
    return index > 0 && index < kAlgorithmCount ? static_cast<ChecksumAlgorithm>(index)
                                                : ChecksumAlgorithm::CRC32;
}

ChecksumAlgorithm algorithmForChecksumLength(std::size_t characters) {
    switch (characters) {
        case 32:
            return ChecksumAlgorithm::MD5;
        case 40:
            return ChecksumAlgorithm::SHA1;
        case 64:
            return ChecksumAlgorithm::SHA256;
        case 128:
            return ChecksumAlgorithm::SHA512;
        default:
            return ChecksumAlgorithm::CRC32;
    }
}

ChecksumAlgorithm algorithmForChecksum(std::string_view checksum) {
    // Counts characters, not bytes: 31 digits and one two-byte letter are 33 bytes but 32
    // characters, and so select MD5.
    return algorithmForChecksumLength(characterCount(checksum));
}

std::size_t checksumLength(ChecksumAlgorithm algorithm) {
    return kLengths.at(static_cast<std::size_t>(algorithm));
}

bool isRecognizedChecksum(std::string_view checksum) {
    // Bytes serve as the length here, since a text that passes the digit test is pure ASCII. An
    // empty text fails on its length, although all_of is true for it.
    const bool knownLength =
        std::find(kLengths.begin(), kLengths.end(), checksum.size()) != kLengths.end();
    return knownLength && std::all_of(checksum.begin(), checksum.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
           });
}

std::size_t characterCount(std::string_view text) {
    std::size_t count = 0;
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        std::size_t width = 1;
        // The lead byte gives the width of the sequence. Bytes that cannot lead one (0x80 to 0xC1,
        // 0xF5 and up) keep width 1. E2 82 AC counts as one character; E2 82 at the end of the
        // text counts as two.
        if (lead >= 0xF0 && lead <= 0xF4) {
            width = 4;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            width = 3;
        } else if (lead >= 0xC2 && lead <= 0xDF) {
            width = 2;
        }
        // A sequence cut short or with a bad continuation byte counts its lead byte alone.
        for (std::size_t k = 1; k < width; ++k) {
            if (i + k >= text.size() || (static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) {
                width = 1;
                break;
            }
        }
        i += width;
        ++count;
    }
    return count;
}

std::string crc32Text(std::uint32_t crc) {
    std::string text(8, '0');
    // Fills from the right, lowest four bits first: 0x1A writes 'A', then '1', then six zeros,
    // giving "0000001A".
    for (int digit = 7; digit >= 0; --digit) {
        text[static_cast<std::size_t>(digit)] = kHexDigits[crc & 0xFU];
        crc >>= 4U;
    }
    return text;
}

std::string digestText(const unsigned char* digest, std::size_t size) {
    std::string text;
    text.reserve(size * 2);
    for (std::size_t i = 0; i < size; ++i) {
        text.push_back(kHexDigits[digest[i] >> 4U]);
        text.push_back(kHexDigits[digest[i] & 0xFU]);
    }
    return text;
}

// Sole owner of the libcrypto context; a copy would free it twice, so copying is deleted.
struct Digest::Context {
    Context() : md(EVP_MD_CTX_new()) {
        if (md == nullptr) {
            libcryptoFailed("EVP_MD_CTX_new");
        }
    }
    ~Context() { EVP_MD_CTX_free(md); }
    Context(const Context&) = delete;
    Context& operator=(const Context&) = delete;
    EVP_MD_CTX* md;
};

Digest::Digest(ChecksumAlgorithm algorithm) : algorithm_(algorithm) {
    if (algorithm_ == ChecksumAlgorithm::CRC32) {
        // A null buffer gives 0, the value a running CRC-32 starts from. context_ stays null on
        // this path.
        crc_ = uulib_crc32(0, nullptr, 0);
        return;
    }
    context_ = std::make_unique<Context>();
    const EVP_MD* type = digestType(algorithm_);
    // Should this fail, the exception still releases the context, because context_ is already
    // constructed.
    if (EVP_DigestInit_ex(context_->md, type, nullptr) != 1) {
        libcryptoFailed("EVP_DigestInit_ex");
    }
}

// Defaulted here rather than in the header because unique_ptr needs the complete Context to delete
// it.
Digest::~Digest() = default;
Digest::Digest(Digest&&) noexcept = default;
Digest& Digest::operator=(Digest&&) noexcept = default;

void Digest::feed(const unsigned char* data, std::size_t length) {
    // An empty piece changes nothing, and its pointer may be null, as that of an empty string_view
    // can be.
    if (length == 0) {
        return;
    }
    if (algorithm_ != ChecksumAlgorithm::CRC32) {
        if (EVP_DigestUpdate(context_->md, data, length) != 1) {
            libcryptoFailed("EVP_DigestUpdate");
        }
        return;
    }
    // uulib_crc32 takes 32-bit lengths; larger pieces go in slices.
    constexpr std::size_t kSlice = std::numeric_limits<std::uint32_t>::max();
    // Each slice continues from the CRC of the one before. 5,000,000,000 bytes go as 4,294,967,295
    // and then 705,032,705.
    while (length > 0) {
        const std::size_t piece = std::min(length, kSlice);
        crc_ = uulib_crc32(crc_, data, static_cast<std::uint32_t>(piece));
        data += piece;
        length -= piece;
    }
}

std::string Digest::finish() {
    if (algorithm_ == ChecksumAlgorithm::CRC32) {
        return crc32Text(crc_);
    }
    // Sized for the largest digest; libcrypto sets size to the real length, such as 32 bytes for
    // SHA-256, which become 64 digits.
    std::array<unsigned char, EVP_MAX_MD_SIZE> bytes{};
    unsigned int size = 0;
    if (EVP_DigestFinal_ex(context_->md, bytes.data(), &size) != 1) {
        libcryptoFailed("EVP_DigestFinal_ex");
    }
    return digestText(bytes.data(), size);
}

std::string checksumOf(ChecksumAlgorithm algorithm, std::string_view data) {
    Digest digest(algorithm);
    digest.feed(reinterpret_cast<const unsigned char*>(data.data()), data.size());
    return digest.finish();
}
