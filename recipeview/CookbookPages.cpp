/*
 * Turns a book into printed pages: a title page, the contents, then chapters and recipes. The
 * constructor does the planning: it flattens the book into a list of pieces, measures each piece's
 * lines at the target's resolution, lets CookbookLayout break them into pages and numbers the
 * contents. DrawPage then paints one page from that plan, rebuilding the text documents as needed,
 * and Write runs through all pages for a device. The pieces point into the book and the target is
 * used again while drawing, so both must outlive this object.
 */
#include "recipeview/CookbookPages.h"

#include "model/RcpBook.h"
#include "recipeview/PageGeometry.h"
#include "recipeview/RecipePictures.h"
#include "recipeview/RecipeRendering.h"
#include "res/CommandIds.h"
#include "res/StringTable.h"
#include "settings/AppSettings.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPrinter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>

#include <cmath>
#include <limits>

namespace {

// Contents lines the heading takes on the first contents page.
constexpr int kContentsHeadingLines = 2;

// A section without a format gets the application's default font.
QFont FontOf(const CHARFORMAT* format)
{
    return format ? ToFont(*format) : QFont();
}

QFont Enlarged(QFont font, qreal factor)
{
    // A font sized in pixels reports a point size of -1; 12 points stand in for it, so a factor of
    // 1.5 then gives 18.
    const qreal size = font.pointSizeF() > 0 ? font.pointSizeF() : 12;
    font.setPointSizeF(size * factor);
    font.setBold(true);
    return font;
}

template <class T, class F>
void ForEach(const RcpList<T>& list, F f)
{
    for (auto* node = list.m_pHead; node; node = node->m_pNext)
        f(static_cast<const T&>(*node));
}

} // namespace

CookbookPages::Options CookbookPages::OptionsFrom(const AppSettings& settings)
{
    Options options;
    const RECT& m = settings.m_rectPageMargin;
    options.margins = QMargins(m.left, m.top, m.right, m.bottom);
    // These point into the settings, which must live as long as the options are used. Their order
    // is the one RecipeRendering::Name, Ingredients, Method and Notes index.
    options.formats = {&settings.m_fontName.cf, &settings.m_fontIngredients.cf, &settings.m_fontMethod.cf,
                       &settings.m_fontNote.cf};
    options.followOn = settings.m_bCookbookFollowOn;
    options.scale.metric = settings.m_bMetricUnits;
    options.scale.glassMillilitres = settings.m_nGlassMillilitres;
    return options;
}

CookbookPages::CookbookPages(const RcpBook& root, QPaintDevice& target, const Options& options, const Progress& progress)
    : m_options(options), m_target(target), m_strTitle(root.m_strName)
{
    const int dpiX = target.logicalDpiX();
    const int dpiY = target.logicalDpiY();
    m_nDpiX = dpiX;
    // The pages are laid out on the sheet they come out on.
    if (const auto* printer = dynamic_cast<const QPrinter*>(&target))
        m_sheet = printer->paperRect(QPrinter::DevicePixel).size().toSize();
    else if (const auto* paged = dynamic_cast<const QPagedPaintDevice*>(&target))
        m_sheet = paged->pageLayout().fullRectPixels(dpiX).size();
    else
        m_sheet = options.paper.fullRectPixels(dpiX).size();
    m_paper = QRect(QPoint(0, 0), m_sheet);
    m_print = PageGeometry::PrintRectPixels(options.margins, dpiX, dpiY, m_sheet);
    // Margins that eat up the sheet would leave no area; one pixel each way keeps the text width
    // and page height positive.
    m_print.setWidth(qMax(m_print.width(), 1));
    m_print.setHeight(qMax(m_print.height(), 1));

    Collect(root, 0);

    std::vector<CookbookLayout::Piece> pieces(m_sources.size());
    const int total = int(m_sources.size());
    for (int i = 0; i < total; ++i) {
        // Stopping here leaves m_bComplete false and no layout made, so PageCount gives 0 and
        // DrawPage draws nothing.
        if (progress && !progress(i, total))
            return;
        const std::unique_ptr<QTextDocument> doc = MakeDocument(i);
        CookbookLayout::Piece& piece = pieces[size_t(i)];
        piece.heading = m_sources[size_t(i)].chapter != nullptr;
        for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
            const QTextLayout* layout = block.layout();
            const qreal y = layout->position().y();
            for (int l = 0; l < layout->lineCount(); ++l) {
                const QTextLine line = layout->lineAt(l);
                // Lines are placed in document coordinates: in a block at 40, a line at 15 that is
                // 15 high runs from 55 to 70. DrawBodyPage counts lines in this same order, so the
                // two loops must stay in step.
                piece.lines.push_back({y + line.y(), y + line.y() + line.height()});
            }
        }
        // A picture beside the text may reach below its last line.
        if (!piece.lines.empty())
            piece.lines.back().bottom = qMax(piece.lines.back().bottom, RecipePictures::FloatsBottom(*doc));
    }
    const QFontMetricsF body(FontOf(options.formats[RecipeRendering::Ingredients]), &target);
    // Pieces sharing a page are kept two body lines apart.
    m_pLayout = std::make_unique<CookbookLayout>(pieces, m_print.height(), body.lineSpacing() * 2, options.followOn);

    // The body's pages do not depend on the contents, so its length is known
    // before any number goes into it.
    m_contentsLine = body.lineSpacing();
    // At least one entry must fit below the heading, however low the page. A height of 900 with
    // lines of 20 gives 45 per page.
    m_nContentsPerPage = qMax(kContentsHeadingLines + 1, int(m_print.height() / m_contentsLine));
    const int lines = int(m_contents.size()) + kContentsHeadingLines;
    // Rounds up: 100 entries and the 2 heading lines make 102, and (102 + 44) / 45 is 3 pages.
    m_nContentsPages = (lines + m_nContentsPerPage - 1) / m_nContentsPerPage;
    // With 3 contents pages, a piece starting on body page 0 is numbered 5, after the title (1)
    // and the contents (2 to 4).
    for (size_t i = 0; i < m_contents.size(); ++i)
        m_contents[i].page = CookbookLayout::PrintedNumber(m_pLayout->StartPage(m_contentsPieces[i]), m_nContentsPages);
    m_bComplete = true;
}

CookbookPages::~CookbookPages() = default;

// Walks the book depth first, chapters before recipes, adding one entry to each of the three lists
// at a time. A root holding chapter A with recipe r1, and a recipe r2 of its own, gives A, r1, the
// root's name and r2, at depths 0, 1, 0 and 1.
void CookbookPages::Collect(const RcpBook& book, int depth)
{
    ForEach(book.m_chapters, [this, depth](const RcpBook& chapter) {
        m_contents.push_back({chapter.m_strName, depth, 0, true});
        // Taken before the push, so it is the index of the source added next.
        m_contentsPieces.push_back(int(m_sources.size()));
        m_sources.push_back({&chapter, nullptr});
        Collect(chapter, depth + 1);
    });
    // After the chapters, the book's own recipes get a heading of their own,
    // the book's name again, so that they do not read as the last chapter's.
    int recipeDepth = depth;
    if (book.m_chapters.m_pHead && book.m_recipes.m_pHead) {
        m_contents.push_back({book.m_strName, depth, 0, true, true});
        m_contentsPieces.push_back(int(m_sources.size()));
        m_sources.push_back({&book, nullptr, true});
        recipeDepth = depth + 1;
    }
    ForEach(book.m_recipes, [this, recipeDepth](const Recipe& recipe) {
        m_contents.push_back({recipe.m_strName, recipeDepth, 0, false});
        m_contentsPieces.push_back(int(m_sources.size()));
        m_sources.push_back({nullptr, &recipe});
        ++m_nRecipes;
    });
}

// Tells where a contents entry leads: the page, counted from 0 with the title page first, and the
// area from the piece's top down to the end of the print area. Needs a finished layout and a valid
// line.
CookbookPages::Place CookbookPages::Target(size_t line) const
{
    const int piece = m_contentsPieces[line];
    const int page = m_pLayout->StartPage(piece);
    Place place{1 + m_nContentsPages + page, QRectF(m_print)};
    for (const CookbookLayout::Slice& slice : m_pLayout->PageSlices(page)) {
        if (slice.piece == piece) {
            place.box.setTop(m_print.top() + slice.y);
            break;
        }
    }
    return place;
}

CookbookPages::Place CookbookPages::ContentsBox(size_t line) const
{
    const int slot = int(line) + kContentsHeadingLines;
    const qreal top = m_print.top() + (slot % m_nContentsPerPage) * m_contentsLine;
    return {1 + slot / m_nContentsPerPage, QRectF(m_print.left(), top, m_print.width(), m_contentsLine)};
}

int CookbookPages::PageCount() const
{
    // The flag is tested first because a stopped constructor leaves no layout to ask.
    return m_bComplete ? 1 + m_nContentsPages + m_pLayout->PageCount() : 0;
}

// Builds the laid-out text of one piece. Measuring and drawing both go through here, so the line
// numbers in a slice fit the document drawn later.
std::unique_ptr<QTextDocument> CookbookPages::MakeDocument(int piece) const
{
    auto doc = std::make_unique<QTextDocument>();
    // Makes the layout measure fonts at the target's resolution instead of the screen's.
    doc->documentLayout()->setPaintDevice(&m_target);
    // The print rectangle already leaves out the page margins, so the document adds none.
    doc->setDocumentMargin(0);
    doc->setTextWidth(m_print.width());
    const Source& source = m_sources[size_t(piece)];
    const std::vector<RcpPicture>* pictures = nullptr;
    if (source.recipe) {
        FillRecipeDocument(*doc, RecipeRendering::Build(*source.recipe, m_options.scale), m_options.formats);
        if (const RcpRecipeExtras* extras = source.recipe->GetExtras())
            pictures = &extras->m_pictures;
    } else {
        QTextCharFormat format;
        format.setFont(Enlarged(FontOf(m_options.formats[RecipeRendering::Name]), 1.5));
        QTextCursor cursor(doc.get());
        cursor.insertText(source.chapter->m_strName, format);
        // A chapter's description and picture under its heading; the heading
        // of a book's own recipes after its chapters names the book again
        // and shows neither twice.
        const RcpBookExtras* extras = source.chapter->GetExtras();
        if (extras && !source.ownRecipes) {
            if (!extras->m_strDescription.isEmpty()) {
                // After a blank line, as the recipe pane shows it.
                const CHARFORMAT* notes = m_options.formats[RecipeRendering::Notes];
                const QTextCharFormat format = notes ? ToTextCharFormat(*notes) : QTextCharFormat();
                // The first block is the blank line, the second holds the description.
                cursor.insertBlock(QTextBlockFormat(), format);
                cursor.insertBlock(QTextBlockFormat(), format);
                cursor.insertText(extras->m_strDescription);
            }
            pictures = &extras->m_pictures;
        }
    }
    if (pictures && RecipePictures::Add(*doc, *pictures, m_options.formats[RecipeRendering::Notes], m_print.width()))
        RecipePictures::FitForDevice(*doc, m_print.width());
    // The layout is done lazily; asking for the size finishes it.
    doc->documentLayout()->documentSize();
    return doc;
}

// Keeps only the last document built, so a recipe running over several pages is made once when
// they are drawn in order. The reference holds until another piece is asked for.
const QTextDocument& CookbookPages::DocumentOf(int piece) const
{
    if (piece != m_nCachedPiece) {
        m_pCached = MakeDocument(piece);
        m_nCachedPiece = piece;
    }
    return *m_pCached;
}

void CookbookPages::DrawPage(QPainter& painter, int page, bool marginGuides) const
{
    // Also covers a layout that was stopped, whose page count is 0.
    if (page < 0 || page >= PageCount())
        return;
    painter.save();
    painter.setPen(Qt::black);
    if (page == 0)
        DrawTitlePage(painter);
    else if (page <= m_nContentsPages)
        DrawContentsPage(painter, page - 1);
    else
        DrawBodyPage(painter, page - 1 - m_nContentsPages);
    // The title page shows neither running title nor number but counts as 1, hence page + 1, in
    // agreement with the numbers in the contents.
    if (page > 0)
        DrawFrame(painter, page + 1);
    // Restored before the guides, so they do not inherit the pen and font set for the page.
    painter.restore();
    if (marginGuides)
        DrawMarginGuides(painter, m_print, m_paper.size(), m_sheet);
}

QFont CookbookPages::ForTarget(QFont font) const
{
    // A painter measures point sizes by its own device, and the preview's is
    // the screen: in the target's pixels the text keeps its size wherever the
    // page is drawn, scaled like the rest of it.
    const qreal points = font.pointSizeF() > 0 ? font.pointSizeF() : 12;
    // 12 points at 600 dots per inch become 12 * 600 / 72 = 100 pixels. At least 1, since a pixel
    // size must be positive.
    font.setPixelSize(qMax(1, qRound(points * m_target.logicalDpiY() / 72.0)));
    return font;
}

void CookbookPages::DrawTitlePage(QPainter& painter) const
{
    const QFont nameFont = Enlarged(FontOf(m_options.formats[RecipeRendering::Name]), 2);
    const QFont countFont = FontOf(m_options.formats[RecipeRendering::Ingredients]);
    QRectF area = m_print;
    // Moves only the top edge: the title starts a third of the way down and may wrap as far as the
    // bottom.
    area.setTop(m_print.top() + m_print.height() / 3.0);
    painter.setFont(ForTarget(nameFont));
    QRectF used;
    painter.drawText(area, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, m_strTitle, &used);
    // Placed from the height the title really took, so a wrapped title pushes the count down.
    area.setTop(used.bottom() + QFontMetricsF(ForTarget(countFont), &m_target).lineSpacing() * 2);
    painter.setFont(ForTarget(countFont));
    painter.drawText(area, Qt::AlignHCenter | Qt::AlignTop,
                     LoadString(IDS_BOOK_RECIPE_COUNT).arg(m_nRecipes));
}

void CookbookPages::DrawContentsPage(QPainter& painter, int page) const
{
    const QFont plain = FontOf(m_options.formats[RecipeRendering::Ingredients]);
    QFont bold = plain;
    bold.setBold(true);
    const qreal left = m_print.left();
    const qreal right = m_print.left() + m_print.width();
    if (page == 0) {
        painter.setFont(ForTarget(Enlarged(plain, 1.5)));
        painter.drawText(QRectF(left, m_print.top(), m_print.width(), m_contentsLine * kContentsHeadingLines),
                         Qt::AlignHCenter | Qt::AlignTop, LoadString(IDS_BOOK_CONTENTS));
    }
    const int firstSlot = page * m_nContentsPerPage;
    // On the first page the slots of the heading are skipped; later pages start with an entry at
    // their very top.
    for (int slot = qMax(firstSlot, kContentsHeadingLines); slot < firstSlot + m_nContentsPerPage; ++slot) {
        const size_t index = size_t(slot - kContentsHeadingLines);
        if (index >= m_contents.size())
            break;
        const ContentsLine& line = m_contents[index];
        const QFont font = ForTarget(line.chapter ? bold : plain);
        painter.setFont(font);
        const QFontMetricsF metrics(font, &m_target);
        const qreal top = m_print.top() + (slot - firstSlot) * m_contentsLine;
        const qreal baseline = top + metrics.ascent();
        const QString number = QString::number(line.page);
        const qreal numberX = right - metrics.horizontalAdvance(number);
        const qreal indent = left + line.depth * metrics.height() * 1.5;
        const qreal dot = metrics.horizontalAdvance(QLatin1Char('.'));
        // A name too long for the line gives way to at least a few leaders.
        const qreal nameRoom = qMax<qreal>(0, numberX - indent - dot * 4);
        const QString name = metrics.elidedText(line.name, Qt::ElideRight, nameRoom);
        const qreal nameEnd = indent + metrics.horizontalAdvance(name);
        painter.drawText(QPointF(indent, baseline), name);
        // One dot's width stays free at each end. With the name ending at 200, the number at 500
        // and dots 4 wide, (300 - 8) / 4 gives 73 dots, from 204 to 496.
        const int dots = int(std::floor((numberX - nameEnd - dot * 2) / dot));
        if (dots > 0) {
            const QString leaders = QString(dots, QLatin1Char('.'));
            painter.drawText(QPointF(numberX - dot - metrics.horizontalAdvance(leaders), baseline), leaders);
        }
        painter.drawText(QPointF(numberX, baseline), number);
    }
}

// Finds each slice's lines by counting through the whole document, then shifts them so that the
// first one lands at the slice's y. A slice starting at 600 in its document with y 0 puts the line
// at 620 just 20 below the top of the print area.
void CookbookPages::DrawBodyPage(QPainter& painter, int page) const
{
    for (const CookbookLayout::Slice& slice : m_pLayout->PageSlices(page)) {
        const QTextDocument& doc = DocumentOf(slice.piece);
        int index = 0;
        // Negative means not found yet; the same holds for nextTop, which also ends the block loop
        // once set.
        qreal firstTop = -1;
        qreal nextTop = -1; // the top of the first line after the slice
        for (QTextBlock block = doc.begin(); block.isValid() && nextTop < 0; block = block.next()) {
            const QTextLayout* layout = block.layout();
            for (int l = 0; l < layout->lineCount(); ++l, ++index) {
                if (index < slice.firstLine)
                    continue;
                const QTextLine line = layout->lineAt(l);
                if (index >= slice.endLine) {
                    nextTop = layout->position().y() + line.y();
                    break;
                }
                if (firstTop < 0)
                    firstTop = layout->position().y() + line.y();
                // Line by line, so that nothing of the lines on other pages
                // goes into the output.
                const QPointF origin(m_print.left(), m_print.top() + slice.y - firstTop);
                line.draw(&painter, origin + layout->position());
            }
        }
        // No line of the slice was found, so there is no position to hang pictures on.
        if (firstTop < 0)
            continue;
        // A picture beside the text goes with the slice its top is in.
        painter.save();
        painter.translate(m_print.left(), m_print.top() + slice.y - firstTop);
        // Without a following line the slice is the piece's last, and the open end takes in every
        // picture from firstTop on.
        RecipePictures::DrawFloats(painter, doc, firstTop, nextTop < 0 ? std::numeric_limits<qreal>::max() : nextTop);
        painter.restore();
    }
}

// Draws the book title above and the page number below the print area, both centred in the page
// margins.
void CookbookPages::DrawFrame(QPainter& painter, int number) const
{
    const QFont font = ForTarget(FontOf(m_options.formats[RecipeRendering::Ingredients]));
    painter.setFont(font);
    const QFontMetricsF metrics(font, &m_target);
    const qreal width = m_print.width();
    const QString title = metrics.elidedText(m_strTitle, Qt::ElideRight, width);
    // Half a line clear of the text above and below.
    const qreal headBase = m_print.top() - metrics.lineSpacing() / 2 - metrics.descent();
    painter.drawText(QPointF(m_print.left() + (width - metrics.horizontalAdvance(title)) / 2, headBase), title);
    const QString text = QString::number(number);
    // With the area ending at 900, a line spacing of 20 and an ascent of 16, the baseline is 926
    // and the digits' line starts at 910, half a line below the text.
    const qreal footBase = m_print.top() + m_print.height() + metrics.lineSpacing() / 2 + metrics.ascent();
    painter.drawText(QPointF(m_print.left() + (width - metrics.horizontalAdvance(text)) / 2, footBase), text);
}

// Prints all pages in order. False means the painter could not start, the progress callback
// stopped the run or the painter failed to finish; pages drawn before a stop have already gone to
// the device.
bool CookbookPages::Write(QPagedPaintDevice& device, const Progress& progress) const
{
    QPainter painter;
    if (!painter.begin(&device))
        return false;
    const int count = PageCount();
    for (int page = 0; page < count; ++page) {
        if (progress && !progress(page, count)) {
            painter.end();
            return false;
        }
        // Starting the painter opens the first page, so a new one is asked for only between pages
        // and none is left blank at the end.
        if (page > 0)
            device.newPage();
        DrawPage(painter, page, false);
    }
    return painter.end();
}
