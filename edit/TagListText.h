#pragma once

#include <QString>
#include <QStringList>

// A recipe's tags as one line of the recipe sheet: "постное, на праздник,
// быстро".
namespace TagListText {

// The tags of a line: split at commas and semicolons, spaces at their ends
// and inside them made single, empty ones left out, and a tag met again
// (case aside) taken once.
QStringList Parse(const QString& line);
QString Join(const QStringList& tags);

} // namespace TagListText
