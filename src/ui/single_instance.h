#pragma once

// One running window per user. The first `tallwick` to start listens on a local socket in a
// folder only its user can reach; a later one hands its paths to it there and exits.
//
// The folder is "$XDG_RUNTIME_DIR/tallwick" when the runtime folder is absolute, a folder,
// owned by the user and closed to everyone else; otherwise "/tmp/tallwick-<uid>". Either is
// 0700 and must be a real folder (not a symbolic link) owned by the user. In it:
//   instance.lock    held with flock(LOCK_EX) for as long as the listener runs; the kernel
//                    releases it when that process ends, however it ends
//   instance.socket  the listening AF_UNIX stream socket, 0600
//
// On the socket a sender writes its paths, each as one message: a 4-byte big-endian length
// (1..4096) followed by that many bytes, the path's own bytes, absolute, without NUL. Then it
// shuts down its sending side. When the listener has read every message to that end it
// answers with one byte (kHandOverAccepted) and then opens the paths in order. Anything
// else - a bad length, a NUL, a relative path, an end in the middle of a message, more bytes
// than a connection may carry, a peer too slow to finish - drops the whole connection: it
// is closed unanswered and none of its paths is opened. A connection from another user id
// (SO_PEERCRED) is closed before anything is read. Nothing sent can do more than add paths.

#include <sys/types.h>

#include <QObject>
#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QSocketNotifier;
class QTimer;

namespace single_instance {

constexpr std::size_t kMaxPathBytes = 4096;                       // PATH_MAX
constexpr std::size_t kMaxBytesPerConnection = 16 * 1024 * 1024;  // all messages together
constexpr char kHandOverAccepted = '\x06';
constexpr std::chrono::milliseconds kHandOverTimeout{2000};

// The folder for the socket and the lock, created (0700) when missing; none when no safe
// folder can be had. `runtimeFolder` is what XDG_RUNTIME_DIR says (nullptr when unset);
// `fallbackParent` is where "tallwick-<uid>" is made when that cannot be used.
std::optional<std::string> instanceFolder(const char* runtimeFolder,
                                          const std::string& fallbackParent = "/tmp");
// The same for this process's environment.
std::optional<std::string> instanceFolder();

// A file descriptor that closes itself.
class Descriptor {
public:
    Descriptor() = default;
    explicit Descriptor(int fd) : fd_(fd) {}
    Descriptor(Descriptor&& other) noexcept : fd_(other.release()) {}
    Descriptor& operator=(Descriptor&& other) noexcept;
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor() { reset(); }
    int get() const { return fd_; }
    explicit operator bool() const { return fd_ >= 0; }
    int release() {
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }
    void reset();

private:
    int fd_ = -1;
};

// What start-up made of the socket.
class InstanceClaim {
public:
    enum class Outcome {
        handedOver,  // a running window took the paths: this process is done
        listening,   // no window was running: this process holds the lock and the socket
        alone,       // neither could be done: this process shows its own window, unreachable
    };
    Outcome outcome() const { return outcome_; }

private:
    friend InstanceClaim claimInstance(const std::string&, const std::vector<std::string>&,
                                       std::chrono::milliseconds);
    friend InstanceClaim claimInstance(const std::vector<std::string>&);
    friend class InstanceListener;
    explicit InstanceClaim(Outcome outcome) : outcome_(outcome) {}

    Outcome outcome_;
    Descriptor lock_;
    Descriptor socket_;
    std::string socketPath_;
    dev_t device_ = 0;  // of the socket file as bound, so only that one is removed at the end
    ino_t inode_ = 0;
};

// Hands `paths` (absolute, each 1..4096 bytes without NUL) to the window of the user's
// running instance in `folder`, or takes the lock and the socket when none runs. A stale
// socket (nothing accepts on it) is replaced; a live one is never. Two starting at once:
// one gets the lock, the other waits for its socket. Gives up after `timeout`; also when the
// listener does not answer in time, or the paths cannot be sent, the outcome is `alone`.
// Needs no QApplication.
InstanceClaim claimInstance(const std::string& folder, const std::vector<std::string>& paths,
                            std::chrono::milliseconds timeout = kHandOverTimeout);
// The same in this process's instanceFolder(); `alone` when there is none.
InstanceClaim claimInstance(const std::vector<std::string>& paths);

// What a listener allows one connection.
struct ListenerLimits {
    std::size_t maxBytes = kMaxBytesPerConnection;
    std::chrono::milliseconds maxDuration{5000};  // from accept to the end of the last message
    std::size_t maxConnections = 8;               // at once; more are closed on arrival
};

// Serves the socket of a `listening` claim in the Qt event loop of the thread it lives in
// (the main thread): `received` runs there with each accepted connection's paths in the
// order they were sent, possibly none (a second start without files). Removes the socket
// file and releases the lock when destroyed.
class InstanceListener : public QObject {
    Q_OBJECT
public:
    using Receiver = std::function<void(std::vector<std::string> paths)>;
    InstanceListener(InstanceClaim claim, Receiver received, ListenerLimits limits = {},
                     QObject* parent = nullptr);
    ~InstanceListener() override;
    const std::string& socketPath() const { return claim_.socketPath_; }

private:
    struct Connection;
    void acceptWaiting();
    void readFrom(Connection* connection);
    void close(Connection* connection);

    InstanceClaim claim_;
    Receiver received_;
    ListenerLimits limits_;
    QSocketNotifier* acceptNotifier_ = nullptr;
    QTimer* acceptPause_ = nullptr;
    std::vector<std::unique_ptr<Connection>> connections_;
};

}  // namespace single_instance
