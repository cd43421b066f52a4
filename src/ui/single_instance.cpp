/*
 * Lets one process of a user listen on a Unix socket and later ones send it their paths. A claim
 * first tries to connect; when no one answers it takes a file lock, clears a leftover socket and
 * listens, or else retries until its deadline. Each path travels as a four-byte length and its
 * bytes, closing the sending side ends the list, and one answer byte confirms it. The listener
 * serves its connections from the Qt event loop and hands complete lists to a callback. It keeps
 * the lock while it lives, and the socket file is replaced or removed only under that lock.
 */
#include "ui/single_instance.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <QTimer>
#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace single_instance {

namespace {

using Clock = std::chrono::steady_clock;

// The leading slash lets both names be appended directly to the folder.
constexpr const char* kSocketName = "/instance.socket";
constexpr const char* kLockName = "/instance.lock";
// When the queue of connections not yet accepted is full, a non-blocking connect() gets EAGAIN,
// which connectTo() reports as busy.
constexpr int kBacklog = 16;

// Whether the runtime folder the session names is one only this user can reach.
bool usableRuntimeFolder(const char* folder) {
    if (folder == nullptr || folder[0] != '/') {
        return false;
    }
    struct stat info {};
    // Any permission for group or others rules the folder out: 0700 passes, while 0750 leaves 050
    // under the mask and fails.
    return ::stat(folder, &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::geteuid() &&
           (info.st_mode & 077) == 0;
}

// `path` as a folder of this user's, mode 0700, created when missing. A symbolic link, a file
// or a folder of someone else's there makes it unusable.
std::optional<std::string> privateFolder(const std::string& path) {
    // An existing folder is the usual case after the first run; the checks below decide whether it
    // will do.
    if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) {
        return std::nullopt;
    }
    // O_NOFOLLOW makes a symbolic link fail here. Checking and changing the open descriptor, not
    // the path, ensures that both concern the same folder.
    Descriptor folder(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    struct stat info {};
    if (!folder || ::fstat(folder.get(), &info) != 0 || !S_ISDIR(info.st_mode) ||
        info.st_uid != ::geteuid()) {
        return std::nullopt;
    }
    // Covers a folder that was there with a wider mode, and special bits such as an inherited
    // setgid: 0755 and 02700 both become 0700.
    if ((info.st_mode & 07777) != 0700 && ::fchmod(folder.get(), 0700) != 0) {
        return std::nullopt;
    }
    return path;
}

// The messages for `paths`; none when one of them cannot be sent.
std::optional<std::string> encodeMessages(const std::vector<std::string>& paths) {
    std::string messages;
    for (const std::string& path : paths) {
        // The same rules that Connection::take() applies on the other side. One unfit path refuses
        // the whole list, so that no part of it is sent. An empty list is valid and gives an empty
        // string, which is not the same as no value.
        if (path.empty() || path.size() > kMaxPathBytes || path[0] != '/' ||
            path.find('\0') != std::string::npos) {
            return std::nullopt;
        }
        const auto n = static_cast<std::uint32_t>(path.size());
        // The length goes out with its highest byte first: 300 is sent as 00 00 01 2c.
        messages += static_cast<char>((n >> 24) & 0xff);
        messages += static_cast<char>((n >> 16) & 0xff);
        messages += static_cast<char>((n >> 8) & 0xff);
        messages += static_cast<char>(n & 0xff);
        messages += path;
        if (messages.size() > kMaxBytesPerConnection) {
            return std::nullopt;
        }
    }
    return messages;
}

bool socketAddress(const std::string& path, sockaddr_un& address) {
    address = {};
    address.sun_family = AF_UNIX;
    // The equals sign keeps one byte for the closing null: with Linux's 108-byte field the longest
    // path is 107 bytes.
    if (path.size() >= sizeof(address.sun_path)) {
        return false;
    }
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return true;
}

const sockaddr* asSocketAddress(const sockaddr_un& address) {
    return reinterpret_cast<const sockaddr*>(&address);
}

int remainingMilliseconds(Clock::time_point deadline) {
    // Rounded up, so that 0.4 ms left waits 1 ms instead of turning poll() into a busy loop. The
    // floor of 0 matters as well, since a negative timeout makes poll() wait without end.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
    return static_cast<int>(std::max<std::chrono::milliseconds::rep>(0, left.count()));
}

bool peerIsThisUser(int fd) {
    ucred peer{};
    socklen_t size = sizeof(peer);
    // Works from either end: the accepting side learns who connected, the connecting side who
    // listens.
    return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && size == sizeof(peer) &&
           peer.uid == ::geteuid();
}

struct Connected {
    enum State { connected, absent, refused, busy, failed } state = failed;
    // Open only in the state `connected`.
    Descriptor fd;
};

// One non-blocking attempt to reach whoever listens at `address`.
Connected connectTo(const sockaddr_un& address) {
    Connected result;
    result.fd = Descriptor(::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    if (!result.fd) {
        return result;
    }
    int status = 0;
    do {
        // On Linux a Unix socket connects at once or fails, with EAGAIN for a full queue, so there
        // is no connection in progress to wait for.
        status = ::connect(result.fd.get(), asSocketAddress(address), sizeof(address));
    } while (status != 0 && errno == EINTR);
    if (status == 0) {
        result.state = Connected::connected;
        return result;
    }
    switch (errno) {
        case ENOENT:
            result.state = Connected::absent;
            break;
        // The socket file exists but nobody listens on it: its process has ended, or has bound it
        // and not yet called listen().
        case ECONNREFUSED:
            result.state = Connected::refused;
            break;
        case EAGAIN:  // the listener's backlog is full: it lives, but is busy
            result.state = Connected::busy;
            break;
        default:
            result.state = Connected::failed;
            break;
    }
    result.fd.reset();
    return result;
}

// Sends the messages, ends them, and waits for the listener's answer until `deadline`.
bool sendMessages(int fd, const std::string& messages, Clock::time_point deadline) {
    std::size_t sent = 0;
    while (sent < messages.size()) {
        // MSG_NOSIGNAL turns a listener that has gone away into an error here, where SIGPIPE would
        // end the process. A send may take only part of the bytes, hence `sent`.
        const ssize_t n = ::send(fd, messages.data() + sent, messages.size() - sent, MSG_NOSIGNAL);
        if (n > 0) {
            sent += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) {
            continue;
        }
        // The socket's buffer is full: wait for room, but not past the deadline that the whole
        // exchange shares.
        if (n < 0 && errno == EAGAIN) {
            pollfd waiting{fd, POLLOUT, 0};
            const int ready = ::poll(&waiting, 1, remainingMilliseconds(deadline));
            if (ready < 0 && errno == EINTR) {
                continue;
            }
            if (ready <= 0) {
                return false;
            }
            continue;
        }
        return false;
    }
    // Closes only the sending direction. The listener reads this as the end of the list, and its
    // answer can still come back.
    if (::shutdown(fd, SHUT_WR) != 0) {
        return false;
    }
    for (;;) {
        pollfd waiting{fd, POLLIN, 0};
        const int ready = ::poll(&waiting, 1, remainingMilliseconds(deadline));
        if (ready < 0 && errno == EINTR) {
            continue;
        }
        if (ready <= 0) {
            return false;
        }
        char answer = 0;
        const ssize_t n = ::recv(fd, &answer, 1, 0);
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) {
            continue;
        }
        // Zero bytes mean that the listener closed without accepting, which counts as not handed
        // over.
        return n == 1 && answer == kHandOverAccepted;
    }
}

struct Bound {
    enum State { listening, live, failed } state = failed;
    Descriptor fd;
    // With `inode`, identifies the socket file that was made, so that the destructor of the
    // listener can tell it from a later one at the same path.
    dev_t device = 0;
    ino_t inode = 0;
};

// With the lock held: listens at `path`, replacing a socket no one accepts on. A socket that
// answers is left alone, as is anything there that is not a socket.
Bound listenAt(const std::string& path, const sockaddr_un& address) {
    Bound result;
    struct stat info {};
    // lstat() does not follow a symbolic link, so a link counts as something that is not a socket.
    if (::lstat(path.c_str(), &info) == 0) {
        if (!S_ISSOCK(info.st_mode)) {
            return result;
        }
        // Asked again under the lock, because another process may have begun to listen since the
        // caller's own attempt. A full queue also proves that someone is there.
        const Connected probe = connectTo(address);
        if (probe.state == Connected::connected || probe.state == Connected::busy) {
            result.state = Bound::live;
            return result;
        }
        // bind() fails on a path that exists, so the leftover file must go first. That it has
        // vanished in the meantime is just as good.
        if (probe.state == Connected::refused && ::unlink(path.c_str()) != 0 && errno != ENOENT) {
            return result;
        }
        if (probe.state == Connected::failed) {
            return result;
        }
    } else if (errno != ENOENT) {
        return result;
    }
    Descriptor fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    if (!fd) {
        return result;
    }
    // The socket file takes the socket's mode, less the umask: owner-only from its first
    // moment, and set exactly once it exists.
    (void)::fchmod(fd.get(), 0600);
    if (::bind(fd.get(), asSocketAddress(address), sizeof(address)) != 0) {
        return result;
    }
    // listen() comes last: until then a connection is refused, so nobody gets through before the
    // mode is confirmed. The same lstat() supplies the device and inode kept below.
    if (::chmod(path.c_str(), 0600) != 0 || ::lstat(path.c_str(), &info) != 0 ||
        !S_ISSOCK(info.st_mode) || (info.st_mode & 07777) != 0600 ||
        ::listen(fd.get(), kBacklog) != 0) {
        (void)::unlink(path.c_str());
        return result;
    }
    result.state = Bound::listening;
    result.fd = std::move(fd);
    result.device = info.st_dev;
    result.inode = info.st_ino;
    return result;
}

// Takes the lock without waiting; false when another process holds it (or it cannot be had).
bool tryLock(int fd) {
    int status = 0;
    do {
        // The kernel drops this lock when its holder's descriptor closes, even after a crash, so a
        // lock file left on disk blocks no one.
        status = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (status != 0 && errno == EINTR);
    return status == 0;
}

Descriptor openLock(const std::string& path) {
    // The file stays in place after use. Deleting it would let two processes lock two different
    // files under the same name.
    Descriptor fd(::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600));
    struct stat info {};
    if (!fd || ::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode) ||
        info.st_uid != ::geteuid()) {
        return Descriptor();
    }
    return fd;
}

}  // namespace

Descriptor& Descriptor::operator=(Descriptor&& other) noexcept {
    // Without this test, assigning a descriptor to itself would close it.
    if (this != &other) {
        reset();
        fd_ = other.release();
    }
    return *this;
}

void Descriptor::reset() {
    if (fd_ >= 0) {
        ::close(fd_);
        // Marks it as empty, so that another reset() does not close a number the system may have
        // given out again.
        fd_ = -1;
    }
}

std::optional<std::string> instanceFolder(const char* runtimeFolder,
                                          const std::string& fallbackParent) {
    // A runtime folder that is unset, open to others or cannot hold the subfolder leads to the
    // fallback, whose name carries the user's number so that users sharing the parent do not
    // collide.
    if (usableRuntimeFolder(runtimeFolder)) {
        if (auto folder = privateFolder(std::string(runtimeFolder) + "/tallwick")) {
            return folder;
        }
    }
    return privateFolder(fallbackParent + "/tallwick-" + std::to_string(::geteuid()));
}

std::optional<std::string> instanceFolder() {
    return instanceFolder(std::getenv("XDG_RUNTIME_DIR"));
}

InstanceClaim claimInstance(const std::string& folder, const std::vector<std::string>& paths,
                            std::chrono::milliseconds timeout) {
    const Clock::time_point deadline = Clock::now() + timeout;
    // The result unless something better is reached: each early return below leaves the process on
    // its own, neither listening nor handed over.
    InstanceClaim claim(InstanceClaim::Outcome::alone);
    const std::string socketPath = folder + kSocketName;
    sockaddr_un address{};
    if (!socketAddress(socketPath, address)) {
        return claim;
    }
    // Paths that cannot be encoded rule out handing over, but the process may still become the
    // listener.
    const std::optional<std::string> messages = encodeMessages(paths);
    Descriptor lock = openLock(folder + kLockName);
    for (;;) {
        Connected listener = connectTo(address);
        if (listener.state == Connected::connected) {
            // The listener must run as this user before it is sent a path. A failed exchange is
            // not tried again; the claim then ends as `alone`.
            if (messages && peerIsThisUser(listener.fd.get()) &&
                sendMessages(listener.fd.get(), *messages, deadline)) {
                claim.outcome_ = InstanceClaim::Outcome::handedOver;
            }
            return claim;
        }
        if (listener.state == Connected::failed) {
            return claim;
        }
        // No one answers yet. Whoever holds the lock is the listener, or is becoming it.
        if (listener.state != Connected::busy && lock && tryLock(lock.get())) {
            Bound bound = listenAt(socketPath, address);
            if (bound.state == Bound::listening) {
                claim.outcome_ = InstanceClaim::Outcome::listening;
                // Moving the lock into the claim keeps it held after this function returns.
                claim.lock_ = std::move(lock);
                claim.socket_ = std::move(bound.fd);
                claim.socketPath_ = socketPath;
                claim.device_ = bound.device;
                claim.inode_ = bound.inode;
                return claim;
            }
            if (bound.state == Bound::failed) {
                return claim;
            }
            // Someone answers there after all: hand over to it.
            (void)::flock(lock.get(), LOCK_UN);
            continue;
        }
        // Tested after the attempts, so even a timeout of zero tries once to connect and to take
        // the lock.
        if (Clock::now() >= deadline) {
            return claim;
        }
        // Gives a lock holder time to reach listen(). The pause is cut to the time left: with 4 ms
        // to go it asks for about 4, not 10.
        std::this_thread::sleep_for(
            std::min<Clock::duration>(std::chrono::milliseconds(10), deadline - Clock::now()));
    }
}

InstanceClaim claimInstance(const std::vector<std::string>& paths) {
    if (const std::optional<std::string> folder = instanceFolder()) {
        return claimInstance(*folder, paths);
    }
    return InstanceClaim(InstanceClaim::Outcome::alone);
}

// One sender and how far its messages have been read. The parsing state lives here because a read
// may end anywhere, even inside a length.
struct InstanceListener::Connection {
    Descriptor fd;
    std::unique_ptr<QSocketNotifier> notifier;
    std::unique_ptr<QTimer> deadline;
    std::size_t received = 0;  // bytes, all messages together
    unsigned char header[4] = {};
    std::size_t headerBytes = 0;
    // False while the four length bytes are collected; once true, `pathLength` is valid and `path`
    // grows towards it.
    bool inPath = false;
    std::size_t pathLength = 0;
    std::string path;
    std::vector<std::string> paths;

    // Takes in `n` more bytes; false when they make the connection malformed.
    bool take(const char* bytes, std::size_t n) {
        while (n > 0) {
            if (!inPath) {
                header[headerBytes++] = static_cast<unsigned char>(*bytes++);
                --n;
                if (headerBytes < 4) {
                    continue;
                }
                // Bytes 00 00 01 2c give 256 + 44 = 300. Each is widened before the shift, since a
                // high first byte would not fit an int when moved by 24 bits.
                pathLength = (std::size_t{header[0]} << 24) | (std::size_t{header[1]} << 16) |
                             (std::size_t{header[2]} << 8) | std::size_t{header[3]};
                // Checked before reserve(), as four bytes from the wire could ask for nearly 4
                // GiB.
                if (pathLength < 1 || pathLength > kMaxPathBytes) {
                    return false;
                }
                inPath = true;
                path.clear();
                path.reserve(pathLength);
                continue;
            }
            // With 100 of 300 bytes present and 250 arriving, 200 complete the path and 50 remain
            // for the next message.
            const std::size_t part = std::min(n, pathLength - path.size());
            path.append(bytes, part);
            bytes += part;
            n -= part;
            if (path.size() == pathLength) {
                // The length is at least 1, so the first character exists.
                if (path[0] != '/' || path.find('\0') != std::string::npos) {
                    return false;
                }
                paths.push_back(std::move(path));
                path = std::string();
                inPath = false;
                headerBytes = 0;
            }
        }
        return true;
    }
    // The only point where the input may properly end. It also holds before the first byte, so a
    // sender without paths is accepted with an empty list.
    bool betweenMessages() const { return !inPath && headerBytes == 0; }
};

InstanceListener::InstanceListener(InstanceClaim claim, Receiver received, ListenerLimits limits,
                                   QObject* parent)
    : QObject(parent), claim_(std::move(claim)), received_(std::move(received)), limits_(limits) {
    // With any other outcome there is no socket to watch, and the object stays idle.
    if (claim_.outcome() != InstanceClaim::Outcome::listening) {
        return;
    }
    acceptNotifier_ = new QSocketNotifier(claim_.socket_.get(), QSocketNotifier::Read, this);
    connect(acceptNotifier_, &QSocketNotifier::activated, this, [this] { acceptWaiting(); });
    // When the process runs out of descriptors the socket stays readable: pause a moment
    // rather than spin.
    acceptPause_ = new QTimer(this);
    acceptPause_->setSingleShot(true);
    acceptPause_->setInterval(200);
    connect(acceptPause_, &QTimer::timeout, this, [this] { acceptNotifier_->setEnabled(true); });
}

InstanceListener::~InstanceListener() {
    // close() takes the connection out of the list, so this runs until none is left.
    while (!connections_.empty()) {
        close(connections_.back().get());
    }
    if (acceptNotifier_ != nullptr) {
        // Done after the loop, because close() may switch the notifier on again, and before the
        // descriptor it watches is closed.
        acceptNotifier_->setEnabled(false);
    }
    if (claim_.outcome() == InstanceClaim::Outcome::listening) {
        struct stat info {};
        // Only the file this process made is removed, not one that has since taken its place.
        if (::lstat(claim_.socketPath_.c_str(), &info) == 0 && info.st_dev == claim_.device_ &&
            info.st_ino == claim_.inode_) {
            (void)::unlink(claim_.socketPath_.c_str());
        }
    }
    // The lock goes last: released before the unlink above, it would let another process put its
    // socket there in between.
    claim_.socket_.reset();
    claim_.lock_.reset();  // the next `tallwick` may listen now
}

void InstanceListener::acceptWaiting() {
    // Past the limit, senders wait in the socket's backlog until a connection ends.
    while (connections_.size() < limits_.maxConnections) {
        const int fd =
            ::accept4(claim_.socket_.get(), nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            // An interrupted call, or a sender that left while queued, says nothing about the
            // connections behind it.
            if (errno == EINTR || errno == ECONNABORTED) {
                continue;
            }
            if (errno != EAGAIN) {
                acceptNotifier_->setEnabled(false);
                acceptPause_->start();
            }
            return;
        }
        Descriptor peer(fd);
        // Another user's connection is closed unread.
        if (!peerIsThisUser(peer.get())) {
            continue;
        }
        auto connection = std::make_unique<Connection>();
        // The handlers capture this plain pointer; close() switches the notifier and timer off
        // before the connection is destroyed.
        Connection* raw = connection.get();
        connection->fd = std::move(peer);
        connection->notifier =
            std::make_unique<QSocketNotifier>(connection->fd.get(), QSocketNotifier::Read, this);
        connect(connection->notifier.get(), &QSocketNotifier::activated, this,
                [this, raw] { readFrom(raw); });
        connection->deadline = std::make_unique<QTimer>(this);
        connection->deadline->setSingleShot(true);
        connect(connection->deadline.get(), &QTimer::timeout, this, [this, raw] { close(raw); });
        // Limits the whole connection and is not restarted by arriving data, so a slow sender
        // cannot keep its place indefinitely.
        connection->deadline->start(limits_.maxDuration);
        // Must precede readFrom(), which may call close(), and that finds connections only in this
        // list. `raw` may be gone once readFrom() returns.
        connections_.push_back(std::move(connection));
        readFrom(raw);  // what has arrived already
    }
    // Reached only at the limit. The waiting socket would otherwise keep signalling; close() turns
    // the notifier on again when a place is free.
    acceptNotifier_->setEnabled(false);
}

void InstanceListener::readFrom(Connection* connection) {
    char buffer[8192];
    for (;;) {
        // The extra byte makes an excess visible: with a limit of 100 and 100 received, one more
        // byte is asked for, and getting it closes the connection, while an end of input there is
        // fine. `received` is within the limit here, so the subtraction cannot wrap.
        const std::size_t allowed = limits_.maxBytes - connection->received + 1;
        const ssize_t n =
            ::recv(connection->fd.get(), buffer, std::min(sizeof(buffer), allowed), 0);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            // EAGAIN means that everything so far has been read; the notifier calls again when
            // more comes.
            if (errno != EAGAIN) {
                close(connection);
            }
            return;
        }
        if (n == 0) {
            // Input that stops inside a message drops the whole list, complete paths included, and
            // the sender gets no answer.
            if (!connection->betweenMessages()) {
                close(connection);
                return;
            }
            // Answered first: a sender that has given up by now (and shows its own window)
            // gets no answer, and its paths are not opened here as well.
            const bool answered =
                ::send(connection->fd.get(), &kHandOverAccepted, 1, MSG_NOSIGNAL) == 1;
            // Taken out before close() destroys the connection. The callback runs last, when
            // nothing here depends on that connection any more.
            std::vector<std::string> paths = std::move(connection->paths);
            close(connection);
            if (answered && received_) {
                received_(std::move(paths));
            }
            return;
        }
        connection->received += static_cast<std::size_t>(n);
        if (connection->received > limits_.maxBytes ||
            !connection->take(buffer, static_cast<std::size_t>(n))) {
            close(connection);
            return;
        }
    }
}

void InstanceListener::close(Connection* connection) {
    const auto found =
        std::find_if(connections_.begin(), connections_.end(),
                     [connection](const auto& held) { return held.get() == connection; });
    // Already closed: a second call for the same connection does nothing.
    if (found == connections_.end()) {
        return;
    }
    // Held here so that the connection outlives its removal from the list until the end of this
    // function.
    std::unique_ptr<Connection> closing = std::move(*found);
    connections_.erase(found);
    // This may run inside a signal of the notifier or the timer: they are switched off now
    // and deleted once control is back in the event loop.
    closing->notifier->setEnabled(false);
    closing->deadline->stop();
    closing->notifier.release()->deleteLater();
    closing->deadline.release()->deleteLater();
    closing->fd.reset();
    // A place is free again, so accepting resumes, unless the pause after a failed accept is
    // running; its timer does it then.
    if (!acceptNotifier_->isEnabled() && !acceptPause_->isActive()) {
        acceptNotifier_->setEnabled(true);
    }
}

}  // namespace single_instance
