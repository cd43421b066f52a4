#pragma once

#include <QObject>
#include <functional>
#include <string>
#include <vector>

class QMenu;

// File > Open Recent: the last ten checksum lists opened or saved, newest first, kept in the
// settings ("recent_lists") by their exact bytes, and Clear Menu. Choosing one opens it again.
class RecentLists : public QObject {
    Q_OBJECT
public:
    RecentLists(QMenu* menu, std::function<void(const std::string&)> open);
    // `path` was opened or saved: it goes to the top, once.
    void add(const std::string& path);
    std::vector<std::string> paths() const;

    static constexpr int kMost = 10;

private:
    void store(const std::vector<std::string>& paths);
    void rebuild();

    QMenu* menu_;
    std::function<void(const std::string&)> open_;
};
