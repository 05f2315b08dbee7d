/*
 * Cuts a typed line at its list keywords and reads each stretch by the keyword before it: words
 * and #tags ahead of the first, comma-parted items after one. Words are folded and stemmed as they
 * are read. Parse marks an unfinished last word only at the end, when it stands at the back of its
 * list.
 */
#include "find/FindQuery.h"

#include "find/TextFolding.h"
#include "find/WordStemmer.h"

#include <QRegularExpression>

namespace {

FindQuery::Term MakeTerm(const QString& word, WordStemmer& stemmer)
{
    return {word, stemmer.Stem(word), false};
}

FindQuery::Item MakeItem(QStringView text, WordStemmer& stemmer)
{
    FindQuery::Item item;
    TextFolding::ForEachWord(text, [&](const QString& word) { item.push_back(MakeTerm(word, stemmer)); });
    return item;
}

// Plain words and #tags of a stretch of the query.
void ReadWords(QStringView text, WordStemmer& stemmer, FindQuery& query)
{
    for (QStringView token : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        token = token.trimmed();
        // A tag ends at the next space: "#main dish" is the tag "main" and the word "dish". A lone
        // # adds nothing.
        if (token.startsWith(QLatin1Char('#'))) {
            const QString tag = TextFolding::Fold(token.mid(1));
            if (!tag.isEmpty())
                query.tags.push_back(MakeTerm(tag, stemmer));
            continue;
        }
        TextFolding::ForEachWord(token, [&](const QString& word) { query.words.push_back(MakeTerm(word, stemmer)); });
    }
}

void ReadList(QStringView text, WordStemmer& stemmer, std::vector<FindQuery::Item>& items)
{
    // Parts without a word, as after a trailing comma, are dropped. Every stored item thus has a
    // term, which Parse relies on when it calls back() on one.
    for (QStringView part : text.split(QLatin1Char(','))) {
        FindQuery::Item item = MakeItem(part, stemmer);
        if (!item.empty())
            items.push_back(std::move(item));
    }
}

} // namespace

FindQuery FindQuery::Parse(const QString& text, WordStemmer& stemmer, bool typing)
{
    // The lookbehind keeps "шесть:" from being read as "есть:"; it needs the Unicode option for \w
    // to cover Cyrillic letters.
    static const QRegularExpression keyword(QStringLiteral("(?<![\\w])(есть|без)\\s*:"),
                                            QRegularExpression::CaseInsensitiveOption
                                                | QRegularExpression::UseUnicodePropertiesOption);
    FindQuery query;
    const QStringView whole(text);
    qsizetype start = 0;
    std::vector<Item>* list = nullptr;
    auto take = [&](qsizetype end) {
        const QStringView part = whole.mid(start, end - start);
        if (list)
            ReadList(part, stemmer, *list);
        else
            ReadWords(part, stemmer, query);
    };
    QRegularExpressionMatchIterator it = keyword.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        // Must come before list changes, as this stretch belongs to the previous keyword. In "суп
        // есть: соль без: лук" the second match files "соль" under has.
        take(match.capturedStart());
        list = match.captured(1).compare(QStringLiteral("есть"), Qt::CaseInsensitive) == 0 ? &query.has
                                                                                          : &query.without;
        start = match.capturedEnd();
    }
    take(text.size());

    // Only a word still being typed may be unfinished: one at the very end.
    if (typing && !text.isEmpty() && text.back().isLetterOrNumber()) {
        // A #tag at the end leaves this null: in "суп #ост" words.back() is "суп", which is
        // already finished.
        Term* last = nullptr;
        if (list == &query.has && !query.has.empty())
            last = &query.has.back().back();
        else if (list == &query.without && !query.without.empty())
            last = &query.without.back().back();
        else if (!list && !query.words.empty() && !text.section(QLatin1Char(' '), -1).startsWith(QLatin1Char('#')))
            last = &query.words.back();
        if (last)
            last->prefix = true;
    }
    return query;
}
