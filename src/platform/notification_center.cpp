/*
 * Keeps callbacks in a map by token and, for a posted name, calls those whose name matches it
 * exactly, in the order they were added, since tokens only grow.
 */
#include "platform/notification_center.h"

#include <vector>

NotificationCenter& NotificationCenter::defaultCenter() {
    static NotificationCenter center;
    return center;
}

NotificationCenter::Token NotificationCenter::addObserver(std::string name,
                                                          std::function<void()> observer) {
    const Token token = next_++;
    observers_.emplace(token, Observer{std::move(name), std::move(observer)});
    return token;
}

void NotificationCenter::removeObserver(Token token) {
    observers_.erase(token);
}

void NotificationCenter::postNotificationName(const std::string& name) {
    // Observers may come and go while one runs: run a copy of the matching ones.
    std::vector<std::function<void()>> matching;
    for (const auto& [token, observer] : observers_) {
        if (observer.name == name) {
            matching.push_back(observer.run);
        }
    }
    // An observer may therefore remove itself while it runs; one added meanwhile waits for the
    // next post.
    for (const std::function<void()>& run : matching) {
        run();
    }
}
