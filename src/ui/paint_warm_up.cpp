#include "ui/paint_warm_up.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QIcon>
#include <QImage>
#include <QPainter>
#include <QTableView>
#include <QTimer>
#include <algorithm>

#include "model/image_name.h"
#include "ui/icons.h"

namespace {

// The text engine places glyphs at quarters of a pixel.
constexpr int kPlacesBetweenPixels = 4;

QString printableAscii() {
    QString text;
    for (char c = ' '; c <= '~'; ++c) {
        text += QLatin1Char(c);
    }
    return text;
}

// In the image format of the window's backing store: glyphs are kept per format.
void drawGlyphs(const QFont& font) {
    const QString text = printableAscii();
    const QFontMetrics metrics(font);
    QImage image(metrics.horizontalAdvance(text) + 2, metrics.height(),
                 QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setFont(font);
    for (int place = 0; place < kPlacesBetweenPixels; ++place) {
        painter.drawText(
            QPointF(static_cast<qreal>(place) / kPlacesBetweenPixels, metrics.ascent()), text);
    }
}

// As the status column draws them: at most 20 pixels, 4 less than the row.
void renderStatusImages(const QTableView& table) {
    const int side = std::min(table.verticalHeader()->defaultSectionSize() - 4, 20);
    if (side <= 0) {
        return;
    }
    for (ImageName image : {images::computed(), images::ok(), images::mismatch(), images::error(),
                            images::pending()}) {
        (void)iconNamed(image.name())
            .pixmap(QSize(side, side), table.devicePixelRatioF(), QIcon::Normal);
    }
}

}  // namespace

void warmUpPainting(QTableView* table) {
    QTimer::singleShot(0, table, [table] { drawGlyphs(table->font()); });
    // The checksum columns' font, as a cell takes it: resolved against the view's.
    QTimer::singleShot(0, table, [table] {
        drawGlyphs(QFont(QStringLiteral("monospace")).resolve(table->font()));
    });
    QTimer::singleShot(0, table, [table] { renderStatusImages(*table); });
}
