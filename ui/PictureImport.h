#pragma once

#include "model/RcpPicture.h"

#include <QByteArray>
#include <QString>

#include <optional>

class QImage;

// A picture as it comes into a recipe or a book: the bytes of a file or of
// the clipboard, taken when they are an image the program reads. JPEG, PNG
// and WebP keep their own bytes; other images the toolkit reads (BMP, GIF,
// TIFF) are stored again as PNG. When asked to, a picture over kMaxSide
// pixels on its longer side is made that small as it comes in, written as
// JPEG at quality 90, or PNG where it has transparent pixels.
class PictureImport
{
public:
    static constexpr int kMaxSide = 2048;
    // A file larger than this is no picture anybody meant to add.
    static constexpr qint64 kMaxBytes = 64 * 1024 * 1024;

    // The picture; none, with the reason in error, when the bytes are no
    // image the program can read.
    static std::optional<RcpPicture> FromBytes(const QByteArray& bytes, bool shrink, QString* error = nullptr);
    static std::optional<RcpPicture> FromFile(const QString& path, bool shrink, QString* error = nullptr);
    // An image without bytes of its own (pasted), stored as PNG, or made
    // smaller as above.
    static std::optional<RcpPicture> FromImage(const QImage& image, bool shrink, QString* error = nullptr);

    // True when some pixel is not fully opaque.
    static bool HasTransparency(const QImage& image);
};
