#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringView>

#include <cstddef>

class ImportBudget;

// What the program takes from HTML, read with a real HTML parser: the
// schema.org JSON-LD blocks of a web page, and the plain text of the HTML
// fragments that recipe sites put inside their JSON strings. The parse tree
// is never walked or freed by recursion, so deep nesting costs memory in
// proportion to the page, never stack.
//
// Given a budget, a parse charges every block of its tree to it and checks
// its time as it goes: a tree that does not fit ends the parse with
// std::bad_alloc, a deadline passed or a stop asked for with
// ImportBudget::Stopped, the tree freed either way.
class HtmlReader
{
public:
    struct Block {
        qint64 line = 0;  // where the block's text starts, from 1
        QByteArray json;
    };

    // Elements nested deeper than this make a page no web page to read.
    static constexpr std::size_t kMaxNesting = 2000;

    // Whether the page's elements may nest deeper than kMaxNesting, judged
    // from its tags without parsing it: the parser's time grows with the
    // depth for every element, so such a page would take it hours. Elements
    // of SVG and MathML count as HTML ones do.
    static bool TooDeep(const QByteArray& html);

    // The texts of <script type="application/ld+json"> elements, in page
    // order. html is UTF-8 and not TooDeep.
    static QList<Block> JsonLdBlocks(const QByteArray& html, ImportBudget* budget = nullptr);

    // Whether a script's type attribute names JSON-LD: "application/ld+json"
    // in any case, spaces around it, parameters after a ';'.
    static bool IsJsonLdType(const QByteArray& type);

    // The text of an HTML fragment: entities decoded, tags dropped, a line
    // break where a paragraph, list item or <br> ends, spaces left as they
    // are. A text with no '<' or '&' that starts a tag or an entity, or one
    // nested too deep, is returned as it is.
    static QString PlainText(const QString& html, ImportBudget* budget = nullptr);
};
