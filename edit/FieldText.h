#pragma once

#include <QString>

// Recipe texts keep their line breaks as "\r\n"; a text field keeps one
// paragraph separator (U+2029) per break. These convert between the two.

// Field text to recipe text: every paragraph or line separator becomes "\r\n".
QString FieldToRecipeText(const QString& strField);

// Recipe text to field text: "\r\n", a lone "\r" and a lone "\n" each become
// one paragraph separator.
QString RecipeToFieldText(const QString& strRecipe);

// Field text as a cut, copy or drag gives it to other programs: each
// paragraph or line separator a line feed, every other character as it is,
// no-break spaces included.
QString FieldToPlainText(const QString& strField);

// Text typed or pasted into a one-line field: each line break becomes a space,
// so nothing pasted is lost and the name stays on one line.
QString ToOneLine(const QString& strField);
