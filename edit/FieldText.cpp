/*
 * Converts line breaks between recipe text, field text, plain text and a single line. Each
 * function goes through the text once and leaves all other characters alone. Going from recipe to
 * field and back also evens out the breaks: a lone "\n" returns as "\r\n".
 */
#include "edit/FieldText.h"

QString FieldToRecipeText(const QString& strField)
{
    QString out;
    // Each break grows from one character to two. For 1600 characters this reserves 1700, enough
    // for 100 breaks; with more, the string simply grows.
    out.reserve(strField.size() + strField.size() / 16);
    for (const QChar ch : strField) {
        if (ch == QChar::ParagraphSeparator || ch == QChar::LineSeparator)
            out += QLatin1String("\r\n");
        else
            out += ch;
    }
    return out;
}

QString RecipeToFieldText(const QString& strRecipe)
{
    QString out;
    out.reserve(strRecipe.size());
    const qsizetype n = strRecipe.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar ch = strRecipe.at(i);
        if (ch == u'\r') {
            // Skipping the "\n" of a pair makes "a\r\nb" give one separator, while "\r\r\n" gives
            // two.
            if (i + 1 < n && strRecipe.at(i + 1) == u'\n')
                ++i;
            out += QChar::ParagraphSeparator;
        } else if (ch == u'\n' || ch == QChar::LineSeparator) {
            out += QChar::ParagraphSeparator;
        } else {
            out += ch;
        }
    }
    return out;
}

QString FieldToPlainText(const QString& strField)
{
    QString out = strField;
    // One character replaces one character, so the length and all positions stay the same.
    for (QChar& ch : out) {
        if (ch == QChar::ParagraphSeparator || ch == QChar::LineSeparator)
            ch = u'\n';
    }
    return out;
}

QString ToOneLine(const QString& strField)
{
    QString out;
    out.reserve(strField.size());
    const qsizetype n = strField.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar ch = strField.at(i);
        if (ch == u'\r' || ch == u'\n' || ch == QChar::ParagraphSeparator || ch == QChar::LineSeparator) {
            // A "\r\n" pair counts as one break and gives one space, but two breaks in a row give
            // two.
            if (ch == u'\r' && i + 1 < n && strField.at(i + 1) == u'\n')
                ++i;
            out += u' ';
        } else {
            out += ch;
        }
    }
    return out;
}
