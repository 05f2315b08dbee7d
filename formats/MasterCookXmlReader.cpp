/*
 * Pulls recipes out of an XML document while feeding the parser block by block. Read looks for
 * recipe elements and passes each to ReadRecipe, which fills one ImportedRecipe and gives it to
 * the recipe hook. Tokens are all fetched through Next, which calls Feed whenever the parser runs
 * dry, so the code above it never sees block borders. Text and Skip consume an element through its
 * end tag, and the loops rely on that to know which end tag they meet. Recipes handed over before
 * the XML breaks stay delivered; the break itself is reported once, at the end of Read.
 */
#include "formats/MasterCookXmlReader.h"

#include "formats/CodePage.h"
#include "formats/MasterCookTextReader.h"

#include <QIODevice>
#include <QRegularExpression>

#include <utility>

namespace {

constexpr qint64 kBlock = qint64(1) << 20;

// A missing attribute and an empty one both come back empty, so callers need a single test.
QString Attribute(const QXmlStreamReader& xml, const char* name)
{
    return xml.attributes().value(QLatin1String(name)).toString().simplified();
}



} // namespace

MasterCookXmlReader::MasterCookXmlReader(RecipeHook recipe, ProblemHook problem)
    : m_recipeHook(std::move(recipe)), m_problemHook(std::move(problem)), m_utf8(QStringDecoder::Utf8)
{
}

// Latin-1 maps each byte to one character, so the search works before the encoding is known. The
// character after the name keeps longer element names out.
bool MasterCookXmlReader::IsMx2(const QByteArray& head)
{
    static const QRegularExpression root(QStringLiteral("<mx2[\\s>]"));
    return root.match(QString::fromLatin1(head.left(4096))).hasMatch();
}

QString MasterCookXmlReader::DeclaredEncoding(const QByteArray& head)
{
    static const QRegularExpression declaration(
        QStringLiteral("^\\s*<\\?xml[^>]*\\bencoding\\s*=\\s*[\"']([A-Za-z0-9._:-]+)[\"']"));
    QByteArray start = head.left(1024);
    // The pattern is anchored at the start, where a UTF-8 byte order mark would read as three
    // stray characters and prevent the match.
    if (start.startsWith("\xEF\xBB\xBF"))
        start.remove(0, 3);
    // Without a match, captured(1) is empty, which is the answer for no declaration.
    return declaration.match(QString::fromLatin1(start)).captured(1).toLower();
}

// False means the device gave no more bytes. m_utf8 lives as long as the reader because a
// character may be split between two blocks; the decoder keeps its first bytes for the next call.
bool MasterCookXmlReader::Feed()
{
    const QByteArray block = m_pDevice->read(kBlock);
    if (block.isEmpty())
        return false;
    // Decoded here, the declaration's encoding is passed over: the caller
    // has chosen the code page.
    if (m_bRaw)
        m_xml.addData(block);
    else if (m_pPage)
        m_xml.addData(m_pPage->Decode(block));
    else
        m_xml.addData(QString(m_utf8.decode(block)));
    return true;
}

// Running out of data is the one parser error that can be mended: adding a block and reading again
// resumes where it stopped. The very first call starts this way, with nothing fed yet. Other
// errors, or a premature end with no data left, go back to the caller as Invalid.
QXmlStreamReader::TokenType MasterCookXmlReader::Next()
{
    for (;;) {
        const QXmlStreamReader::TokenType token = m_xml.readNext();
        if (token != QXmlStreamReader::Invalid || m_xml.error() != QXmlStreamReader::PrematureEndOfDocumentError)
            return token;
        if (!Feed())
            return token;
    }
}

QString MasterCookXmlReader::Text()
{
    return ReadElement(true);
}

void MasterCookXmlReader::Skip()
{
    ReadElement(false);
}

// Must be called on a start element, which is why depth begins at 1. For <Note>a<b>c</b>d</Note>
// depth goes 1, 2, 1, 0 and the text is "acd". If the XML breaks, what was gathered so far is
// returned and the caller meets the error at its own next token.
QString MasterCookXmlReader::ReadElement(bool keepText)
{
    QString text;
    int depth = 1;
    while (depth > 0) {
        switch (Next()) {
        case QXmlStreamReader::StartElement:
            ++depth;
            break;
        case QXmlStreamReader::EndElement:
            --depth;
            break;
        case QXmlStreamReader::Characters:
            // Past the limit the text is dropped but reading goes on, as the end tag must still be
            // reached.
            if (keepText && text.size() < kMaxText)
                text += m_xml.text().left(kMaxText - text.size());
            break;
        case QXmlStreamReader::Invalid:
        case QXmlStreamReader::EndDocument:
            return text;
        default:
            break;
        }
    }
    return text;
}

// Starts on the recipe's start tag. Each branch below has to consume its child element through the
// end tag, so that the only end tag this loop sees is the recipe's own. Attributes must be read
// before Text or Skip moves the parser on.
void MasterCookXmlReader::ReadRecipe()
{
    m_bInRecipe = true;
    ImportedRecipe recipe;
    recipe.line = m_xml.lineNumber();
    recipe.name = Attribute(m_xml, "name");
    recipe.author = Attribute(m_xml, "author");
    QStringList yields;
    // -1 means no overall rating was met, which keeps it apart from a rating of 0.
    int overall = -1;
    int sum = 0;
    int ratings = 0;
    // Caps each list on its own; lines beyond kMaxLines are dropped silently.
    const auto addLine = [](QStringList& list, const QString& line) {
        if (!line.isEmpty() && list.size() < kMaxLines)
            list.append(line);
    };
    for (;;) {
        const QXmlStreamReader::TokenType token = Next();
        // The unfinished recipe is not handed over, and m_bInRecipe stays set so that Read reports
        // it as lost.
        if (token == QXmlStreamReader::Invalid || token == QXmlStreamReader::EndDocument)
            return;
        if (token == QXmlStreamReader::EndElement)
            break;
        if (token != QXmlStreamReader::StartElement)
            continue;
        const QStringView tag = m_xml.name();
        if (tag == u"Serv") {
            const QString qty = Attribute(m_xml, "qty");
            if (!qty.isEmpty() && qty != QLatin1String("0"))
                recipe.servings = qty;
            Skip();
        } else if (tag == u"PrpT" || tag == u"CTim" || tag == u"TTim") {
            // The reference picks the field to fill, so the three elements share one conversion.
            QString& time = tag == u"PrpT" ? recipe.prepTime : tag == u"CTim" ? recipe.cookTime : recipe.totalTime;
            time = MasterCookTextReader::Elapsed(Attribute(m_xml, "elapsed"));
            Skip();
        } else if (tag == u"CatS" || tag == u"DirS" || tag == u"RatS") {
            // A copy, because tag only views the parser's current name, which changes with the
            // next token.
            const QString list = tag.toString();
            for (;;) {
                const QXmlStreamReader::TokenType inner = Next();
                if (inner == QXmlStreamReader::EndElement || inner == QXmlStreamReader::Invalid
                    || inner == QXmlStreamReader::EndDocument)
                    break;
                if (inner != QXmlStreamReader::StartElement)
                    continue;
                if (list == QLatin1String("RatS")) {
                    const int value = Attribute(m_xml, "value").toInt();
                    if (Attribute(m_xml, "name").compare(QLatin1String("overall"), Qt::CaseInsensitive) == 0)
                        overall = value;
                    sum += value;
                    ++ratings;
                    Skip();
                } else if (list == QLatin1String("CatS")) {
                    const QString name = Text().simplified();
                    addLine(recipe.tags, name);
                } else {
                    for (const QString& line : ImportedRecipe::Lines(Text()))
                        addLine(recipe.method, line);
                }
            }
        } else if (tag == u"IngR") {
            const QString code = Attribute(m_xml, "code");
            const QString name = Attribute(m_xml, "name");
            // With code "S" or "T" the line is the name alone, without quantity and unit.
            QString line = code == QLatin1String("S") || code == QLatin1String("T")
                ? name
                : ImportedRecipe::Words({Attribute(m_xml, "qty"), Attribute(m_xml, "unit"), name});
            QString preparation;
            for (;;) {
                const QXmlStreamReader::TokenType inner = Next();
                if (inner == QXmlStreamReader::EndElement || inner == QXmlStreamReader::Invalid
                    || inner == QXmlStreamReader::EndDocument)
                    break;
                if (inner != QXmlStreamReader::StartElement)
                    continue;
                if (m_xml.name() == u"IPrp")
                    preparation = Text().simplified();
                else
                    Skip();
            }
            // The preparation is a child element, known only once the loop is done: "onions" with
            // "chopped" gives "onions -- chopped".
            if (!preparation.isEmpty())
                line += QLatin1String(" -- ") + preparation;
            addLine(recipe.ingredients, line.trimmed());
        } else if (tag == u"AltS") {
            const QString source = Attribute(m_xml, "source");
            // A source from here never replaces one already set, while <Srce> always overwrites,
            // so a filled <Srce> wins whichever comes first.
            if (source.startsWith(QLatin1String("http"), Qt::CaseInsensitive))
                recipe.url = source;
            else if (recipe.source.isEmpty())
                recipe.source = source;
            Skip();
        } else if (tag == u"Yield") {
            const QString yield = ImportedRecipe::Words({Attribute(m_xml, "qty"), Attribute(m_xml, "unit")});
            if (!yield.isEmpty())
                yields.append(yield);
            Skip();
        } else if (tag == u"Desc") {
            // Line breaks are kept here, unlike in the source and the nutrition, which are made
            // one line.
            recipe.description = ImportedRecipe::Lines(Text()).join(u'\n');
        } else if (tag == u"Srce") {
            recipe.source = Text().simplified();
        } else if (tag == u"Nutr") {
            recipe.nutrition = Text().simplified();
        } else if (tag == u"Note") {
            for (const QString& line : ImportedRecipe::Lines(Text()))
                addLine(recipe.notes, line);
        } else if (tag == u"CpyR" || tag == u"Natn" || tag == u"Wine") {
            const QString label = tag == u"CpyR" ? QStringLiteral("Copyright") : tag == u"Natn" ? QStringLiteral("Cuisine")
                                                                                              : QStringLiteral("Wine");
            const QString text = Text().simplified();
            if (!text.isEmpty())
                addLine(recipe.notes, label + QLatin1String(": ") + text);
        } else {
            // The recipe's whole text again (RTxt), pictures and the rest.
            Skip();
        }
    }
    recipe.tags.removeDuplicates();
    // Yields wait until the whole element is read because <Serv> may come after <Yield>, and a
    // serving size has precedence.
    for (const QString& yield : yields) {
        if (recipe.servings.isEmpty())
            recipe.servings = yield;
        else
            addLine(recipe.notes, QStringLiteral("Yield: ") + yield);
    }
    // An overall rating beats the mean. Without one, 6 and 7 give (13 + 1) / 2 = 7, which rates 1.
    if (ratings > 0)
        recipe.rating = MasterCookTextReader::Rating(overall >= 0 ? overall : (sum + ratings / 2) / ratings);
    // Tested only after the end tag, so the parser already stands behind this recipe and Read can
    // go on to the next.
    if (recipe.name.isEmpty()) {
        m_problemHook(recipe.line, QStringLiteral("recipe without a name"), true);
        return;
    }
    m_recipeHook(recipe);
}

// One object reads one document, as neither the parser nor the UTF-8 decoder is reset here. The
// device is used only during the call, but Feed reaches it through the stored pointer.
void MasterCookXmlReader::Read(QIODevice& device, const CodePage* page)
{
    m_pDevice = &device;
    m_pPage = page;
    m_bRaw = false;
    if (!page) {
        // peek leaves the mark in the device, so the parser gets it with the first block and works
        // out the UTF-16 byte order itself. A given page takes precedence over any mark.
        const QByteArray start = device.peek(2);
        m_bRaw = start.startsWith("\xFF\xFE") || start.startsWith("\xFE\xFF");
    }
    for (;;) {
        const QXmlStreamReader::TokenType token = Next();
        if (token == QXmlStreamReader::Invalid || token == QXmlStreamReader::EndDocument)
            break;
        if (token == QXmlStreamReader::StartElement && m_xml.name() == u"RcpE") {
            ReadRecipe();
            // After an error the flag stays set, which tells the report below that a recipe was
            // lost.
            if (!m_xml.hasError())
                m_bInRecipe = false;
        }
        else if (token == QXmlStreamReader::StartElement && m_xml.name() == u"Summ")
            Skip();
    }
    if (m_xml.hasError())
        m_problemHook(m_xml.lineNumber(), QStringLiteral("broken XML: %1").arg(m_xml.errorString()), m_bInRecipe);
}
