// The worker and the reader when files misbehave: special files wherever they are met, files
// that grow or shrink while they are read, reads that fail or come in short pieces, and saves
// that cannot be completed. Real files, read through the real opener behind a wrapping seam.
#include <fcntl.h>
#include <grp.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <fcntl.h>
#include <openssl/evp.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "checksum/checksum.h"
#include "controller/tallwick.h"
#include "intake/sfv_writer.h"
#include "platform/file_descriptor.h"
#include "platform/file_system.h"
#include "recording_window.h"
#include "temp_dir.h"

namespace {

using namespace std::string_literals;

// Reads through the real opener and lets the test meddle between pieces: run a hook after
// each piece, split pieces into short random ones, or fail once `failAfter` bytes are read.
class MeddlingOpener : public FileOpener {
public:
    std::function<void(std::uint64_t bytesSoFar)> afterPiece;
    bool shortPieces = false;
    std::uint64_t failAfter = 0;  // 0: never

    Opened open(const std::string& path) override {
        Opened opened = real_.open(path);
        if (opened.source) {
            opened.source = std::make_unique<Source>(*this, std::move(opened.source));
        }
        return opened;
    }

private:
    class Source : public FileSource {
    public:
        Source(MeddlingOpener& owner, std::unique_ptr<FileSource> inner)
            : owner_(owner), inner_(std::move(inner)) {}
        Read next(const unsigned char*& piece, std::size_t& length) override {
            if (owner_.failAfter != 0 && delivered_ >= owner_.failAfter) {
                return Read::error;
            }
            if (left_ == 0) {
                if (delivered_ > 0 && owner_.afterPiece) {
                    owner_.afterPiece(delivered_);
                }
                const Read read = inner_->next(rest_, left_);
                if (read != Read::piece) {
                    return read;
                }
            }
            length = owner_.shortPieces ? std::min<std::size_t>(left_, 1 + random_() % 300) : left_;
            piece = rest_;
            rest_ += length;
            left_ -= length;
            delivered_ += length;
            return Read::piece;
        }

    private:
        MeddlingOpener& owner_;
        std::unique_ptr<FileSource> inner_;
        const unsigned char* rest_ = nullptr;
        std::size_t left_ = 0;
        std::uint64_t delivered_ = 0;
        std::mt19937 random_{42};
    };
    PosixFileOpener real_;
};

std::string pattern(std::size_t size) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) {
        bytes[i] = static_cast<char>((i * 131 + i / 251) & 0xFF);
    }
    return bytes;
}

class FaultTest : public ::testing::Test {
protected:
    void SetUp() override {
        tallwick.applicationWillFinishLaunching({.startWorker = false});
        tallwick.setFileOpener(&opener);
    }
    void runPasses() {
        while (tallwick.pendingFiles->count() > 0) {
            tallwick.addFiles();
        }
    }
    const FileEntryRef* recordFor(const std::string& path) const {
        for (const FileEntryRef& record : tallwick.records) {
            if (record->filepath() == path) {
                return &record;
            }
        }
        return nullptr;
    }
    std::string resultFor(const std::string& path) const {
        const FileEntryRef* record = recordFor(path);
        return record == nullptr ? "<no record>" : (*record)->result();
    }
    std::string socketAt(const std::string& path) {
        const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        path.copy(address.sun_path, sizeof address.sun_path - 1);
        EXPECT_EQ(::bind(sock, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
        sockets_.push_back(sock);
        return path;
    }
    void TearDown() override {
        for (int sock : sockets_) {
            ::close(sock);
        }
    }

    TempDir dir;
    RecordingWindow window;
    InlineMainThread mainThread;
    MeddlingOpener opener;
    TWTallwick tallwick{window.outlets(), mainThread};
    std::vector<int> sockets_;
};

TEST_F(FaultTest, SpecialFilesAreUnreadableWhereverTheyAreMet) {
    const std::string good = dir.write("tree/good", "good");
    const std::string fifo = dir / "tree/fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    const std::string sock = socketAt(dir / "tree/sock");
    const std::string device = dir / "tree/null";
    ASSERT_EQ(::symlink("/dev/null", device.c_str()), 0);
    tallwick.processFiles({dir / "tree"});  // met in a walk
    runPasses();
    EXPECT_EQ(resultFor(fifo), "Unreadable");
    EXPECT_EQ(resultFor(sock), "Unreadable");
    EXPECT_EQ(resultFor(device), "Unreadable");
    EXPECT_EQ(resultFor(good), checksumOf(ChecksumAlgorithm::CRC32, "good"));

    tallwick.records.clear();
    dir.write("tree/list.sfv", "fifo 12345678\nsock 12345678\nnull 12345678\n");
    tallwick.processFiles({dir / "tree/list.sfv", fifo, "/dev/zero"});  // listed, and directly
    runPasses();
    EXPECT_EQ(tallwick.records.size(), 5U);
    for (const FileEntryRef& record : tallwick.records) {
        EXPECT_EQ(record->result(), "Unreadable") << record->filepath();
    }
    const Counts& counts = tallwick.counts();
    EXPECT_EQ(counts.errors, 5U);
    EXPECT_EQ(counts.verified, 0U);
}

TEST_F(FaultTest, AFifoWithAWriterWaitingIsNeverOpened) {
    // Opening the FIFO would release the writer, and closing it again would cost the writer
    // its data (SIGPIPE, or EPIPE here where the signal is ignored).
    const std::string fifo = dir / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    std::signal(SIGPIPE, SIG_IGN);
    std::atomic<bool> released{false};
    std::atomic<ssize_t> written{-1};
    std::thread writer([&] {
        const int fd = ::open(fifo.c_str(), O_WRONLY);  // waits for a reader
        released = true;
        written = ::write(fd, "payload", 7);
        ::close(fd);
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));  // the writer waits in open()
    tallwick.processFiles({fifo});
    runPasses();
    EXPECT_EQ(resultFor(fifo), "Unreadable");
    ASSERT_NE(recordFor(fifo), nullptr);
    EXPECT_EQ((*recordFor(fifo))->reason(), "Is a named pipe");
    std::this_thread::sleep_for(std::chrono::milliseconds(50));  // a release would show by now
    EXPECT_FALSE(released);

    // The writer's data is still there for its real reader.
    const int reader = ::open(fifo.c_str(), O_RDONLY);
    ASSERT_GE(reader, 0);
    char got[16] = {};
    writer.join();
    EXPECT_EQ(written, 7);
    EXPECT_EQ(::read(reader, got, sizeof got), 7);
    EXPECT_STREQ(got, "payload");
    ::close(reader);
}

TEST_F(FaultTest, ADigestTheLibraryRefusesGivesAnUnreadableRecordAndThePassGoesOn) {
    // With only FIPS-approved digests allowed, and no FIPS provider, libcrypto refuses MD5
    // and SHA-1; the CRC is ours and goes on.
    const std::string md5 = dir.write("md5", "alpha");
    const std::string crc = dir.write("crc", "beta");
    tallwick.pendingFiles->enqueue(
        TWFileEntry::make(images::pending(), md5, std::string(32, '0'), ""));
    tallwick.pendingFiles->enqueue(TWFileEntry::make(images::pending(), crc, "", ""));
    ASSERT_EQ(EVP_set_default_properties(nullptr, "fips=yes"), 1);
    runPasses();
    ASSERT_EQ(EVP_set_default_properties(nullptr, ""), 1);

    EXPECT_EQ(resultFor(crc), checksumOf(ChecksumAlgorithm::CRC32, "beta"));
    EXPECT_EQ(resultFor(md5), "Unreadable");
    ASSERT_NE(recordFor(md5), nullptr);
    EXPECT_EQ((*recordFor(md5))->reason().rfind("The digest library failed", 0), 0U)
        << (*recordFor(md5))->reason();
    EXPECT_EQ(tallwick.counts().errors, 1U);
}

TEST_F(FaultTest, AFileThatChangesWhileReadGetsTheChecksumOfWhatWasRead) {
    // Larger than one buffer, so the change lands between two reads of the file.
    const std::size_t size = PosixFileOpener::kBufferSize * 3;
    const std::string bytes = pattern(size);
    const std::string shrinking = dir.write("shrinking", bytes);
    const std::string growing = dir.write("growing", bytes);
    opener.afterPiece = [&](std::uint64_t soFar) {
        if (soFar == PosixFileOpener::kBufferSize) {
            ASSERT_EQ(::truncate(shrinking.c_str(), 1000), 0);
        }
    };
    tallwick.processFiles({shrinking});
    runPasses();
    // The first read had taken a whole buffer; the file then ended at once.
    EXPECT_EQ(resultFor(shrinking),
              checksumOf(ChecksumAlgorithm::CRC32, bytes.substr(0, PosixFileOpener::kBufferSize)));
    opener.afterPiece = [&](std::uint64_t soFar) {
        if (soFar == PosixFileOpener::kBufferSize) {
            std::ofstream(growing, std::ios::app | std::ios::binary) << "more bytes";
        }
    };
    tallwick.processFiles({growing});
    runPasses();
    EXPECT_EQ(resultFor(growing), checksumOf(ChecksumAlgorithm::CRC32, bytes + "more bytes"));
    EXPECT_EQ(tallwick.counts().computed, 2U);  // nothing was lost: each has its record
}

TEST_F(FaultTest, ShortPiecesGiveTheSameChecksumAndAReadErrorGivesNone) {
    const std::string bytes = pattern(200000);
    const std::string path = dir.write("data", bytes);
    opener.shortPieces = true;
    for (ChecksumAlgorithm algorithm :
         {ChecksumAlgorithm::CRC32, ChecksumAlgorithm::MD5, ChecksumAlgorithm::SHA1}) {
        window.popUpButton_checksum.selected = static_cast<int>(algorithm);
        tallwick.processFiles({path});
        runPasses();
        EXPECT_EQ(tallwick.records[tallwick.records.size() - 1]->result(),
                  checksumOf(algorithm, bytes));
    }
    opener.failAfter = 70000;  // a read error in the middle of the file
    tallwick.records.clear();
    tallwick.processFiles({path});
    dir.write("list.sfv", "data " + checksumOf(ChecksumAlgorithm::CRC32, bytes) + "\n");
    tallwick.processFiles({dir / "list.sfv"});
    runPasses();
    ASSERT_EQ(tallwick.records.size(), 2U);
    for (const FileEntryRef& record : tallwick.records) {
        EXPECT_EQ(record->result(), "Unreadable");
        EXPECT_EQ(record->status(), images::error());
    }
    EXPECT_EQ(tallwick.counts().verified, 0U);  // never verified unless read whole
}

// A save that cannot be completed leaves the earlier file whole and says why.
TEST(SaveUnderFaults, EarlierFileSurvivesAFullDiskAReadOnlyFolderAndALinkedTarget) {
    TempDir dir;
    RecordList records;
    for (int i = 0; i < 2000; ++i) {
        records.append(
            TWFileEntry::make(images::ok(), "/f/file" + std::to_string(i), "AAAAAAAA", "AAAAAAAA"));
    }
    const std::string earlier = "; an earlier list\nold 12345678";
    const std::string target = dir.write("list.sfv", earlier);

    // A full disk: the process may write no more than a few bytes to any file.
    {
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        struct sigaction before {};
        ::sigaction(SIGXFSZ, &ignore, &before);
        rlimit old{};
        ::getrlimit(RLIMIT_FSIZE, &old);
        rlimit small = old;
        small.rlim_cur = 100;
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
        const SaveOutcome full = saveSFVFile(records, "1", target);
        ::setrlimit(RLIMIT_FSIZE, &old);
        ::sigaction(SIGXFSZ, &before, nullptr);
        EXPECT_FALSE(full.ok);
        EXPECT_FALSE(full.error.empty());
        EXPECT_EQ(contentsOfFile(target), earlier);
    }
    // A file that may not be written in a folder that may not be written (root may write
    // anywhere: then there is nothing to see).
    if (::geteuid() != 0) {
        const std::string locked = dir.mkdir("locked");
        const std::string inside = dir.write("locked/list.sfv", earlier);
        ::chmod(inside.c_str(), 0444);
        ::chmod(locked.c_str(), 0555);
        const SaveOutcome refused = saveSFVFile(records, "1", inside);
        ::chmod(locked.c_str(), 0755);
        EXPECT_FALSE(refused.ok);
        EXPECT_EQ(contentsOfFile(inside), earlier);
    }
    // A target that is a link: the file it names is replaced, the link stays a link.
    const std::string real = dir.write("real.sfv", earlier);
    const std::string link = dir / "link.sfv";
    ASSERT_EQ(::symlink(real.c_str(), link.c_str()), 0);
    const SaveOutcome through = saveSFVFile(records, "1", link);
    EXPECT_TRUE(through.ok) << through.error;
    struct stat info {};
    ASSERT_EQ(::lstat(link.c_str(), &info), 0);
    EXPECT_TRUE(S_ISLNK(info.st_mode));
    EXPECT_EQ(contentsOfFile(real), sfvTextOf(records, "1", link).text);
}

// A small file system of its own, mounted for the test; needs the right to mount (root).
class SmallFileSystem {
public:
    explicit SmallFileSystem(const std::string& where) : where_(where) {
        mounted_ = ::mount("tmpfs", where.c_str(), "tmpfs", 0, "size=64k") == 0;
    }
    ~SmallFileSystem() {
        if (mounted_) {
            ::umount2(where_.c_str(), MNT_DETACH);
        }
    }
    SmallFileSystem(const SmallFileSystem&) = delete;
    SmallFileSystem& operator=(const SmallFileSystem&) = delete;
    bool mounted() const { return mounted_; }
    bool makeReadOnly() {
        return ::mount("tmpfs", where_.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, "size=64k") == 0;
    }

private:
    std::string where_;
    bool mounted_ = false;
};

TEST(SaveUnderFaults, ARealFullDiskAndAReadOnlyFileSystemLeaveTheEarlierFileWhole) {
    TempDir dir;
    const std::string where = dir.mkdir("small");
    SmallFileSystem disk(where);
    if (!disk.mounted()) {
        GTEST_SKIP() << "no right to mount a file system here";
    }
    const std::string earlier = "; an earlier list\nold 12345678";
    const std::string target = dir.write("small/list.sfv", earlier);
    {
        // Fill what is left of the disk.
        std::ofstream filler(where + "/filler", std::ios::binary);
        const std::string block(4096, 'x');
        while (filler.write(block.data(), static_cast<std::streamsize>(block.size()))) {
            filler.flush();
        }
    }
    RecordList records;
    for (int i = 0; i < 2000; ++i) {
        records.append(
            TWFileEntry::make(images::ok(), "/f/file" + std::to_string(i), "AAAAAAAA", "AAAAAAAA"));
    }
    const SaveOutcome full = saveSFVFile(records, "1", target);
    EXPECT_FALSE(full.ok);
    EXPECT_NE(full.error.find("No space left"), std::string::npos) << full.error;
    EXPECT_EQ(contentsOfFile(target), earlier);

    ASSERT_EQ(::unlink((where + "/filler").c_str()), 0);
    ASSERT_TRUE(disk.makeReadOnly());
    const SaveOutcome readOnly = saveSFVFile(records, "1", target);
    EXPECT_FALSE(readOnly.ok);
    EXPECT_NE(readOnly.error.find("Read-only"), std::string::npos) << readOnly.error;
    EXPECT_EQ(contentsOfFile(target), earlier);
}

// A list that reports a size no list has (a sparse file) is not read, and the pass goes on.
TEST_F(FaultTest, ASparseListBesideAFileGivesOneUnreadableRecordAndTheFileIsChecked) {
    const std::string file = dir.write("set/a.txt", "hello");
    const std::string list = dir.write("set/movie.SFV", "");
    ASSERT_EQ(::truncate(list.c_str(), off_t{40} << 30), 0);
    tallwick.processFiles({dir / "set"});
    runPasses();
    ASSERT_EQ(tallwick.records.size(), 2U);
    const FileEntryRef* unread = recordFor(list);
    ASSERT_NE(unread, nullptr);
    EXPECT_EQ((*unread)->result(), "Unreadable");
    EXPECT_EQ((*unread)->reason(), "Too large to be a checksum list");
    EXPECT_EQ(resultFor(file), checksumOf(ChecksumAlgorithm::CRC32, "hello"));
}

// A listed name cut at a NUL byte would name another file, whose checksum would then pass
// for the listed one's.
TEST_F(FaultTest, ANulByteInAListedNameNeverVerifiesTheFileBeforeIt) {
    const std::string crc = checksumOf(ChecksumAlgorithm::CRC32, "hello");
    dir.write("a.txt", "hello");
    dir.write("sub/x", "hello");
    const std::string list =
        dir.write("list.sfv", "a.txt\0.bak "s + crc + "\nsub\0/x "s + crc + "\na.txt " + crc);
    tallwick.processFiles({list});
    runPasses();
    EXPECT_EQ(resultFor(dir / "a.txt\0.bak"s), "Missing");
    EXPECT_EQ(resultFor(dir / "sub\0/x"s), "Missing");
    EXPECT_EQ(resultFor(dir / "a.txt"), crc);
    const Counts& counts = tallwick.counts();
    EXPECT_EQ(counts.errors, 2U);
    EXPECT_EQ(counts.verified, 1U);  // the one line that names a.txt
}

// Holds every file descriptor the process may still open, so that the next open fails with
// EMFILE, which stops root as much as anyone.
class NoFileDescriptorsLeft {
public:
    NoFileDescriptorsLeft() {
        ::getrlimit(RLIMIT_NOFILE, &before_);
        rlimit fewer = before_;
        fewer.rlim_cur = std::min<rlim_t>(before_.rlim_cur, 256);
        ::setrlimit(RLIMIT_NOFILE, &fewer);
        for (int fd; (fd = ::dup(STDERR_FILENO)) >= 0;) {
            held_.push_back(fd);
        }
    }
    ~NoFileDescriptorsLeft() {
        for (int fd : held_) {
            ::close(fd);
        }
        ::setrlimit(RLIMIT_NOFILE, &before_);
    }
    NoFileDescriptorsLeft(const NoFileDescriptorsLeft&) = delete;
    NoFileDescriptorsLeft& operator=(const NoFileDescriptorsLeft&) = delete;

private:
    rlimit before_{};
    std::vector<int> held_;
};

TEST_F(FaultTest, AFolderThatCannotBeListedIsUnreadableWithTheSystemsReason) {
    dir.write("tree/inside", "x");
    const std::string after = dir.write("after", "x");
    // UndefinedBehaviorSanitizer checks the type behind a virtual call the first time it
    // meets it, and needs a descriptor of its own for that: the error records' way is taken
    // once before the descriptors run out.
    tallwick.parseSFVFile(dir.write("warm-up.sfv", "absent 12345678"));
    tallwick.records.clear();
    {
        const NoFileDescriptorsLeft exhausted;
        tallwick.processFiles({dir / "tree", after});
    }
    ASSERT_EQ(tallwick.records.size(), 1U);
    const TWFileEntry& record = *tallwick.records[0];
    EXPECT_EQ(record.filepath(), dir / "tree");
    EXPECT_EQ(record.status(), images::error());
    EXPECT_EQ(record.result(), "Unreadable");
    EXPECT_EQ(record.reason(), "Too many open files");
    runPasses();  // the path after it was still taken in
    EXPECT_EQ(resultFor(after), checksumOf(ChecksumAlgorithm::CRC32, "x"));
}

// Saves over files whose owner, links, folder or attributes a rename would not keep, and onto
// what is not a regular file at all.
class SaveOverTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);  // open to the other user below
        records.append(TWFileEntry::make(images::ok(), dir / "data.bin", "", "ABCDEF01"));
    }
    std::string text(const std::string& listPath) const {
        return sfvTextOf(records, "1", listPath).text;
    }
    SaveOutcome save(const std::string& path) const { return saveSFVFile(records, "1", path); }
    // Saves as the unprivileged user `nobody` in a child process (we must be root for it).
    bool saveAsNobody(const std::string& path) const {
        const pid_t child = ::fork();
        if (child == 0) {
            const bool dropped =
                ::setgroups(0, nullptr) == 0 && ::setgid(nobody) == 0 && ::setuid(nobody) == 0;
            const SaveOutcome outcome = dropped ? save(path) : SaveOutcome{false, "setuid", 0};
            if (!outcome.ok) {
                std::fprintf(stderr, "as nobody: %s\n", outcome.error.c_str());
            }
            ::_exit(outcome.ok ? 0 : 1);
        }
        int status = 0;
        return child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status) &&
               WEXITSTATUS(status) == 0;
    }
    static struct stat statOf(const std::string& path) {
        struct stat info {};
        EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
        return info;
    }

    static constexpr uid_t nobody = 65534;
    TempDir dir;
    RecordList records;
    const std::string earlier = "; an earlier list\nold 12345678";
};

TEST_F(SaveOverTest, AReplacedFileKeepsItsModeOwnerAndGroup) {
    const std::string target = dir.write("list.sfv", earlier);
    ASSERT_EQ(::chmod(target.c_str(), 0751), 0);
    const bool root = ::geteuid() == 0;
    if (root) {
        ASSERT_EQ(::chown(target.c_str(), nobody, nobody), 0);
    }
    const struct stat before = statOf(target);
    const SaveOutcome saved = save(target);
    ASSERT_TRUE(saved.ok) << saved.error;
    const struct stat after = statOf(target);
    EXPECT_EQ(contentsOfFile(target), text(target));
    EXPECT_EQ(after.st_mode, before.st_mode);
    EXPECT_EQ(after.st_uid, before.st_uid);
    EXPECT_EQ(after.st_gid, before.st_gid);
    EXPECT_NE(after.st_ino, before.st_ino) << "a plain file is replaced atomically";
}

TEST_F(SaveOverTest, FilesARenameWouldNotKeepAreWrittenInPlace) {
    // Two hard links: both names see the new list.
    const std::string first = dir.write("first.sfv", earlier);
    const std::string second = dir / "second.sfv";
    ASSERT_EQ(::link(first.c_str(), second.c_str()), 0);
    const SaveOutcome linked = save(first);
    ASSERT_TRUE(linked.ok) << linked.error;
    EXPECT_EQ(contentsOfFile(second), text(first));
    EXPECT_EQ(statOf(first).st_nlink, 2U);

    // A longer list written over a shorter one and the other way round: no old bytes stay.
    for (const std::string& old : {std::string(4000, 'x'), std::string("; short")}) {
        const std::string linkedOld = dir.write("old.sfv", old);
        ASSERT_EQ(::link(linkedOld.c_str(), (dir / "old-too.sfv").c_str()), 0);
        ASSERT_TRUE(save(linkedOld).ok);
        EXPECT_EQ(contentsOfFile(dir / "old-too.sfv"), text(linkedOld));
        ASSERT_EQ(::unlink((dir / "old-too.sfv").c_str()), 0);
    }

    // An extended attribute of the user's stays on the file.
    const std::string tagged = dir.write("tagged.sfv", earlier);
    if (::setxattr(tagged.c_str(), "user.note", "kept", 4, 0) == 0) {
        ASSERT_TRUE(save(tagged).ok);
        char value[8] = {};
        EXPECT_EQ(::getxattr(tagged.c_str(), "user.note", value, sizeof value), 4);
        EXPECT_STREQ(value, "kept");
        EXPECT_EQ(contentsOfFile(tagged), text(tagged));
    }
}

TEST_F(SaveOverTest, AWritableFileInAFolderWeMayNotWriteIsSavedOver) {
    const std::string folder = dir.mkdir("locked");
    const std::string target = dir.write("locked/list.sfv", earlier);
    const ino_t inode = statOf(target).st_ino;
    bool saved = false;
    if (::geteuid() == 0) {  // root may write in any folder: the user nobody may not
        ASSERT_EQ(::chown(target.c_str(), nobody, nobody), 0);
        ASSERT_EQ(::chmod(folder.c_str(), 0555), 0);
        saved = saveAsNobody(target);
    } else {
        ASSERT_EQ(::chmod(folder.c_str(), 0555), 0);
        saved = save(target).ok;
    }
    ASSERT_EQ(::chmod(folder.c_str(), 0755), 0);
    EXPECT_TRUE(saved);
    EXPECT_EQ(contentsOfFile(target), text(target));
    EXPECT_EQ(statOf(target).st_ino, inode);
    EXPECT_EQ(directoryContentsAtPath(folder), std::vector<std::string>{"list.sfv"});
}

TEST_F(SaveOverTest, AnotherUsersFileWeMayWriteKeepsItsOwner) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "needs root to act as two users";
    }
    // Owned by root, writable by all, in a folder all may write: nobody saves over it.
    ASSERT_EQ(::chmod(dir.path().c_str(), 0777), 0);
    const std::string target = dir.write("list.sfv", earlier);
    ASSERT_EQ(::chmod(target.c_str(), 0666), 0);
    EXPECT_TRUE(saveAsNobody(target));
    const struct stat after = statOf(target);
    EXPECT_EQ(contentsOfFile(target), text(target));
    EXPECT_EQ(after.st_uid, 0U);
    EXPECT_EQ(after.st_gid, 0U);

    // A file mounted over another cannot be renamed over: it is written in place.
    const std::string mounted = dir.write("mounted.sfv", earlier);
    const std::string source = dir.write("source.sfv", earlier);
    if (::mount(source.c_str(), mounted.c_str(), nullptr, MS_BIND, nullptr) == 0) {
        const SaveOutcome saved = save(mounted);
        ::umount2(mounted.c_str(), MNT_DETACH);
        EXPECT_TRUE(saved.ok) << saved.error;
        EXPECT_EQ(contentsOfFile(source), text(mounted));
    }
}

TEST_F(SaveOverTest, PipesAndCharacterDevicesAreWrittenInPlaceTheRestRefused) {
    // A named pipe with a reader gets the list; one without a reader is refused at once.
    const std::string fifo = dir / "fifo.sfv";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    const SaveOutcome noReader = save(fifo);
    EXPECT_FALSE(noReader.ok);
    EXPECT_NE(noReader.error.find("no program reads"), std::string::npos) << noReader.error;
    {
        FileDescriptor reader(::open(fifo.c_str(), O_RDONLY | O_NONBLOCK));
        ASSERT_GE(reader.get(), 0);
        const SaveOutcome read = save(fifo);
        EXPECT_TRUE(read.ok) << read.error;
        std::string got(4096, '\0');
        const ssize_t n = ::read(reader.get(), got.data(), got.size());
        EXPECT_EQ(got.substr(0, n < 0 ? 0 : static_cast<std::size_t>(n)), text(fifo));
    }
    EXPECT_TRUE(S_ISFIFO(statOf(fifo).st_mode));

    // A link to a pipe's end through /proc, as a shell's redirection gives.
    int ends[2];
    ASSERT_EQ(::pipe2(ends, O_NONBLOCK), 0);  // a read finds the list or nothing, at once
    FileDescriptor readEnd(ends[0]);
    FileDescriptor writeEnd(ends[1]);
    const std::string out = dir / "out.sfv";
    ASSERT_EQ(::symlink(("/proc/self/fd/" + std::to_string(ends[1])).c_str(), out.c_str()), 0);
    const SaveOutcome piped = save(out);
    EXPECT_TRUE(piped.ok) << piped.error;
    std::string got(4096, '\0');
    const ssize_t n = ::read(readEnd.get(), got.data(), got.size());
    EXPECT_EQ(got.substr(0, n < 0 ? 0 : static_cast<std::size_t>(n)), text(out));
    EXPECT_TRUE(S_ISLNK(statOf(out).st_mode));

    // A folder and a socket are refused and stay.
    const std::string folder = dir.mkdir("folder.sfv");
    EXPECT_FALSE(save(folder).ok);
    EXPECT_TRUE(S_ISDIR(statOf(folder).st_mode));
    const std::string sock = dir / "sock.sfv";
    const int bound = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    sock.copy(address.sun_path, sizeof address.sun_path - 1);
    ASSERT_EQ(::bind(bound, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    const SaveOutcome toSocket = save(sock);
    ::close(bound);
    EXPECT_FALSE(toSocket.ok);
    EXPECT_TRUE(S_ISSOCK(statOf(sock).st_mode));

    if (::geteuid() != 0) {
        return;  // device nodes need root
    }
    // Nodes made here, never the machine's own /dev: the null and full devices, and a disk
    // number no driver serves (a list is never written onto a disk).
    const std::string null = dir / "null.sfv";
    const std::string full = dir / "full.sfv";
    const std::string disk = dir / "disk.sfv";
    ASSERT_EQ(::mknod(null.c_str(), S_IFCHR | 0666, makedev(1, 3)), 0);
    ASSERT_EQ(::mknod(full.c_str(), S_IFCHR | 0666, makedev(1, 7)), 0);
    ASSERT_EQ(::mknod(disk.c_str(), S_IFBLK | 0666, makedev(240, 0)), 0);
    const SaveOutcome toNull = save(null);
    EXPECT_TRUE(toNull.ok) << toNull.error;
    const SaveOutcome toFull = save(full);
    EXPECT_FALSE(toFull.ok);
    EXPECT_NE(toFull.error.find("No space left"), std::string::npos) << toFull.error;
    EXPECT_FALSE(save(disk).ok);
    EXPECT_TRUE(S_ISCHR(statOf(null).st_mode));
    EXPECT_TRUE(S_ISCHR(statOf(full).st_mode));
    EXPECT_TRUE(S_ISBLK(statOf(disk).st_mode));
}

TEST_F(SaveOverTest, LinksAreWrittenThroughDanglingOrNot) {
    // A dangling link creates the file it names; a chain of them, the last one's.
    const std::string dangling = dir / "dl.sfv";
    ASSERT_EQ(::symlink("nothere.sfv", dangling.c_str()), 0);
    const SaveOutcome made = save(dangling);
    ASSERT_TRUE(made.ok) << made.error;
    EXPECT_EQ(contentsOfFile(dir / "nothere.sfv"), text(dangling));
    EXPECT_TRUE(S_ISLNK(statOf(dangling).st_mode));

    dir.mkdir("sub");
    ASSERT_EQ(::symlink("sub/second", (dir / "first.sfv").c_str()), 0);
    ASSERT_EQ(::symlink("../made.sfv", (dir / "sub/second").c_str()), 0);
    ASSERT_TRUE(save(dir / "first.sfv").ok);
    EXPECT_EQ(contentsOfFile(dir / "made.sfv"), text(dir / "first.sfv"));
    EXPECT_TRUE(S_ISLNK(statOf(dir / "sub/second").st_mode));

    // A loop of links is refused and creates nothing.
    ASSERT_EQ(::symlink("loop-b", (dir / "loop-a").c_str()), 0);
    ASSERT_EQ(::symlink("loop-a", (dir / "loop-b").c_str()), 0);
    const SaveOutcome loop = save(dir / "loop-a");
    EXPECT_FALSE(loop.ok);
    EXPECT_FALSE(loop.error.empty());
    EXPECT_TRUE(S_ISLNK(statOf(dir / "loop-a").st_mode));
}

}  // namespace
