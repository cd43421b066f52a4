/*
 * Makes icons from SVG, either from text, through an engine that draws the image anew for each
 * request, or from a resource by name, through a cache. The engine's drawing calls meet in
 * rendered(), which takes a size in device pixels and marks the result with its scale.
 */
#include "ui/icons.h"

#include <QApplication>
#include <QFile>
#include <QHash>
#include <QIconEngine>
#include <QPainter>
#include <QString>
#include <QStyle>
#include <QStyleOption>
#include <QSvgRenderer>
#include <utility>

namespace {

// Renders its SVG at the size asked in device pixels, so that no image is ever enlarged.
class SvgTextEngine : public QIconEngine {
public:
    explicit SvgTextEngine(QByteArray svg) : svg_(std::move(svg)) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) override {
        // `rect` is in logical units: at a ratio of 2, a 16 by 16 rect is rendered as 32 by 32
        // pixels and drawn into the same rect.
        const qreal scale =
            painter->device() != nullptr ? painter->device()->devicePixelRatioF() : 1.0;
        painter->drawPixmap(rect, rendered(rect.size() * scale, mode, scale));
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State) override {
        return rendered(size, mode, 1.0);
    }
    // QIcon asks with the size already in device pixels.
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State, qreal scale) override {
        return rendered(size, mode, scale);
    }
    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override { return size; }
    QIconEngine* clone() const override { return new SvgTextEngine(svg_); }
    QString key() const override { return QStringLiteral("TallwickSvgText"); }

private:
    QPixmap rendered(const QSize& pixels, QIcon::Mode mode, qreal scale) const {
        QPixmap drawn(pixels);
        drawn.fill(Qt::transparent);
        QPainter painter(&drawn);
        QSvgRenderer(svg_).render(&painter);
        // The painter must let go of the pixmap before the style's version can replace it below.
        painter.end();
        if (mode != QIcon::Normal && QApplication::style() != nullptr) {
            QStyleOption option;
            option.palette = QApplication::palette();
            drawn = QApplication::style()->generatedIconPixmap(mode, drawn, &option);
        }
        // Set last, because the style may hand back a new pixmap.
        drawn.setDevicePixelRatio(scale);
        return drawn;
    }

    QByteArray svg_;
};

}  // namespace

QIcon iconFromSvg(QByteArray svg) {
    // QIcon takes ownership of the engine.
    return QIcon(new SvgTextEngine(std::move(svg)));
}

QIcon iconNamed(std::string_view name) {
    static QHash<QString, QIcon> cache;
    QString key = QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
    if (key.endsWith(QLatin1String(".png"))) {
        key.chop(4);
    }
    // Also catches the name ".png", which is empty once its ending is cut.
    if (key.isEmpty()) {
        return QIcon();
    }
    auto found = cache.constFind(key);
    if (found != cache.constEnd()) {
        return *found;
    }
    const QString file = QStringLiteral(":/icons/") + key + QStringLiteral(".svg");
    QIcon icon = QFile::exists(file) ? QIcon(file) : QIcon();
    // A null icon is kept too, so an unknown name is looked up in the resources only once.
    cache.insert(key, icon);
    return icon;
}
