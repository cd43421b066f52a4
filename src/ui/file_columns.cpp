/*
 * Derives what the file table's columns show and sort by from paths, file status and records.
 * Folders cut by folderOfPath feed SharedFolder, where take() must have seen a folder before
 * relative() can shorten it. Once take() reports a change, results that relative() gave earlier no
 * longer match the shared folder.
 */
#include "ui/file_columns.h"

#include <sys/stat.h>
#include <QDateTime>
#include <QLocale>
#include <algorithm>

#include "checksum/checksum.h"
#include "controller/record_words.h"
#include "platform/path_text.h"

std::string_view nameOfPath(std::string_view path) {
    path = withoutTrailingSlashes(path);
    if (path == "/") {
        return path;
    }
    const std::size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

std::string_view folderOfPath(std::string_view path) {
    path = withoutTrailingSlashes(path);
    const std::size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? std::string_view() : path.substr(0, slash);
}

bool SharedFolder::take(std::string_view folder) {
    if (!taken_) {
        taken_ = true;
        shared_.assign(folder);
        return true;
    }
    // Counts the leading bytes both have. For "/a/b" and then "/a/bc" that is 4, but the next byte
    // is "c" and not "/", so neither folder holds the other; the shared one is cut back to the "/"
    // at 2, leaving "/a".
    const auto differ = std::mismatch(shared_.begin(), shared_.end(), folder.begin(), folder.end());
    const auto same = static_cast<std::size_t>(differ.first - shared_.begin());
    if (same == shared_.size() && (same == folder.size() || folder[same] == '/')) {
        return false;  // the folder lies in the shared one
    }
    if (same == folder.size() && shared_[same] == '/') {
        shared_.assign(folder);  // the folder holds the shared one
        return true;
    }
    // They part within a component: the shared folder ends before it.
    const std::size_t slash = same == 0 ? std::string::npos : shared_.rfind('/', same - 1);
    // The search began before the mismatch so that a "/" right at it does not count: "/a/b/c"
    // against "/a/bc" must leave "/a", not "/a/b".
    shared_.resize(slash == std::string::npos ? 0 : slash);
    return true;
}

QString SharedFolder::shown() const {
    if (!taken_) {
        return QString();
    }
    return shared_.empty()
               ? QStringLiteral("/")
               : QString::fromUtf8(shared_.data(), static_cast<qsizetype>(shared_.size()));
}

std::string_view SharedFolder::relative(std::string_view folder) const {
    // Of the folders taken, just the shared one itself is no longer than shared_; for the others
    // the + 1 below skips the "/" after the prefix.
    if (folder.size() <= shared_.size()) {
        return {};
    }
    return folder.substr(shared_.size() + 1);
}

FileFacts readFileFacts(const std::string& path) {
    struct stat status {};
    FileFacts facts;
    // c_str() would end at an embedded null byte, and stat would then answer for a different,
    // shorter path.
    if (path.find('\0') != std::string::npos || ::stat(path.c_str(), &status) != 0) {
        return facts;
    }
    facts.exists = true;
    facts.size = static_cast<std::uint64_t>(status.st_size);
    facts.modifiedMs = static_cast<std::int64_t>(status.st_mtim.tv_sec) * 1000 +
                       static_cast<std::int64_t>(status.st_mtim.tv_nsec / 1000000);
    return facts;
}

QString fileSizeText(std::uint64_t bytes) {
    return QLocale().formattedDataSize(static_cast<qint64>(bytes));
}

QString exactSizeText(std::uint64_t bytes) {
    return QLocale().toString(static_cast<qulonglong>(bytes)) + QStringLiteral(" bytes");
}

QString modifiedText(std::int64_t modifiedMs) {
    return QLocale().toString(QDateTime::fromMSecsSinceEpoch(modifiedMs), QLocale::ShortFormat);
}

QString algorithmText(const TWFileEntry& record) {
    return QString::fromStdString(recordAlgorithmTitle(record));
}

int algorithmRank(const TWFileEntry& record) {
    const std::string title = recordAlgorithmTitle(record);
    for (int index = 0; index < kAlgorithmCount; ++index) {
        // Matched by title, so recordAlgorithmTitle and algorithmTitle must spell an algorithm
        // alike for it to get a rank.
        if (title == algorithmTitle(algorithmAtIndex(index))) {
            return index;
        }
    }
    return -1;
}
