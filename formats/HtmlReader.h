#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringView>

#include <cstddef>

// What the program takes from HTML, read with a real HTML parser: the
// schema.org JSON-LD blocks of a web page, and the plain text of the HTML
// fragments that recipe sites put inside their JSON strings. The parse tree
// is never walked or freed by recursion, so deep nesting costs memory in
// proportion to the page, never stack.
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
    // depth for every element, so such a page would take it hours.
    static bool TooDeep(const QByteArray& html);

    // The texts of <script type="application/ld+json"> elements, in page
    // order. html is UTF-8 and not TooDeep.
    static QList<Block> JsonLdBlocks(const QByteArray& html);

    // The text of an HTML fragment: entities decoded, tags dropped, a line
    // break where a paragraph, list item or <br> ends, spaces left as they
    // are. A text with no '<' or '&' that starts a tag or an entity, or one
    // nested too deep, is returned as it is.
    static QString PlainText(const QString& html);
};
