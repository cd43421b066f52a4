#include "ui/icons.h"

#include <QFile>
#include <QHash>
#include <QString>

QIcon iconNamed(std::string_view name) {
    static QHash<QString, QIcon> cache;
    QString key = QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
    if (key.endsWith(QLatin1String(".png"))) {
        key.chop(4);
    }
    if (key.isEmpty()) {
        return QIcon();
    }
    auto found = cache.constFind(key);
    if (found != cache.constEnd()) {
        return *found;
    }
    const QString file = QStringLiteral(":/icons/") + key + QStringLiteral(".svg");
    QIcon icon = QFile::exists(file) ? QIcon(file) : QIcon();
    cache.insert(key, icon);
    return icon;
}
