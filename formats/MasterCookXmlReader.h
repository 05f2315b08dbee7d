#pragma once

#include "formats/ImportedRecipe.h"

#include <QByteArray>
#include <QString>
#include <QStringDecoder>
#include <QXmlStreamReader>

#include <functional>

class CodePage;
class QIODevice;

// Reads MasterCook's XML export: an <mx2> document whose <RcpE> elements
// are the recipes, with their servings, times, categories (<CatS>),
// ingredients (<IngR>), directions (<DirS>), description, source, yield,
// notes, nutrition (<Nutr>) and ratings. The document is read a block at a
// time, so only the recipe being read is held; a text longer than kMaxText is
// cut there.
class MasterCookXmlReader
{
public:
    static constexpr qsizetype kMaxText = qsizetype(16) << 20;
    static constexpr qsizetype kMaxLines = 20000;

    using RecipeHook = std::function<void(ImportedRecipe&)>;
    // A line (from 1), what went wrong there, and whether a recipe was lost with it.
    using ProblemHook = std::function<void(qint64 line, const QString& why, bool lost)>;

    MasterCookXmlReader(RecipeHook recipe, ProblemHook problem);

    // The document from the device, its bytes in page; null: in UTF-8, or
    // whatever its byte order mark says.
    void Read(QIODevice& device, const CodePage* page);

    static bool IsMx2(const QByteArray& head);
    // The encoding the XML declaration names, lower case; empty for none.
    static QString DeclaredEncoding(const QByteArray& head);

private:
    QXmlStreamReader::TokenType Next();
    bool Feed();
    // The text inside the element just started, its own elements' too; ends
    // at its end element.
    QString Text();
    // The same, its text dropped.
    void Skip();
    QString ReadElement(bool keepText);
    void ReadRecipe();

    RecipeHook m_recipeHook;
    ProblemHook m_problemHook;
    QXmlStreamReader m_xml;
    QIODevice* m_pDevice = nullptr;
    const CodePage* m_pPage = nullptr;
    QStringDecoder m_utf8;
    bool m_bRaw = false;
    bool m_bInRecipe = false;  // the recipe being read when the XML broke
};
