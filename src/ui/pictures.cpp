/*
 * Looks up embedded image files by name, decodes them into QImage and makes greyed copies. The
 * spans point into the embedded arrays and are passed on without copying, so a picture is
 * identified by where its bytes lie. Decoding for a dense screen goes through picture2x first and
 * falls back to the plain picture.
 */
#include "ui/pictures.h"

#include <QBuffer>
#include <QImageReader>

namespace vdx {

PictureBytes pictureBytes(std::string_view name) {
    for (const PictureEntry& entry : pictureTable()) {
        if (entry.name == name || entry.cppName == name) {
            return entry.bytes;
        }
    }
    return {};
}

QByteArray pictureData(PictureBytes bytes) {
    return QByteArray::fromRawData(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
}

QList<QImage> decodeIcon(PictureBytes bytes) {
    QByteArray data = pictureData(bytes);
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "ico");
    QList<QImage> images;
    const int count = reader.imageCount();
    for (int i = 0; i < count; ++i) {
        if (!reader.jumpToImage(i)) {
            break;
        }
        QImage image = reader.read();
        if (image.isNull()) {
            break;
        }
        images.append(image);
    }
    return images;
}

QImage decodePicture(PictureBytes bytes) {
    // These four bytes open a Windows icon file; anything else is left to Qt's own format
    // detection.
    if (bytes.size() >= 4 && bytes[0] == 0 && bytes[1] == 0 && bytes[2] == 1 && bytes[3] == 0) {
        QImage largest;
        for (const QImage& image : decodeIcon(bytes)) {
            // The null image starts at area 0, so the first decoded image replaces it; of two
            // equal areas the earlier stays.
            if (image.width() * image.height() > largest.width() * largest.height()) {
                largest = image;
            }
        }
        return largest;
    }
    return QImage::fromData(pictureData(bytes));
}

PictureBytes picture2x(PictureBytes bytes) {
    for (const PictureAt2x& entry : picture2xTable()) {
        // Compares address and size, not content: a copy of a picture's bytes finds no @2x
        // version.
        if (entry.one.data() == bytes.data() && entry.one.size() == bytes.size())
            return entry.two;
    }
    return {};
}

QImage decodePicture(PictureBytes bytes, qreal devicePixelRatio) {
    if (devicePixelRatio > 1.0) {
        const PictureBytes sharp = picture2x(bytes);
        if (!sharp.empty()) {
            QImage image = decodePicture(sharp);
            if (!image.isNull()) {
                image.setDevicePixelRatio(2.0);
                return image;
            }
        }
    }
    return decodePicture(bytes);
}

QImage greyedPicture(const QImage& picture) {
    if (picture.isNull())
        return {};
    QImage grey = picture.convertToFormat(QImage::Format_ARGB32);
    // Integer mix of 35 % colour and 65 % grey: colour 200 at level 100 gives (7000 + 6500) / 100
    // = 135.
    const auto toward = [](int colour, int level) { return (colour * 35 + level * 65) / 100; };
    for (int y = 0; y < grey.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(grey.scanLine(y));
        for (int x = 0; x < grey.width(); ++x) {
            const QRgb c = line[x];
            const int level = qGray(c);
            line[x] =
                qRgba(toward(qRed(c), level), toward(qGreen(c), level), toward(qBlue(c), level), qAlpha(c) * 70 / 100);
        }
    }
    return grey;
}

}  // namespace vdx
