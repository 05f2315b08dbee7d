#pragma once

#include "model/RcpPicture.h"
#include "settings/CharFormat.h"

#include <QImage>
#include <QRectF>

#include <vector>

class QPainter;
class QTextDocument;

// The pictures of a recipe, book or chapter in the text of the recipe pane
// or of a printed page. The first floats at the right of the top, the name
// and what follows running beside it, at most a third of the text's width;
// the others follow the last paragraph, each a paragraph of its own with its
// caption under it. Pictures come decoded from the PictureCache, so only
// those of a recipe somebody looks at or prints are ever decoded.
class RecipePictures
{
public:
    // Puts the pictures into the document, sized for a text room wide (in
    // the document's units). False when none could be shown.
    static bool Add(QTextDocument& doc, const std::vector<RcpPicture>& pictures, const CHARFORMAT* captionFormat,
                    qreal room);
    // Sizes every picture again for another width. With smooth set (on the
    // screen) each is drawn from a copy made smoothly at its shown size
    // times pixelRatio; otherwise (on paper) from the whole picture.
    static void Fit(QTextDocument& doc, qreal room, bool smooth, qreal pixelRatio = 1);
    // The same for a document laid out on a printer or a PDF writer, whose
    // pictures the layout enlarges by the device's resolution: room is in
    // the device's pixels.
    static void FitForDevice(QTextDocument& doc, qreal room);
    static bool HasPictures(const QTextDocument& doc);

    // The pictures that float beside the text, as boxes in the document.
    struct Float {
        QRectF box;
        QImage image;
    };
    static std::vector<Float> Floats(const QTextDocument& doc);
    // The lowest edge of the floating pictures; 0 when there are none.
    static qreal FloatsBottom(const QTextDocument& doc);
    // Draws the floating pictures whose top lies in [top, bottom), in the
    // painter's coordinates of the document; a drawing that goes line by line
    // does not draw them otherwise.
    static void DrawFloats(QPainter& painter, const QTextDocument& doc, qreal top, qreal bottom);
};
