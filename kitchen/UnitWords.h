#pragma once

#include <QString>
#include <QStringView>

struct Unit;

// The words a recipe writes its units with, in Russian and English, and
// Meal-Master's two-letter codes as the import leaves them ("1 1/2 c Flour",
// "1 ст Сахар"). Matching ignores case but for the codes "t" (teaspoon) and
// "T" (tablespoon); an abbreviation takes its dot along ("шт.", "ст.л."),
// and "ст. л.", "ст.л." and "ст л" are one word whatever the spacing.
class UnitWords
{
public:
    enum Language { Russian, English };

    struct Match {
        const Unit* unit = nullptr;
        qsizetype length = 0; // characters of text the word takes
        Language language = Russian;
        bool code = false;    // a bare code or letter that only a column of amounts makes a unit
        explicit operator bool() const { return unit != nullptr; }
    };

    // The longest unit word at pos that ends where a word ends; codes only
    // when allowCodes (right after the amount at the head of an ingredient
    // line, never in running text). joined: the word may follow a letter, as
    // in "полстакана".
    static Match At(QStringView text, qsizetype pos, bool allowCodes, bool joined = false);

    // The written unit with each word that declines ("стакан", "столовая
    // ложка", "cup") in the form a number asks for: "2 стакана", "5
    // стаканов", "1,5 стакана", "2 cups". Abbreviations and codes stay.
    static QString Agree(QStringView written, double value);

    // The short word of a metric unit ("г", "мл"; "g", "ml").
    static QString MetricWord(const Unit& unit, Language language);

    // Which form a Russian noun takes after a number: 1 and 21 стакан, 2 to
    // 4 стакана, 5 and 11 стаканов, a fraction стакана.
    enum Agreement { One, Few, Many, Part };
    static Agreement RussianAgreement(double value);
};
