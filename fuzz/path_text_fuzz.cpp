// Fuzzes the path-text helpers and the drop list decoder with arbitrary bytes, checking the
// properties every caller relies on.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "checksum/checksum.h"
#include "platform/path_text.h"
#include "platform/uri_list.h"

namespace {

// Aborts instead of using assert, so the checks also hold in builds with NDEBUG; the fuzzer treats
// the abort as a crash and keeps the input.
void check(bool holds) {
    if (!holds) {
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    // The first NUL, if any, splits the input into a folder and a name.
    const std::size_t split = input.find('\0');
    // Without a NUL, split is npos and the folder is the whole input. "a/b", NUL, "c" gives folder
    // "a/b" and name "c".
    const std::string_view folder = input.substr(0, split);
    const std::string_view name = split == std::string_view::npos ? "" : input.substr(split + 1);

    const std::string last = lastPathComponent(folder);
    // The root is the one result that may hold a slash.
    check(last == "/" || last.find('/') == std::string::npos);
    check(last.size() <= folder.size());
    const std::string extension = pathExtension(folder);
    check(extension.find('.') == std::string::npos && extension.find('/') == std::string::npos);
    const std::string parent = stringByDeletingLastPathComponent(folder);
    check(parent.size() <= folder.size());

    const std::string joined = stringByAppendingPathComponent(folder, name);
    // Joining adds one separator at most.
    check(joined.size() <= folder.size() + name.size() + 1);
    // A name with a slash is left out because only its tail would come back as the last component.
    if (!folder.empty() && !name.empty() && name.find('/') == std::string_view::npos) {
        check(lastPathComponent(joined) == name);
    }
    check(lowercaseString(input).size() == size && uppercaseString(input).size() == size);
    check(characterCount(input) <= size);
    // Compared as an int so that a value outside the enumerators is caught on either side.
    const int algorithm = static_cast<int>(algorithmForChecksum(input));
    check(algorithm >= 0 && algorithm < kAlgorithmCount);

    for (const std::string& path : filePathsFromUriList(input)) {
        check(!path.empty() && path[0] == '/' && path.find('\0') == std::string::npos);
    }
    return 0;
}
