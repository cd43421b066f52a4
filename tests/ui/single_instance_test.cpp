// One running window per user: the hand-over socket between starts of the program, in a
// temporary runtime folder. The listener runs in this test's event loop; senders run on other
// threads, as raw sockets writing their own bytes, or as the real program.
#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "ui/single_instance.h"

using namespace single_instance;
using Batches = std::vector<std::vector<std::string>>;

// Byte strings in failure messages, every byte outside printable ASCII escaped.
namespace QTest {
// QCOMPARE picks this specialization up for its failure message and frees the result with
// delete[], so it has to be a qstrdup copy, not a pointer into the local array.
template <>
char* toString(const std::string& bytes) {
    QByteArray out = "\"";
    for (unsigned char c : bytes) {
        // The hex has no leading zero: a newline shows as \xa, the byte E9 as \xe9.
        out += c >= 0x20 && c < 0x7f && c != '\\' ? QByteArray(1, static_cast<char>(c))
                                                  : "\\x" + QByteArray::number(c, 16);
    }
    return qstrdup(out + "\"");
}
template <>
char* toString(const std::vector<std::string>& list) {
    QByteArray out = "[";
    for (const std::string& s : list) {
        char* one = toString(s);
        // The opening bracket makes the size 1, so a comma goes in from the second entry on.
        out += (out.size() > 1 ? ", " : "") + QByteArray(one);
        delete[] one;
    }
    return qstrdup(out + "]");
}
// Builds on the overload for one list, so two batches show as [["/a", "/b"], ["/c"]] and it stays
// visible which paths came together.
template <>
char* toString(const Batches& batches) {
    QByteArray out = "[";
    for (const std::vector<std::string>& batch : batches) {
        char* one = toString(batch);
        out += (out.size() > 1 ? ", " : "") + QByteArray(one);
        delete[] one;
    }
    return qstrdup(out + "]");
}
}  // namespace QTest

using Outcome = InstanceClaim::Outcome;

// POSIX leaves it to the program to declare this; Program reads it to pass this process's
// environment on.
extern char** environ;

namespace {

// A length as a sender puts it on the wire: four bytes, big-endian.
std::string header(std::uint32_t n) {
    // For 4097, hex 1001, the bytes are 00 00 10 01. Shifting by hand gives this order whatever
    // the byte order of the machine.
    return {static_cast<char>(n >> 24), static_cast<char>((n >> 16) & 0xff),
            static_cast<char>((n >> 8) & 0xff), static_cast<char>(n & 0xff)};
}

// One message: the path's length, then its bytes.
std::string message(const std::string& path) {
    // Messages can be put one after another on a connection. Nothing marks the last one; the
    // sender ends the list by closing its sending side.
    return header(static_cast<std::uint32_t>(path.size())) + path;
}

// The path and its terminating NUL, which the + 1 copies along, have to fit into sun_path.
sockaddr_un addressOf(const std::string& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return address;
}

// Returns a descriptor the caller must close, or -1 when nothing listens at the path. The
// connection can succeed before the listener accepts it, since the kernel queues it.
int connectRaw(const std::string& path) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const sockaddr_un address = addressOf(path);
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Sends `bytes` on a fresh connection, ends the sending side unless `keepOpen`, and returns
// what came back before the listener closed (empty when it closed unanswered).
constexpr const char* kStillOpen = "(still open after 5 s)";
std::string converse(const std::string& socketPath, const std::string& bytes,
                     bool keepOpen = false) {
    const int fd = connectRaw(socketPath);
    if (fd < 0) {
        // This text and kStillOpen differ from the empty answer, so a test that expects an
        // unanswered close cannot pass when there was no connection or no close.
        return "(no connection)";
    }
    (void)::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);  // may be cut off: fine
    if (!keepOpen) {
        ::shutdown(fd, SHUT_WR);
    }
    std::string answer;
    pollfd waiting{fd, POLLIN, 0};
    for (;;) {
        // Anything but 1 means five seconds without a byte or a close, or a failed poll. The wait
        // starts anew for each byte.
        if (::poll(&waiting, 1, 5000) != 1) {
            answer = kStillOpen;
            break;
        }
        char byte = 0;
        // A close gives 0 and a reset gives -1; both count as the listener having closed.
        if (::recv(fd, &byte, 1, 0) != 1) {
            break;
        }
        // Bytes are gathered until the close rather than stopping at the first, so a listener that
        // answered twice would be noticed.
        answer += byte;
    }
    ::close(fd);
    return answer;
}

// Runs `work` on another thread while this one serves the event loop, and returns its result.
template <typename Work>
auto whileServing(Work work) {
    // The listener needs this thread's event loop. A sender that blocked this thread while waiting
    // for its answer would keep the answer from being sent, hence launch::async, which forces a
    // thread of its own.
    auto result = std::async(std::launch::async, std::move(work));
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // Waits in slices of 2 ms and handles events in between. After 20 seconds the serving stops,
    // but get() below still waits for the work to end, so the work needs time limits of its own.
    while (result.wait_for(std::chrono::milliseconds(2)) != std::future_status::ready &&
           std::chrono::steady_clock::now() < giveUp) {
        QCoreApplication::processEvents();
    }
    return result.get();
}

// lstat looks at the entry itself and does not follow a symbolic link. When nothing is there, the
// mode is 0, which matches no file type, and the inode is 0 as well.
struct stat statOf(const std::string& path) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) {
        info.st_mode = 0;
    }
    return info;
}

std::vector<std::string> strings(const QList<QByteArray>& list) {
    std::vector<std::string> out;
    for (const QByteArray& b : list) {
        // The size is given explicitly, so the bytes are copied as they are, without stopping at a
        // NUL.
        out.emplace_back(b.constData(), static_cast<std::size_t>(b.size()));
    }
    return out;
}

// A process of the real program, ended when the test is done with it.
class Program {
public:
    Program(const std::vector<std::string>& arguments, const std::string& folder,
            const std::vector<std::string>& environment) {
        // The argument and environment arrays are made before the fork. This process has other
        // threads at times, and after a fork the child should do no more than plain system calls
        // such as chdir and execve.
        std::vector<std::string> argv{TALLWICK_PROGRAM};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        // These pointers lead into the strings of argv, which must not change or move from here
        // on.
        std::vector<char*> args;
        for (std::string& a : argv) {
            args.push_back(a.data());
        }
        args.push_back(nullptr);
        std::vector<std::string> env = environment;
        for (char** e = environ; *e != nullptr; ++e) {
            env.emplace_back(*e);  // later duplicates lose to the ones given
        }
        std::vector<char*> envp;
        for (std::string& e : env) {
            envp.push_back(e.data());
        }
        envp.push_back(nullptr);
        pid_ = ::fork();
        if (pid_ == 0) {
            // The child changes its folder so that relative arguments are taken from there. If the
            // change or the start of the program fails, it leaves with 127, which no test takes
            // for success.
            if (::chdir(folder.c_str()) == 0) {
                ::execve(args[0], args.data(), envp.data());
            }
            ::_exit(127);
        }
    }
    // A program still running when a test returns early is killed, and then waited for so that it
    // does not stay behind as a zombie.
    ~Program() {
        if (running()) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    // A copy would kill and wait for the same process a second time.
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    bool running() {
        // waitpid reports the end of a child once; after that the process id is no longer ours.
        // exited_ remembers it, and status_ keeps the result for exitStatus(). With WNOHANG a
        // child still running gives 0.
        if (pid_ > 0 && !exited_ && ::waitpid(pid_, &status_, WNOHANG) == pid_) {
            exited_ = true;
        }
        return pid_ > 0 && !exited_;
    }
    // The exit status once it has exited of itself, serving the event loop meanwhile; -1 when
    // it is still running after `ms` or was ended by a signal.
    int exitStatus(int ms) {
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (running() && std::chrono::steady_clock::now() < giveUp) {
            // qWait runs the event loop, so the listener in this process can answer the program
            // being waited for.
            QTest::qWait(5);
        }
        return exited_ && WIFEXITED(status_) ? WEXITSTATUS(status_) : -1;
    }
    // SIGKILL cannot be caught, so the program gets no chance to remove its socket. The
    // exitStatus() call below is there to wait for the end and collect the child; its -1 is
    // ignored.
    void crash() {
        ::kill(pid_, SIGKILL);
        exitStatus(10000);
    }

private:
    pid_t pid_ = -1;
    int status_ = 0;
    bool exited_ = false;
};

}  // namespace

class SingleInstanceTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> runtime_;
    std::string runtimeFolder_;
    std::string folder_;  // where the socket lives
    std::string socket_;
    // One entry for each connection that was accepted whole. The listener's callback fills it from
    // this thread's event loop, so it needs no lock, but it grows only while events are being
    // served.
    Batches received_;

    // This process as the running window, recording what it is handed.
    std::unique_ptr<InstanceListener> listen(ListenerLimits limits = {}) {
        // Claims with no paths of its own. Any outcome but listening gives a null pointer, which
        // the tests check before going on.
        InstanceClaim claim = claimInstance(folder_, {});
        if (claim.outcome() != Outcome::listening) {
            return nullptr;
        }
        return std::make_unique<InstanceListener>(
            std::move(claim),
            [this](std::vector<std::string> paths) { received_.push_back(std::move(paths)); },
            limits);
    }
    Outcome handOver(const std::vector<std::string>& paths) {
        // The thread works on copies, so it does not touch the members of the test while the event
        // loop runs.
        const std::string folder = folder_;
        return whileServing([folder, paths] { return claimInstance(folder, paths).outcome(); });
    }
    // Program puts these entries ahead of the inherited ones, so they win. The settings go to the
    // temporary folder as well, which keeps a started program away from the user's own.
    std::vector<std::string> programEnvironment() const {
        return {"XDG_RUNTIME_DIR=" + runtimeFolder_,
                "XDG_CONFIG_HOME=" + runtimeFolder_ + "/config", "QT_QPA_PLATFORM=offscreen"};
    }

private slots:
    // Qt runs this before each test function and each of its data rows, so every row starts with a
    // new folder, no socket and nothing received. Replacing runtime_ deletes the folder of the row
    // before.
    void init() {
        runtime_ = std::make_unique<QTemporaryDir>();
        runtimeFolder_ = runtime_->path().toStdString();
        // instanceFolder() without arguments goes by this variable, as the comparison below
        // confirms.
        qputenv("XDG_RUNTIME_DIR", runtime_->path().toLocal8Bit());
        const std::optional<std::string> folder = instanceFolder();
        QVERIFY(folder.has_value());
        folder_ = *folder;
        QCOMPARE(folder_, runtimeFolder_ + "/tallwick");
        socket_ = folder_ + "/instance.socket";
        received_.clear();
    }

    void handsPathsOverInOrderWithTheirExactBytes_data() {
        QTest::addColumn<QList<QByteArray>>("paths");
        // The order is not alphabetical and one path comes twice, so sorting or dropping
        // duplicates would show.
        QTest::newRow("several in order")
            << QList<QByteArray>{"/data/b.sfv", "/data/a.sfv", "/other/c", "/data/a.sfv"};
        QTest::newRow("not UTF-8, a newline, a tab")
            << QList<QByteArray>{"/data/caf\xe9.sfv", "/data/two\nlines", "/data/\xff\xfe\ttab"};
        // The slash and 4095 letters make 4096 bytes, the longest path taken; a length of 4097 is
        // refused in the rows on malformed connections.
        QTest::newRow("longest path") << QList<QByteArray>{"/" + QByteArray(4095, 'p')};
        // An empty list still arrives, as one batch with nothing in it.
        QTest::newRow("no files: the window is brought forward") << QList<QByteArray>{};
    }
    void handsPathsOverInOrderWithTheirExactBytes() {
        QFETCH(QList<QByteArray>, paths);
        auto listener = listen();
        QVERIFY(listener);
        QCOMPARE(handOver(strings(paths)), Outcome::handedOver);
        // Checked before the first entry is read, as received_[0] must not be used on an empty
        // list.
        QTRY_COMPARE(received_.size(), std::size_t{1});
        QCOMPARE(received_[0], strings(paths));
    }

    void secondProgramHandsItsFilesOverAndExits() {
        auto listener = listen();
        QVERIFY(listener);
        const std::string here = runtimeFolder_;
        // The program makes paths absolute before handing them over, from the folder it was
        // started in. "--" ends the options and is not passed on, and "./sub//name" is tidied to
        // "sub/name" although no such file exists.
        Program second({"caf\xe9.sfv", "--", "/x/two\nlines", "./sub//name"}, here,
                       programEnvironment());
        QCOMPARE(second.exitStatus(15000), 0);
        QCOMPARE(received_.size(), std::size_t{1});
        QCOMPARE(received_[0], (std::vector<std::string>{here + "/caf\xe9.sfv", "/x/two\nlines",
                                                         here + "/sub/name"}));
    }

    void firstProgramListensUntilItEnds() {
        Program first({}, runtimeFolder_, programEnvironment());
        // The socket appearing at its path is the sign that the first program is ready.
        QTRY_VERIFY_WITH_TIMEOUT(S_ISSOCK(statOf(socket_).st_mode), 15000);
        const ino_t inode = statOf(socket_).st_ino;

        // A later start finds it alive: it hands over and leaves the socket as it was.
        Program second({"/x/a.sfv"}, runtimeFolder_, programEnvironment());
        QCOMPARE(second.exitStatus(15000), 0);
        QVERIFY(first.running());
        // The same inode means the second start did not remove the socket and make a new one.
        QCOMPARE(statOf(socket_).st_ino, inode);
        QCOMPARE(handOver({"/x/b.sfv"}), Outcome::handedOver);

        // Killed, it leaves its socket behind; the next start takes it over.
        first.crash();
        QVERIFY(S_ISSOCK(statOf(socket_).st_mode));
        // The kernel gives up the locks of a killed process, and nothing answers on the leftover
        // socket, so this claim can succeed.
        auto listener = listen();
        QVERIFY(listener);
        QCOMPARE(handOver({"/x/c.sfv"}), Outcome::handedOver);
        // Only this path is here: the earlier two went to the first program, not to this process.
        QCOMPARE(received_, Batches{{"/x/c.sfv"}});
    }

    void takesOverOnlyASocketNoOneAnswers_data() {
        // What is put at the socket's path before the claim, and whether the claim should become
        // the listener. Where it should not, the start has to go on alone and leave things as they
        // are.
        QTest::addColumn<QString>("atThePath");
        QTest::addColumn<bool>("takenOver");
        QTest::newRow("nothing") << "nothing" << true;
        QTest::newRow("stale socket") << "stale socket" << true;
        QTest::newRow("live socket without the lock") << "live socket" << false;
        QTest::newRow("a file") << "file" << false;
        QTest::newRow("no socket yet, the lock held by a start under way") << "locked" << false;
    }
    void takesOverOnlyASocketNoOneAnswers() {
        QFETCH(QString, atThePath);
        QFETCH(bool, takenOver);
        // Declared outside the branches so that the socket and the lock are held until the test
        // ends.
        Descriptor other;
        Descriptor lock;
        if (atThePath == "locked") {
            lock = Descriptor(::open((folder_ + "/instance.lock").c_str(), O_RDWR | O_CREAT, 0600));
            // A flock belongs to the opening of the file, not to the process, so it also stands in
            // the way of a claim made by this same process.
            QCOMPARE(::flock(lock.get(), LOCK_EX), 0);
        } else if (atThePath != "nothing" && atThePath != "file") {
            other = Descriptor(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
            const sockaddr_un address = addressOf(socket_);
            QCOMPARE(
                ::bind(other.get(), reinterpret_cast<const sockaddr*>(&address), sizeof(address)),
                0);
            if (atThePath == "stale socket") {
                // Closing the descriptor leaves the socket's file in place, but a connection to it
                // is now refused.
                other.reset();  // as a crash leaves it
            } else {
                // From here connections succeed and wait in the queue, though nobody accepts or
                // answers them.
                QCOMPARE(::listen(other.get(), 4), 0);
            }
        } else if (atThePath == "file") {
            const int fd = ::open(socket_.c_str(), O_WRONLY | O_CREAT, 0600);
            QCOMPARE(::write(fd, "keep", 4), ssize_t{4});
            ::close(fd);
        }
        // With nothing at the path both inode and mode are 0, so in the locked row the comparison
        // below also shows that no socket was made.
        const struct stat before = statOf(socket_);

        // The short limit keeps the rows quick in which an answer or the lock does not come.
        InstanceClaim claim = claimInstance(folder_, {"/x/a"}, std::chrono::milliseconds(300));
        if (takenOver) {
            QCOMPARE(claim.outcome(), Outcome::listening);
            InstanceListener listener(std::move(claim), [this](std::vector<std::string> paths) {
                received_.push_back(std::move(paths));
            });
            QCOMPARE(handOver({"/x/b"}), Outcome::handedOver);
            QCOMPARE(received_, Batches{{"/x/b"}});
        } else {
            QCOMPARE(claim.outcome(), Outcome::alone);
            const struct stat after = statOf(socket_);
            QCOMPARE(after.st_ino, before.st_ino);
            QCOMPARE(after.st_mode, before.st_mode);
        }
        if (other) {
            // The live socket's owner still has it, with the claimant's attempt waiting.
            const Descriptor accepted(::accept4(other.get(), nullptr, nullptr, SOCK_NONBLOCK));
            // The accept does not block: if no attempt is waiting it fails at once instead of
            // hanging the test.
            QVERIFY(accepted);
        }
    }

    void startsAtOnceMakeOneListener() {
        constexpr int kStarts = 8;
        std::vector<std::future<InstanceClaim>> starts;
        std::promise<void> go;
        // Every thread waits on its own copy of the shared future, so one set_value() lets them
        // all go together.
        std::shared_future<void> ready = go.get_future().share();
        for (int i = 0; i < kStarts; ++i) {
            const std::string folder = folder_;
            starts.push_back(std::async(std::launch::async, [folder, ready, i] {
                ready.wait();
                // The index in the path shows later whose files arrived. The limit is long because
                // a start may have to wait until the winner has been found and is being served
                // below.
                return claimInstance(folder, {"/start/" + std::to_string(i)},
                                     std::chrono::seconds(10));
            }));
        }
        go.set_value();
        // Whichever start becomes the listener is served here as soon as it is known.
        std::unique_ptr<InstanceListener> listener;
        // -1 means the result has not been collected yet.
        std::vector<int> outcomes(kStarts, -1);
        int listenerIndex = -1;
        int done = 0;
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (done < kStarts && std::chrono::steady_clock::now() < giveUp) {
            // The starts that hand over get their answer from here, so this loop must not block on
            // any one future.
            QCoreApplication::processEvents();
            for (int i = 0; i < kStarts; ++i) {
                // get() may be called once per future, so those already collected are passed over;
                // a wait of zero just asks whether the result is there.
                if (outcomes[i] != -1 ||
                    starts[i].wait_for(std::chrono::milliseconds(0)) != std::future_status::ready) {
                    continue;
                }
                InstanceClaim claim = starts[i].get();
                outcomes[i] = static_cast<int>(claim.outcome());
                ++done;
                if (claim.outcome() == Outcome::listening) {
                    QVERIFY2(!listener, "two listeners");
                    listenerIndex = i;
                    listener = std::make_unique<InstanceListener>(
                        std::move(claim), [this](std::vector<std::string> paths) {
                            received_.push_back(std::move(paths));
                        });
                }
            }
        }
        QCOMPARE(done, kStarts);
        QVERIFY(listener);
        Batches expected;
        for (int i = 0; i < kStarts; ++i) {
            if (i != listenerIndex) {
                // With one listener, the other seven must have been answered; a start that went on
                // alone would fail here.
                QCOMPARE(outcomes[i], static_cast<int>(Outcome::handedOver));
                expected.push_back({"/start/" + std::to_string(i)});
            }
        }
        // The batches come in any order. As text, "/start/0" to "/start/7" sort as their numbers
        // do; with more than ten starts "/start/10" would come before "/start/2" and expected
        // would need sorting too.
        std::sort(received_.begin(), received_.end());
        QCOMPARE(received_, expected);
    }

    void dropsMalformedConnectionsAndKeepsServing_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("keepOpen");
        // Takes the size along, so the NUL bytes in the lengths and in one of the paths are kept.
        auto bytes = [](const std::string& s) {
            return QByteArray(s.data(), static_cast<qsizetype>(s.size()));
        };
        // The good path after the empty one must not arrive either: one fault drops the whole
        // connection.
        QTest::newRow("empty path") << bytes(header(0) + message("/a")) << false;
        // The slash and 4096 letters are 4097 bytes, one more than allowed, and all of them are
        // sent.
        QTest::newRow("longer than 4096")
            << bytes(header(4097) + "/" + std::string(4096, 'a')) << false;
        QTest::newRow("length of 4 GiB") << bytes(header(0xffffffffu) + "/a") << false;
        // The explicit length 4 keeps the NUL and the letter after it in the string.
        QTest::newRow("NUL inside") << bytes(message(std::string("/a\0b", 4))) << false;
        QTest::newRow("relative path") << bytes(message("data/a.sfv")) << false;
        QTest::newRow("ends inside a length") << bytes(header(10).substr(0, 3)) << false;
        // Ten bytes are announced and four follow.
        QTest::newRow("ends inside a path") << bytes(header(10) + "/abc") << false;
        QTest::newRow("a good path, then a bad one")
            << bytes(message("/good") + message("bad")) << false;
        // Each path has 4000 bytes and is allowed by itself; with its length it takes 4004. Two
        // make 8008, below the limit of 10000 set in the test, and the third brings the total to
        // 12012.
        QTest::newRow("more bytes than allowed")
            << bytes(message("/" + std::string(3999, 'a')) + message("/" + std::string(3999, 'b')) +
                     message("/" + std::string(3999, 'c')))
            << false;
        // The message is complete, but the sending side stays open, so the time limit has to end
        // it.
        QTest::newRow("never finishes") << bytes(message("/slow")) << true;
    }
    void dropsMalformedConnectionsAndKeepsServing() {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, keepOpen);
        ListenerLimits limits;
        limits.maxBytes = 10000;
        // Well below the five seconds converse() waits, so the drop is seen as a close and not as
        // kStillOpen.
        limits.maxDuration = std::chrono::milliseconds(300);
        auto listener = listen(limits);
        QVERIFY(listener);
        const std::string socketPath = socket_;
        const std::string raw(bytes.constData(), static_cast<std::size_t>(bytes.size()));
        // An empty answer means closed without the accepting byte. Capturing by reference is fine
        // here, as whileServing() returns only after the work is done.
        QCOMPARE(whileServing([&] { return converse(socketPath, raw, keepOpen); }), std::string());
        QVERIFY(received_.empty());
        // The listener answers the next one as ever.
        QCOMPARE(whileServing(
                     [&] { return converse(socketPath, message("/after") + message("/after/2")); }),
                 std::string(1, kHandOverAccepted));
        // Two messages on one connection make one batch, and nothing of the dropped connection is
        // in it.
        QCOMPARE(received_, (Batches{{"/after", "/after/2"}}));
    }

    void aSenderPastTheConnectionLimitWaitsItsTurn() {
        ListenerLimits limits;
        limits.maxConnections = 1;
        limits.maxDuration = std::chrono::milliseconds(500);
        auto listener = listen(limits);
        QVERIFY(listener);
        // One sender that never finishes holds the only place until it is dropped.
        const Descriptor slow(connectRaw(socket_));
        QVERIFY(slow);
        const std::string bytes = message("/slow");
        // The message is whole, but the sender does not end its side, so the listener has to go on
        // waiting for more.
        QCOMPARE(::send(slow.get(), bytes.data(), bytes.size(), 0), ssize_t(bytes.size()));
        QTest::qWait(50);  // accepted by now
        // This sender waits in the socket's queue until the slow one is dropped after 500 ms, and
        // is then served without having to connect again.
        QCOMPARE(handOver({"/x/patient"}), Outcome::handedOver);
        char byte = 0;
        // 0 means the listener closed the connection; if it were still open, the call would give
        // -1 at once.
        QCOMPARE(::recv(slow.get(), &byte, 1, MSG_DONTWAIT), ssize_t{0});  // closed unanswered
        // The path of the slow sender was received whole but is not delivered, as its list was not
        // ended.
        QCOMPARE(received_, Batches{{"/x/patient"}});
    }

    void folderAndSocketAreTheUsersOnly() {
        const mode_t mask = ::umask(0);  // whatever the umask, nothing is open to others
        // The mask holds for the whole process, so it is put back before the first check, which
        // returns from the test when it fails.
        auto listener = listen();
        ::umask(mask);
        QVERIFY(listener);
        const struct stat folder = statOf(folder_);
        QVERIFY(S_ISDIR(folder.st_mode));
        // 07777 takes in the set-id and sticky bits too, so the comparison is with the exact mode.
        QCOMPARE(folder.st_mode & 07777, mode_t{0700});
        QCOMPARE(folder.st_uid, ::geteuid());
        const struct stat socket = statOf(socket_);
        QVERIFY(S_ISSOCK(socket.st_mode));
        QCOMPARE(socket.st_mode & 07777, mode_t{0600});
        QCOMPARE(socket.st_uid, ::geteuid());
        QCOMPARE(statOf(folder_ + "/instance.lock").st_mode & 07777, mode_t{0600});
        listener.reset();
        QCOMPARE(statOf(socket_).st_mode, mode_t{0});  // removed at the end
    }

    void choosesAFolderOnlyTheUserCanReach_data() {
        // The first column names the state to set up, the second the folder expected: the one
        // inside the runtime folder, the fallback in the parent folder, or none.
        QTest::addColumn<QString>("runtime");
        QTest::addColumn<QString>("chosen");
        QTest::newRow("runtime folder") << "private"
                                        << "runtime";
        QTest::newRow("unset") << "unset"
                               << "fallback";
        QTest::newRow("relative") << "relative"
                                  << "fallback";
        QTest::newRow("runtime folder open to others") << "open"
                                                       << "fallback";
        QTest::newRow("runtime/tallwick a symbolic link") << "inner link"
                                                          << "fallback";
        QTest::newRow("unset, own fallback opened up: closed again") << "fallback open"
                                                                     << "fallback";
        QTest::newRow("unset, fallback a symbolic link") << "fallback link"
                                                         << "none";
        QTest::newRow("unset, fallback another user's") << "fallback foreign"
                                                        << "none";
    }
    void choosesAFolderOnlyTheUserCanReach() {
        QFETCH(QString, runtime);
        QFETCH(QString, chosen);
        const std::string base = runtimeFolder_;
        const std::string run = base + "/run";
        const std::string parent = base + "/tmp";
        // The fallback's name ends in the effective user id, so users sharing the parent folder
        // get different names.
        const std::string fallback = parent + "/tallwick-" + std::to_string(::geteuid());
        QCOMPARE(::mkdir(run.c_str(), 0700), 0);
        QCOMPARE(::mkdir(parent.c_str(), 01777), 0);
        // The target of the links is a private folder of this user, so a refusal can only come
        // from the link itself.
        QCOMPARE(::mkdir((base + "/elsewhere").c_str(), 0700), 0);
        std::string runtimeValue = run;
        const char* given = runtimeValue.c_str();
        // The three rows on the fallback need the variable unset as well, or the runtime folder
        // would be chosen before it.
        if (runtime == "unset" || runtime.startsWith("fallback")) {
            given = nullptr;
        } else if (runtime == "relative") {
            given = "run";
        } else if (runtime == "open") {
            QCOMPARE(::chmod(run.c_str(), 0755), 0);
        } else if (runtime == "inner link") {
            QCOMPARE(::symlink((base + "/elsewhere").c_str(), (run + "/tallwick").c_str()), 0);
        }
        if (runtime == "fallback open") {
            QCOMPARE(::mkdir(fallback.c_str(), 0700), 0);
            // Set by chmod because the umask may take bits away from the mode given to mkdir.
            QCOMPARE(::chmod(fallback.c_str(), 0777), 0);
        } else if (runtime == "fallback link") {
            QCOMPARE(::symlink((base + "/elsewhere").c_str(), fallback.c_str()), 0);
        } else if (runtime == "fallback foreign") {
            // Giving a folder to another user needs root, so the row is skipped otherwise.
            if (::geteuid() != 0) {
                QSKIP("only root can give a folder to another user");
            }
            QCOMPARE(::mkdir(fallback.c_str(), 0700), 0);
            QCOMPARE(::chown(fallback.c_str(), 65534, 65534), 0);
        }

        const std::optional<std::string> folder = instanceFolder(given, parent);
        if (chosen == "none") {
            QVERIFY(!folder.has_value());
            return;
        }
        QVERIFY(folder.has_value());
        QCOMPARE(*folder, chosen == "runtime" ? run + "/tallwick" : fallback);
        const struct stat info = statOf(*folder);
        QVERIFY(S_ISDIR(info.st_mode));
        // For the row with the opened fallback this is the point of the test: 0777 has been
        // brought back to 0700.
        QCOMPARE(info.st_mode & 07777, mode_t{0700});
    }

    void refusesAPeerOfAnotherUser() {
        if (::geteuid() != 0) {
            QSKIP("needs root to connect as another user");
        }
        auto listener = listen();
        QVERIFY(listener);
        // Open the way for user 65534, as if the permissions had been lost: the user-id check
        // must stop it on its own.
        QCOMPARE(::chmod(runtimeFolder_.c_str(), 0711), 0);
        // 0711 lets another user pass through a folder to a name they know, and connecting to a
        // socket needs write permission on it, which 0666 below gives.
        QCOMPARE(::chmod(folder_.c_str(), 0711), 0);
        QCOMPARE(::chmod(socket_.c_str(), 0666), 0);
        const std::string bytes = message("/etc/planted");
        const sockaddr_un address = addressOf(socket_);
        // The address and the bytes are ready before the fork, so the child has little left to do
        // but system calls.
        const pid_t child = ::fork();
        // The child gives up its groups first and its user id last, since after setuid it would no
        // longer be allowed to change the others. The result travels back in its exit status.
        if (child == 0) {
            // 0 refused unanswered, 1 answered, 2 could not connect, 3 could not change user
            if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0) {
                ::_exit(3);
            }
            const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
            if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0) {
                ::_exit(2);
            }
            (void)::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
            ::shutdown(fd, SHUT_WR);
            char answer = 0;
            ::_exit(::recv(fd, &answer, 1, 0) == 1 ? 1 : 0);
        }
        QVERIFY(child > 0);
        int status = 0;
        bool reaped = false;
        // The macro evaluates its condition repeatedly and serves the listener in between. A
        // second waitpid after a successful one would fail, so reaped keeps the first success.
        QTRY_VERIFY_WITH_TIMEOUT(reaped || (reaped = ::waitpid(child, &status, WNOHANG) == child),
                                 15000);
        QVERIFY(WIFEXITED(status));
        QCOMPARE(WEXITSTATUS(status), 0);
        QVERIFY(received_.empty());
        // The refusal must not stop the listener from serving its own user.
        QCOMPARE(handOver({"/x/mine"}), Outcome::handedOver);
        QCOMPARE(received_, Batches{{"/x/mine"}});
    }
};

int main(int argc, char** argv) {
    // Made before the application and deleted after it, so the settings have a folder for the
    // whole run.
    QTemporaryDir settings;
    qputenv("XDG_CONFIG_HOME", settings.path().toLocal8Bit());
    qputenv("QT_QPA_PLATFORM", "offscreen");
    ::signal(SIGPIPE, SIG_IGN);
    // SIGPIPE is ignored by now: a plain send to a connection that has been closed then returns an
    // error instead of ending the test program.
    QApplication application(argc, argv);
    SingleInstanceTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "single_instance_test.moc"
