#include "kitchen/Density.h"
#include "kitchen/TextChars.h"

#include <QString>

namespace {

// A stem matches a word that begins with it and has at most `ending` more
// letters, so "мук" reads "мука", "муки", "муку" but not "мукомол".
struct Row {
    const char16_t* stems[3];
    int ending;
    double gramsPerMl;
    bool liquid;
};

// More specific rows first: "сахарная пудра" before "сахар", "рисовая мука"
// is flour.
const Row kRows[] = {
    {{u"пудр", nullptr, nullptr}, 2, 0.55, false},
    {{u"powdered", u"icing", u"confectioner"}, 4, 0.5, false},
    {{u"мук", u"flour", nullptr}, 2, 0.6, false},
    {{u"сахар", u"sugar", nullptr}, 2, 0.85, false},
    {{u"сол", u"salt", nullptr}, 1, 1.25, false},
    {{u"рис", u"rice", nullptr}, 2, 0.85, false},
    {{u"хлопь", u"oats", u"oatmeal"}, 2, 0.4, false},
    {{u"круп", u"гречк", u"пшен"}, 2, 0.8, false},
    {{u"манк", u"манн", nullptr}, 2, 0.75, false},
    {{u"молок", u"milk", nullptr}, 1, 1.03, true},
    {{u"вод", u"water", nullptr}, 1, 1.0, true},
    {{u"масл", u"oil", nullptr}, 1, 0.92, true},
    {{u"butter", nullptr, nullptr}, 0, 0.95, false},
    {{u"мёд", u"мед", u"honey"}, 2, 1.4, false},
    {{u"сметан", u"sour", nullptr}, 2, 1.05, false},
};

bool Matches(QStringView word, const char16_t* stem, int ending)
{
    const QStringView s(stem);
    return word.size() >= s.size() && word.size() <= s.size() + ending
        && word.left(s.size()).compare(s, Qt::CaseInsensitive) == 0;
}

} // namespace

Density::Entry Density::Of(QStringView item)
{
    // The words of the item, up to eight of them.
    QStringView words[8];
    int count = 0;
    for (qsizetype i = 0; i < item.size() && count < 8;) {
        if (!TextChars::IsLetter(item[i])) {
            ++i;
            continue;
        }
        qsizetype end = i;
        while (end < item.size() && TextChars::IsLetter(item[end]))
            ++end;
        words[count++] = item.mid(i, end - i);
        i = end;
    }
    for (const Row& row : kRows) {
        for (int w = 0; w < count; ++w) {
            for (const char16_t* stem : row.stems) {
                if (!stem || !Matches(words[w], stem, row.ending))
                    continue;
                // Butter is fat that is solid, oil the liquid kind.
                if (row.liquid && (QStringView(stem) == u"масл")) {
                    bool butter = false;
                    for (int k = 0; k < count; ++k)
                        butter = butter || words[k].startsWith(u"сливоч", Qt::CaseInsensitive)
                            || words[k].startsWith(u"топлён", Qt::CaseInsensitive);
                    if (butter)
                        return Entry{0.95, false};
                }
                return Entry{row.gramsPerMl, row.liquid};
            }
        }
    }
    return Entry();
}
