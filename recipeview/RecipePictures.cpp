/*
 * Puts decoded pictures into a text document as image characters and keeps their sizes in step
 * with the text's width. Add stores each whole image as a document resource and notes its name in
 * a property of the character's format; that property is how the other methods recognise these
 * pictures and get back to the full image. Fit may point the format's own name at a smaller copy,
 * but leaves the property alone, so sizes are worked out from the original each time. Floats reads
 * the boxes from the layout, for measuring and for drawing line by line.
 */
#include "recipeview/RecipePictures.h"

#include "ui/PictureCache.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextImageFormat>
#include <QUrl>

#include <cmath>

namespace {

// The resource a picture's whole decoded image is kept under.
constexpr int kSourceName = QTextFormat::UserProperty + 0x51;
// Space between a floating picture and the text beside and under it.
constexpr qreal kFloatGap = 10;

QString ResourceName(int index)
{
    return QStringLiteral("tarvel-picture:%1").arg(index);
}

// Where a picture of size goes in a text room wide: the first at most a
// third of the width and half the width high, the others at most half the
// width either way; never larger than it is.
QSizeF Shown(const QSize& size, qreal room, bool first)
{
    // An image that could not be fetched has an empty size; this keeps it out of the divisions
    // below and still gives a positive size.
    if (size.isEmpty() || room <= 0)
        return QSizeF(1, 1);
    const qreal maxWidth = first ? room / 3 : room / 2;
    const qreal maxHeight = room / 2;
    // One scale for both sides keeps the proportions, and the 1 forbids enlarging. An 800 by 400
    // picture in a room of 600 is limited to 200 by 300 as the first, so it scales by 0.25 to 200
    // by 100; as a later one it is limited to 300 by 300 and becomes 300 by 150.
    const qreal scale = std::min({qreal(1), maxWidth / size.width(), maxHeight / size.height()});
    return QSizeF(std::max(qreal(1), std::floor(size.width() * scale)),
                  std::max(qreal(1), std::floor(size.height() * scale)));
}

struct Placed {
    int position;
    QTextImageFormat format;
};

// Gathers the pictures into a list of copies, so that a caller can change formats while going
// through it. The positions stay good as long as no text is inserted or removed. Images without
// the source property are passed over.
std::vector<Placed> PicturesOf(const QTextDocument& doc)
{
    std::vector<Placed> placed;
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QTextCharFormat format = fragment.charFormat();
            if (!format.isImageFormat() || !format.hasProperty(kSourceName))
                continue;
            // Each picture is a fragment of its own one character long.
            for (int i = 0; i < fragment.length(); ++i)
                placed.push_back({fragment.position() + i, format.toImageFormat()});
        }
    }
    return placed;
}

QImage SourceImage(const QTextDocument& doc, const QTextImageFormat& format)
{
    return doc.resource(QTextDocument::ImageResource, QUrl(format.stringProperty(kSourceName))).value<QImage>();
}

// A floating picture's format refers to a frame object; one in a paragraph of its own refers to
// none and gives false.
bool IsFloat(const QTextDocument& doc, const QTextFormat& format)
{
    const auto* frame = qobject_cast<QTextFrame*>(doc.objectForFormat(format));
    return frame && frame->frameFormat().position() != QTextFrameFormat::InFlow;
}

} // namespace

bool RecipePictures::Add(QTextDocument& doc, const std::vector<RcpPicture>& pictures, const CHARFORMAT* captionFormat,
                         qreal room)
{
    bool any = false;
    bool first = true;
    int index = 0;
    for (const RcpPicture& picture : pictures) {
        const QImage image = PictureCache::Instance().Image(picture);
        if (image.isNull()) {
            // The place beside the name is for the first picture alone: if that one does not
            // decode, nothing floats and the rest go to the end.
            first = false;
            continue;
        }
        const QString name = ResourceName(index++);
        doc.addResource(QTextDocument::ImageResource, QUrl(name), image);
        QTextImageFormat format;
        format.setName(name);
        format.setProperty(kSourceName, name);
        const QSizeF size = Shown(image.size(), room, first);
        format.setWidth(size.width());
        format.setHeight(size.height());
        if (!picture.m_strCaption.isEmpty())
            format.setToolTip(picture.m_strCaption);
        QTextCursor cursor(&doc);
        if (first) {
            // Beside the name: the picture goes in before its first letter.
            cursor.insertImage(format, QTextFrameFormat::FloatRight);
            // The cursor now stands behind the picture, so its character format is the picture's
            // and leads to the frame made for it. The margins go on the left and below, where the
            // text runs.
            if (auto* frame = qobject_cast<QTextFrame*>(doc.objectForFormat(cursor.charFormat()))) {
                QTextFrameFormat frameFormat = frame->frameFormat();
                frameFormat.setLeftMargin(kFloatGap);
                frameFormat.setBottomMargin(kFloatGap);
                frame->setFrameFormat(frameFormat);
            }
        } else {
            cursor.movePosition(QTextCursor::End);
            QTextBlockFormat block;
            block.setTopMargin(kFloatGap);
            cursor.insertBlock(block, QTextCharFormat());
            cursor.insertImage(format);
            if (!picture.m_strCaption.isEmpty()) {
                // A fresh block format keeps the gap above the picture from being repeated between
                // it and its caption.
                cursor.insertBlock(QTextBlockFormat(), captionFormat ? ToTextCharFormat(*captionFormat)
                                                                     : QTextCharFormat());
                // Line breaks within a caption become spaces, so it stays one paragraph.
                cursor.insertText(picture.m_strCaption.simplified());
            }
        }
        first = false;
        any = true;
    }
    return any;
}

void RecipePictures::Fit(QTextDocument& doc, qreal room, bool smooth, qreal pixelRatio)
{
    bool first = true;
    bool changed = false;
    for (const Placed& placed : PicturesOf(doc)) {
        const bool isFloat = IsFloat(doc, placed.format);
        const QImage image = SourceImage(doc, placed.format);
        // The first picture found is held to a third only if it really floats. When the first one
        // failed to decode in Add, the first found here stands in a paragraph and gets half the
        // width like the others.
        const QSizeF size = Shown(image.size(), room, first && isFloat);
        first = false;
        // Holds just what changes; merged in below, it leaves the tooltip, the source property and
        // the link to the frame as they were.
        QTextImageFormat format;
        format.setWidth(size.width());
        format.setHeight(size.height());
        QString name = placed.format.stringProperty(kSourceName);
        if (smooth && !image.isNull()) {
            const QSize pixels = (size * pixelRatio).toSize().expandedTo(QSize(1, 1));
            // A copy is worth making only when it is smaller than the source. Shown at 200 by 100
            // with a pixelRatio of 1.5, an 800 pixel wide picture gets a copy of 300 by 150 whose
            // name ends in @300x150; a picture 300 wide or less is drawn from the source itself.
            if (pixels.width() < image.width()) {
                name += QStringLiteral("@%1x%2").arg(pixels.width()).arg(pixels.height());
                const QUrl url(name);
                if (!doc.resource(QTextDocument::ImageResource, url).isValid())
                    doc.addResource(QTextDocument::ImageResource, url,
                                    image.scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
            }
        }
        // A copy made for an earlier size is let go, so that resizing the
        // pane does not pile them up.
        const QString previous = placed.format.name();
        // The whole image must never be released here, as later calls scale from it.
        if (previous != name && previous != placed.format.stringProperty(kSourceName)) {
            doc.addResource(QTextDocument::ImageResource, QUrl(previous), QVariant());
        }
        format.setName(name);
        // Skipping an unchanged picture also spares the full layout at the end.
        if (placed.format.width() == size.width() && placed.format.height() == size.height()
            && placed.format.name() == name)
            continue;
        QTextCursor cursor(&doc);
        cursor.setPosition(placed.position);
        cursor.setPosition(placed.position + 1, QTextCursor::KeepAnchor);
        cursor.mergeCharFormat(format);
        changed = true;
    }
    // Laid out again as a whole: the layout redoes only the pictures' own
    // paragraphs, and lines it had moved clear of a larger picture would stay
    // where they were.
    if (changed)
        doc.markContentsDirty(0, doc.characterCount());
}

// Fits once, measures how much the layout enlarged a floating picture, and fits again for a room
// smaller by that factor. The layout must already have its paint device, or the measurement means
// nothing.
void RecipePictures::FitForDevice(QTextDocument& doc, qreal room)
{
    if (!HasPictures(doc))
        return;
    Fit(doc, room, false);
    // The layout draws a picture larger than its size by the device's
    // resolution against the screen's: measured, then taken out.
    const std::vector<Placed> placed = PicturesOf(doc);
    doc.documentLayout()->documentSize();
    for (const Float& f : Floats(doc)) {
        for (const Placed& p : placed) {
            if (!IsFloat(doc, p.format) || p.format.width() <= 0)
                continue;
            const qreal scale = f.box.width() / p.format.width();
            // If a picture fitted to 200 in a room of 600 is laid out 1250 wide, the scale is
            // 6.25. The second fit then uses a room of 96, gives the picture 32, and the layout
            // brings it back to 200. Differences within a hundredth count as rounding.
            if (scale > 0 && std::abs(scale - 1) > 0.01)
                Fit(doc, room / scale, false);
            // The enlargement comes from the device, so one picture is enough to measure it.
            return;
        }
    }
}

bool RecipePictures::HasPictures(const QTextDocument& doc)
{
    return !PicturesOf(doc).empty();
}

std::vector<RecipePictures::Float> RecipePictures::Floats(const QTextDocument& doc)
{
    std::vector<Float> floats;
    for (const Placed& placed : PicturesOf(doc)) {
        auto* frame = qobject_cast<QTextFrame*>(doc.objectForFormat(placed.format));
        if (!frame || frame->frameFormat().position() == QTextFrameFormat::InFlow)
            continue;
        const QRectF box = doc.documentLayout()->frameBoundingRect(frame);
        const QTextFrameFormat margins = frame->frameFormat();
        // The picture within the frame's margins.
        floats.push_back({box.adjusted(margins.leftMargin(), margins.topMargin(), -margins.rightMargin(),
                                       -margins.bottomMargin()),
                          doc.resource(QTextDocument::ImageResource, QUrl(placed.format.name())).value<QImage>()});
    }
    return floats;
}

qreal RecipePictures::FloatsBottom(const QTextDocument& doc)
{
    qreal bottom = 0;
    for (const Float& f : Floats(doc))
        bottom = std::max(bottom, f.box.bottom());
    return bottom;
}

void RecipePictures::DrawFloats(QPainter& painter, const QTextDocument& doc, qreal top, qreal bottom)
{
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    for (const Float& f : Floats(doc)) {
        // The top edge alone decides, with the lower limit exclusive. RecipePager passes the next
        // page's first line as that limit, so a picture is drawn on the page where it begins and
        // not again on the next.
        if (f.box.top() >= top && f.box.top() < bottom && !f.image.isNull())
            painter.drawImage(f.box, f.image);
    }
    painter.restore();
}
