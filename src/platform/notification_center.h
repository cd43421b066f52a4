#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <utility>

// Named notifications: posting one runs every observer registered for its name, at once, on
// the posting thread. Used on the main thread only.
class NotificationCenter {
public:
    using Token = std::uint64_t;

    static NotificationCenter& defaultCenter();

    Token addObserver(std::string name, std::function<void()> observer);
    void removeObserver(Token token);
    void postNotificationName(const std::string& name);

private:
    struct Observer {
        std::string name;
        std::function<void()> run;
    };
    std::map<Token, Observer> observers_;
    Token next_ = 1;
};

// Posted by the table's backward-delete key; removes the selected rows.
inline constexpr const char* kRemoveRecordNotification = "RM_RECORD_FROM_LIST";
