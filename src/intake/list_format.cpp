// Which reader a checksum list goes to, by its name.
#include "intake/list_format.h"

#include <algorithm>
#include <array>

#include "intake/gnu_list_reader.h"
#include "intake/sfv_reader.h"
#include "platform/path_text.h"

namespace {

constexpr std::array<std::string_view, 5> kDigestExtensions{"md5", "sha1", "sha256", "sha512",
                                                            "checksum"};
constexpr std::array<std::string_view, 5> kDigestNames{"md5sums", "sha1sums", "sha256sums",
                                                       "sha512sums", "checksum"};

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
    if (isOneOf(extension, kDigestExtensions) || isOneOf(name, kDigestNames) ||
        name.ends_with("-checksum")) {
        return ListFormat::digests;
    }
    return ListFormat::none;
}

void readChecksumList(const std::string& path, AIQueue<const TWFileEntry>& pending,
                      RecordSink& errors) {
    if (listFormatOfName(path) == ListFormat::digests) {
        readDigestList(path, pending, errors);
    } else {
        readSFVFile(path, pending, errors);
    }
}
