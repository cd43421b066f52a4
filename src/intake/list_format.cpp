// Which reader a checksum list goes to, by its name.
#include "intake/list_format.h"

#include <algorithm>
#include <array>

#include "intake/gnu_list_reader.h"
#include "intake/sfv_reader.h"
#include "platform/path_text.h"

namespace {

// Entries here and in kDigestNames must be lower case, since listFormatOfName lowers the name
// before comparing.
constexpr std::array<std::string_view, 5> kDigestExtensions{"md5", "sha1", "sha256", "sha512",
                                                            "checksum"};
constexpr std::array<std::string_view, 5> kDigestNames{"md5sums", "sha1sums", "sha256sums",
                                                       "sha512sums", "checksum"};

// Rows must stand in the order of the SaveFormat enumerators, because saveFormatInfo uses the
// enumerator's value as the index.
constexpr std::array<SaveFormatInfo, 5> kSaveFormats{{
    {SaveFormat::sfv, "sfv", "SFV checksum list", std::nullopt},
    {SaveFormat::sha256, "sha256", "SHA-256 list", ChecksumAlgorithm::SHA256},
    {SaveFormat::sha512, "sha512", "SHA-512 list", ChecksumAlgorithm::SHA512},
    {SaveFormat::sha1, "sha1", "SHA-1 list", ChecksumAlgorithm::SHA1},
    {SaveFormat::md5, "md5", "MD5 list", ChecksumAlgorithm::MD5},
}};

bool isOneOf(const std::string& word, const auto& words) {
    return std::find(words.begin(), words.end(), word) != words.end();
}

}  // namespace

ListFormat listFormatOfName(std::string_view path) {
    const std::string extension = lowercaseString(pathExtension(path));
    if (extension == "sfv") {
        return ListFormat::sfv;
    }
    const std::string name = lowercaseString(lastPathComponent(path));
    // The "-checksum" ending is tested on the whole name, as it follows a hyphen and not a dot, so
    // the extension table can't catch it.
    if (isOneOf(extension, kDigestExtensions) || isOneOf(name, kDigestNames) ||
        name.ends_with("-checksum")) {
        return ListFormat::digests;
    }
    return ListFormat::none;
}

void readChecksumList(const std::string& path, AIQueue<const TWFileEntry>& pending,
                      RecordSink& errors, std::vector<std::size_t>* entryLines) {
    // Only digest lists are singled out, so ListFormat::none falls to the SFV reader along with
    // sfv.
    if (listFormatOfName(path) == ListFormat::digests) {
        readDigestList(path, pending, errors, entryLines);
    } else {
        readSFVFile(path, pending, errors, entryLines);
    }
}

const std::array<SaveFormatInfo, 5>& saveFormats() {
    return kSaveFormats;
}

const SaveFormatInfo& saveFormatInfo(SaveFormat format) {
    // at() throws std::out_of_range for a value beyond the table instead of reading past its end.
    return kSaveFormats.at(static_cast<std::size_t>(format));
}

SaveFormat saveFormatForAlgorithm(ChecksumAlgorithm algorithm) {
    for (const SaveFormatInfo& info : kSaveFormats) {
        // An empty optional equals no algorithm, so the SFV row never matches here. CRC-32 has no
        // row of its own and reaches the fallback after the loop.
        if (info.algorithm == algorithm) {
            return info.format;
        }
    }
    return SaveFormat::sfv;
}

std::optional<SaveFormat> saveFormatOfPath(std::string_view path) {
    const std::string extension = lowercaseString(pathExtension(path));
    for (const SaveFormatInfo& info : kSaveFormats) {
        // Only the saving extensions count: "sums.SHA256" gives sha256, while "sums.checksum"
        // gives none, although listFormatOfName takes it for a digest list.
        if (extension == info.extension) {
            return info.format;
        }
    }
    return std::nullopt;
}
