/*
 * Keeps a most-recent-first list of paths in the settings and mirrors it in a menu. The settings
 * hold the only lasting copy: add() edits what paths() reads and hands it to store(), which writes
 * it and has rebuild() make the menu again from there. Clearing stores an empty list by the same
 * route.
 */
#include "ui/recent_lists.h"

#include <QAction>
#include <QFile>
#include <QMenu>
#include <QSettings>
#include <algorithm>

namespace {

constexpr const char* kSetting = "recent_lists";

// For display only: open_ gets the stored bytes, which decoding might not preserve.
QString shown(const std::string& path) {
    return QFile::decodeName(QByteArray(path.data(), static_cast<qsizetype>(path.size())));
}

}  // namespace

RecentLists::RecentLists(QMenu* menu, std::function<void(const std::string&)> open)
    : QObject(menu), menu_(menu), open_(std::move(open)) {
    menu_->setObjectName(QStringLiteral("menu_openRecent"));
    rebuild();
}

std::vector<std::string> RecentLists::paths() const {
    std::vector<std::string> paths;
    for (const QVariant& each : QSettings().value(kSetting).toList()) {
        const QByteArray bytes = each.toByteArray();
        if (!bytes.isEmpty()) {
            paths.emplace_back(bytes.constData(), static_cast<std::size_t>(bytes.size()));
        }
    }
    return paths;
}

void RecentLists::add(const std::string& path) {
    std::vector<std::string> paths = this->paths();
    // Erased before the insertion, so a known path moves up instead of appearing twice: adding C
    // to A, B, C gives C, A, B.
    std::erase(paths, path);
    paths.insert(paths.begin(), path);
    // Without this test, resize() would pad a shorter list with empty paths.
    if (paths.size() > static_cast<std::size_t>(kMost)) {
        paths.resize(kMost);
    }
    store(paths);
}

void RecentLists::store(const std::vector<std::string>& paths) {
    QVariantList stored;
    for (const std::string& path : paths) {
        stored.append(QByteArray(path.data(), static_cast<qsizetype>(path.size())));
    }
    QSettings().setValue(kSetting, stored);
    rebuild();
}

void RecentLists::rebuild() {
    menu_->clear();
    const std::vector<std::string> paths = this->paths();
    int number = 0;
    for (const std::string& path : paths) {
        ++number;
        // The name, numbered for the keyboard (1 to 9, then 0); the whole path in the tooltip.
        const QString name = shown(path)
                                 .section(QLatin1Char('/'), -1)
                                 .replace(QLatin1Char('&'), QStringLiteral("&&"));
        // The tenth entry gets 10 % 10 = 0. The name is filled in last, so a "%1" within it stays
        // as it is.
        const QString title =
            number <= 10 ? QStringLiteral("&%1 %2").arg(number % 10).arg(name) : name;
        QAction* entry = menu_->addAction(title);
        entry->setToolTip(shown(path));
        entry->setStatusTip(shown(path));
        // The path is captured by value, because the local list is gone when the entry is chosen.
        connect(entry, &QAction::triggered, this, [this, path] { open_(path); });
    }
    if (!paths.empty()) {
        menu_->addSeparator();
    }
    QAction* clear = menu_->addAction(tr("&Clear Menu"));
    clear->setObjectName(QStringLiteral("action_clearRecent"));
    clear->setEnabled(!paths.empty());
    connect(clear, &QAction::triggered, this, [this] { store({}); });
    menu_->setToolTipsVisible(true);
}
