// tallwick_icon_render SVG PNG SIZE: renders the SVG into a SIZE x SIZE PNG with a transparent
// background, keeping its aspect ratio and centring it. Fails on an SVG that does not parse, an
// image that comes out fully transparent, or a PNG that cannot be written; the PNG is replaced
// whole or not at all.
#include <QImage>
#include <QPainter>
#include <QSaveFile>
#include <QString>
#include <QSvgRenderer>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

constexpr int kLargestSize = 4096;

bool parseSize(const char* text, int& size) {
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || value < 1 || value > kLargestSize) {
        return false;
    }
    size = static_cast<int>(value);
    return true;
}

bool hasVisiblePixel(const QImage& image) {
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(image.pixel(x, y)) != 0) {
                return true;
            }
        }
    }
    return false;
}

int fail(const std::string& message) {
    std::fprintf(stderr, "tallwick_icon_render: %s\n", message.c_str());
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    int size = 0;
    if (argc != 4 || !parseSize(argv[3], size)) {
        std::fprintf(stderr, "usage: tallwick_icon_render SVG PNG SIZE (1 to %d)\n", kLargestSize);
        return 2;
    }
    const QString svgPath = QString::fromLocal8Bit(argv[1]);
    const QString pngPath = QString::fromLocal8Bit(argv[2]);

    QSvgRenderer renderer(svgPath);
    if (!renderer.isValid()) {
        return fail(std::string(argv[1]) + ": not a valid SVG image");
    }
    renderer.setAspectRatioMode(Qt::KeepAspectRatio);

    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        renderer.render(&painter, QRectF(0, 0, size, size));
    }
    if (!hasVisiblePixel(image)) {
        return fail(std::string(argv[1]) + ": renders nothing at " + argv[3] + " pixels");
    }

    QSaveFile file(pngPath);
    if (!file.open(QIODevice::WriteOnly) || !image.save(&file, "PNG") || !file.commit()) {
        return fail(std::string(argv[2]) + ": cannot write (" + file.errorString().toStdString() +
                    ")");
    }
    return 0;
}
