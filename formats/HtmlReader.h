#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringView>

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

    // The texts of <script type="application/ld+json"> elements, in page
    // order. html is UTF-8.
    static QList<Block> JsonLdBlocks(const QByteArray& html);

    // The text of an HTML fragment: entities decoded, tags dropped, a line
    // break where a paragraph, list item or <br> ends, spaces left as they
    // are. A text without '<' or '&' is returned as it is.
    static QString PlainText(const QString& html);
};
