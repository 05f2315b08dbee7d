/*
 * Reduces the text of an ingredient to a sorted set of word stems and looks that set up in a
 * built-in table for a department and a display name. Of hands the text to Table::Fold, which has
 * Stems cut it into words and StemWord take off the endings, then drops ignored words and swaps
 * synonyms. The table's own phrases go through the same Fold when it is built, so both sides
 * compare stem by stem. The table is built once and shared between threads, while the stemmers are
 * kept per thread.
 */
#include "kitchen/ItemWords.h"

#include "kitchen/TextChars.h"

#include <QHash>
#include <QSet>

#include <libstemmer.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

// The department of an item, found by its words: a phrase of the table
// names an item whose words include all of the phrase's. The phrase is
// written as the list shows the item.
struct Row {
    // Table folds a copy for matching, while this spelling becomes Item::name, so its case, ё and
    // word order are what a caller gets. It needs at least one word that kIgnored does not drop: a
    // phrase without stems would be included in every item.
    const char16_t* phrase;
    ItemWords::Group group;
};

using G = ItemWords::Group;

// Length needs no care here, since Table sorts the phrases by their number of stems; among phrases
// with equally many stems the earlier row wins. One form of a word is enough, as the stems absorb
// endings and word order; where the stem itself changes, kSameThing needs a pair.
const Row kRows[] = {
    // More words first wherever a shorter phrase would say otherwise.
    {u"масло сливочное", G::Dairy}, {u"масло топлёное", G::Dairy},
    {u"масло растительное", G::Grocery}, {u"масло подсолнечное", G::Grocery}, {u"масло оливковое", G::Grocery}, {u"сгущённое молоко", G::Grocery},
    {u"кокосовое молоко", G::Grocery}, {u"перец болгарский", G::Produce}, {u"перец сладкий", G::Produce},
    {u"перец чили", G::Produce}, {u"перец чёрный", G::Spices}, {u"перец молотый", G::Spices},
    {u"лук зелёный", G::Produce}, {u"лавровый лист", G::Spices}, {u"мускатный орех", G::Spices},
    {u"томатная паста", G::Grocery}, {u"соевый соус", G::Grocery}, {u"овсяные хлопья", G::Grocery},
    {u"панировочные сухари", G::Grocery}, {u"крабовые палочки", G::MeatFish}, {u"куриное филе", G::MeatFish},
    {u"sour cream", G::Dairy}, {u"bell pepper", G::Produce}, {u"black pepper", G::Spices},
    {u"olive oil", G::Grocery}, {u"baking powder", G::Grocery}, {u"baking soda", G::Grocery},
    {u"soy sauce", G::Grocery}, {u"green onion", G::Produce}, {u"bay leaf", G::Spices},
    {u"peanut butter", G::Grocery}, {u"coconut milk", G::Grocery},

    {u"картофель", G::Produce}, {u"морковь", G::Produce}, {u"лук", G::Produce}, {u"чеснок", G::Produce},
    {u"помидоры", G::Produce}, {u"огурцы", G::Produce}, {u"капуста", G::Produce}, {u"свёкла", G::Produce},
    {u"кабачок", G::Produce}, {u"баклажан", G::Produce}, {u"тыква", G::Produce}, {u"редис", G::Produce},
    {u"сельдерей", G::Produce}, {u"петрушка", G::Produce}, {u"укроп", G::Produce}, {u"кинза", G::Produce},
    {u"базилик", G::Produce}, {u"зелень", G::Produce}, {u"шпинат", G::Produce}, {u"салат", G::Produce},
    {u"грибы", G::Produce}, {u"шампиньоны", G::Produce}, {u"лимон", G::Produce}, {u"лайм", G::Produce},
    {u"апельсин", G::Produce}, {u"мандарин", G::Produce}, {u"яблоки", G::Produce}, {u"груша", G::Produce},
    {u"бананы", G::Produce}, {u"клубника", G::Produce}, {u"малина", G::Produce}, {u"вишня", G::Produce},
    {u"ягоды", G::Produce}, {u"виноград", G::Produce}, {u"авокадо", G::Produce}, {u"имбирь", G::Produce},
    {u"щавель", G::Produce}, {u"слива", G::Produce}, {u"горошек", G::Produce}, {u"фрукты", G::Produce},
    {u"овощи", G::Produce}, {u"potatoes", G::Produce}, {u"carrots", G::Produce}, {u"onions", G::Produce},
    {u"garlic", G::Produce}, {u"tomatoes", G::Produce}, {u"cucumber", G::Produce}, {u"cabbage", G::Produce},
    {u"beets", G::Produce}, {u"zucchini", G::Produce}, {u"eggplant", G::Produce}, {u"pumpkin", G::Produce},
    {u"celery", G::Produce}, {u"parsley", G::Produce}, {u"dill", G::Produce}, {u"cilantro", G::Produce},
    {u"basil", G::Produce}, {u"spinach", G::Produce}, {u"lettuce", G::Produce}, {u"mushrooms", G::Produce},
    {u"lemon", G::Produce}, {u"lime", G::Produce}, {u"orange", G::Produce}, {u"apples", G::Produce},
    {u"bananas", G::Produce}, {u"berries", G::Produce}, {u"strawberries", G::Produce}, {u"ginger", G::Produce},
    {u"avocado", G::Produce}, {u"peas", G::Produce},

    {u"мясо", G::MeatFish}, {u"говядина", G::MeatFish}, {u"свинина", G::MeatFish}, {u"баранина", G::MeatFish},
    {u"телятина", G::MeatFish}, {u"курица", G::MeatFish}, {u"фарш", G::MeatFish}, {u"грудка", G::MeatFish},
    {u"окорочка", G::MeatFish}, {u"индейка", G::MeatFish}, {u"утка", G::MeatFish}, {u"печень", G::MeatFish},
    {u"колбаса", G::MeatFish}, {u"сосиски", G::MeatFish}, {u"ветчина", G::MeatFish}, {u"бекон", G::MeatFish},
    {u"сало", G::MeatFish}, {u"рыба", G::MeatFish}, {u"лосось", G::MeatFish}, {u"сёмга", G::MeatFish},
    {u"треска", G::MeatFish}, {u"минтай", G::MeatFish}, {u"скумбрия", G::MeatFish}, {u"сельдь", G::MeatFish},
    {u"тунец", G::MeatFish}, {u"креветки", G::MeatFish}, {u"кальмары", G::MeatFish}, {u"мидии", G::MeatFish},
    {u"форель", G::MeatFish}, {u"beef", G::MeatFish}, {u"pork", G::MeatFish}, {u"lamb", G::MeatFish},
    {u"chicken", G::MeatFish}, {u"turkey", G::MeatFish}, {u"bacon", G::MeatFish}, {u"ham", G::MeatFish},
    {u"sausage", G::MeatFish}, {u"fish", G::MeatFish}, {u"salmon", G::MeatFish}, {u"cod", G::MeatFish},
    {u"tuna", G::MeatFish}, {u"shrimp", G::MeatFish}, {u"prawns", G::MeatFish}, {u"meat", G::MeatFish},

    {u"молоко", G::Dairy}, {u"кефир", G::Dairy}, {u"сметана", G::Dairy}, {u"сливки", G::Dairy},
    {u"творог", G::Dairy}, {u"сыр", G::Dairy}, {u"йогурт", G::Dairy}, {u"ряженка", G::Dairy},
    {u"яйца", G::Dairy}, {u"брынза", G::Dairy}, {u"моцарелла", G::Dairy}, {u"пармезан", G::Dairy},
    {u"маргарин", G::Dairy}, {u"milk", G::Dairy}, {u"cream", G::Dairy}, {u"butter", G::Dairy},
    {u"cheese", G::Dairy}, {u"yogurt", G::Dairy}, {u"eggs", G::Dairy},

    {u"мука", G::Grocery}, {u"сахар", G::Grocery}, {u"рис", G::Grocery}, {u"гречка", G::Grocery},
    {u"крупа", G::Grocery}, {u"макароны", G::Grocery}, {u"спагетти", G::Grocery}, {u"вермишель", G::Grocery},
    {u"лапша", G::Grocery}, {u"манка", G::Grocery}, {u"пшено", G::Grocery}, {u"фасоль", G::Grocery},
    {u"горох", G::Grocery}, {u"чечевица", G::Grocery}, {u"масло", G::Grocery}, {u"уксус", G::Grocery},
    {u"крахмал", G::Grocery}, {u"разрыхлитель", G::Grocery}, {u"сода", G::Grocery}, {u"дрожжи", G::Grocery},
    {u"мёд", G::Grocery}, {u"варенье", G::Grocery}, {u"шоколад", G::Grocery}, {u"какао", G::Grocery},
    {u"кофе", G::Grocery}, {u"чай", G::Grocery}, {u"орехи", G::Grocery}, {u"миндаль", G::Grocery},
    {u"изюм", G::Grocery}, {u"курага", G::Grocery}, {u"чернослив", G::Grocery}, {u"кетчуп", G::Grocery},
    {u"майонез", G::Grocery}, {u"горчица", G::Grocery}, {u"хлеб", G::Grocery}, {u"батон", G::Grocery},
    {u"сухари", G::Grocery}, {u"кукуруза", G::Grocery}, {u"оливки", G::Grocery}, {u"маслины", G::Grocery},
    {u"желатин", G::Grocery}, {u"ванилин", G::Grocery}, {u"сгущёнка", G::Grocery}, {u"flour", G::Grocery},
    {u"sugar", G::Grocery}, {u"rice", G::Grocery}, {u"pasta", G::Grocery}, {u"noodles", G::Grocery},
    {u"oats", G::Grocery}, {u"beans", G::Grocery}, {u"lentils", G::Grocery}, {u"oil", G::Grocery},
    {u"vinegar", G::Grocery}, {u"starch", G::Grocery}, {u"yeast", G::Grocery}, {u"honey", G::Grocery},
    {u"chocolate", G::Grocery}, {u"cocoa", G::Grocery}, {u"coffee", G::Grocery}, {u"tea", G::Grocery},
    {u"nuts", G::Grocery}, {u"almonds", G::Grocery}, {u"raisins", G::Grocery}, {u"bread", G::Grocery},
    {u"breadcrumbs", G::Grocery}, {u"ketchup", G::Grocery}, {u"mayonnaise", G::Grocery},
    {u"mustard", G::Grocery},

    {u"соль", G::Spices}, {u"перец", G::Spices}, {u"паприка", G::Spices}, {u"корица", G::Spices},
    {u"гвоздика", G::Spices}, {u"куркума", G::Spices}, {u"карри", G::Spices}, {u"кориандр", G::Spices},
    {u"зира", G::Spices}, {u"тмин", G::Spices}, {u"орегано", G::Spices}, {u"розмарин", G::Spices},
    {u"тимьян", G::Spices}, {u"чабрец", G::Spices}, {u"ваниль", G::Spices}, {u"приправа", G::Spices},
    {u"специи", G::Spices}, {u"хмели-сунели", G::Spices}, {u"salt", G::Spices}, {u"pepper", G::Spices},
    {u"paprika", G::Spices}, {u"cinnamon", G::Spices}, {u"nutmeg", G::Spices}, {u"cumin", G::Spices},
    {u"turmeric", G::Spices}, {u"curry", G::Spices}, {u"oregano", G::Spices}, {u"thyme", G::Spices},
    {u"rosemary", G::Spices}, {u"vanilla", G::Spices},
};

// Words that name one thing, the first taken as the second: a piece of it,
// or a form whose vowel the ending drops.
const char16_t* const kSameThing[][2] = {
    {u"луковица", u"лук"},       {u"луковка", u"лук"},         {u"морковка", u"морковь"},
    {u"картофелина", u"картофель"}, {u"картошка", u"картофель"}, {u"яиц", u"яйцо"},
    {u"перец", u"перца"},        {u"огурец", u"огурцы"},       {u"томаты", u"помидоры"},
    {u"чесночок", u"чеснок"},    {u"сгущенка", u"сгущенное молоко"},
};

// What tells one size or freshness of a thing from another, which the
// shop does not.
const char16_t* const kIgnored[] = {
    u"крупный", u"крупная", u"средний", u"средняя", u"небольшой", u"небольшая", u"большой", u"большая",
    u"мелкий", u"мелкая", u"свежий", u"свежая", u"свежие", u"репчатый", u"large", u"medium", u"small",
    u"fresh", u"of",
};

// Owns one Snowball stemmer for one language. The handle has a working buffer that each call
// overwrites, hence one object per thread in StemWord.
class Stemmer
{
public:
    // sb_stemmer_new gives null for a language or encoding it does not know, or when memory runs
    // out. Stem then hands words back unchanged, so items still match by their exact word forms.
    explicit Stemmer(const char* language) : m_stemmer(sb_stemmer_new(language, "UTF_8")) {}
    ~Stemmer()
    {
        if (m_stemmer)
            sb_stemmer_delete(m_stemmer);
    }
    // A copy would delete the same handle a second time.
    Stemmer(const Stemmer&) = delete;
    Stemmer& operator=(const Stemmer&) = delete;

    // Expects a word already in lower case, as Snowball's algorithms do; Stems sees to that.
    QString Stem(const QString& word)
    {
        if (!m_stemmer)
            return word;
        const QByteArray utf8 = word.toUtf8();
        const sb_symbol* stem =
            sb_stemmer_stem(m_stemmer, reinterpret_cast<const sb_symbol*>(utf8.constData()), int(utf8.size()));
        if (!stem)
            return word;  // out of memory in the stemmer: the word as it is
        // The stem lies in the stemmer's own buffer and lasts only until its next call, so it is
        // copied into a QString here. The length is in UTF-8 bytes, not letters.
        return QString::fromUtf8(reinterpret_cast<const char*>(stem), sb_stemmer_length(m_stemmer));
    }

private:
    sb_stemmer* m_stemmer;
};

// A stemmer is no use to two threads at once.
QString StemWord(const QString& word)
{
    // Made on a thread's first call and freed when the thread ends, so stemming needs no lock.
    thread_local Stemmer russian("russian");
    thread_local Stemmer english("english");
    // The first letter alone picks the language: U+0400 to U+052F goes to Russian, everything else
    // to English. The word must not be empty, which Stems ensures by starting a word only at a
    // letter.
    const bool cyrillic = word.front().unicode() >= 0x0400 && word.front().unicode() < 0x0530;
    return (cyrillic ? russian : english).Stem(word);
}

// The item's words in lower case, ё as е, each stemmed; at most 16 of them.
std::vector<QString> Stems(QStringView text)
{
    std::vector<QString> stems;
    // The limit counts stems kept, so an overlong word uses up none of the 16. Words after the
    // sixteenth have no say in the key or the department.
    for (qsizetype i = 0; i < text.size() && stems.size() < 16;) {
        if (!TextChars::IsLetter(text[i])) {
            ++i;
            continue;
        }
        QString word;
        while (i < text.size() && TextChars::IsLetter(text[i])) {
            // Lowering has to come first: Ё (U+0401) becomes ё (U+0451) and only then е (U+0435),
            // so "Свёкла" and "свекла" give one stem.
            QChar c = TextChars::ToLower(text[i++]);
            if (c == QChar(0x0451))
                c = QChar(0x0435);
            word += c;
        }
        // A word longer than any item's is no item word.
        if (word.size() <= 40)
            stems.push_back(StemWord(word));
    }
    return stems;
}

// The rows and word lists above in folded form. Nothing changes after the constructor, and the
// lookups are const, so threads can read it together.
struct Table {
    struct Phrase {
        std::vector<QString> stems; // sorted, without repeats
        ItemWords::Group group;
        QString name;
    };
    std::vector<Phrase> phrases;  // most words first
    QHash<QString, QString> same; // a stem taken as another
    QSet<QString> ignored;

    // The ignored words and synonyms are filled in before the phrases, because Fold reads both. A
    // phrase folded earlier could keep a stem that an item's text loses, and would then fail to
    // match.
    Table()
    {
        // Only the first stem is taken, so each entry must be a single word with a letter in it;
        // the same goes for the left side of kSameThing. As stems are stored, "крупных" is ignored
        // along with "крупный".
        for (const char16_t* word : kIgnored)
            ignored.insert(Stems(QStringView(word)).front());
        for (const auto& pair : kSameThing) {
            const std::vector<QString> to = Stems(QStringView(pair[1]));
            // The right side may have several words: "сгущенка" is stored with the two stems of
            // "сгущенное молоко", joined by a space at which Fold splits them again.
            QString joined;
            for (const QString& s : to)
                joined += (joined.isEmpty() ? QString() : QStringLiteral(" ")) + s;
            same.insert(Stems(QStringView(pair[0])).front(), joined);
        }
        for (const Row& row : kRows)
            phrases.push_back({Fold(QStringView(row.phrase)), row.group, QString::fromUtf16(row.phrase)});
        // Of stops at the first phrase that fits, so "масло сливочное" (dairy) must be tried
        // before "масло" (grocery). The count is taken after folding, so "сгущёнка" ranks among
        // the phrases of two stems. The sort is stable to keep the order of kRows between equals.
        std::stable_sort(phrases.begin(), phrases.end(),
                         [](const Phrase& a, const Phrase& b) { return a.stems.size() > b.stems.size(); });
    }

    // Item texts and table phrases both pass through here, so a change to the rules reaches both
    // sides alike. The result is empty for a text without letters or with ignored words only.
    std::vector<QString> Fold(QStringView text) const
    {
        std::vector<QString> folded;
        for (const QString& stem : Stems(text)) {
            if (ignored.contains(stem))
                continue;
            // One step only: a replacement is not looked up again, so the right side of a pair
            // must already be the final form. For example, "яиц" is its own stem and is swapped
            // for "яйц", which "яйца" and "яйцо" have too.
            const auto it = same.constFind(stem);
            if (it == same.constEnd()) {
                folded.push_back(stem);
                continue;
            }
            for (const QString& part : it->split(u' '))
                folded.push_back(part);
        }
        // std::includes in Of needs both lists in the same sorted order, and the test for an exact
        // match needs them free of repeats as well.
        std::sort(folded.begin(), folded.end());
        folded.erase(std::unique(folded.begin(), folded.end()), folded.end());
        return folded;
    }
};

const Table& TheTable()
{
    // Built on the first call; the language makes other threads that arrive meanwhile wait until
    // it is complete.
    static const Table table;
    return table;
}

} // namespace

// The key is made from all the stems whether or not the table knows the item, so an unknown item
// still comes together with its other forms, under Other and without a name.
ItemWords::Item ItemWords::Of(QStringView text)
{
    const Table& table = TheTable();
    const std::vector<QString> stems = table.Fold(text);
    Item item;
    // The stems are sorted, so "сливочное масло" and "масла сливочного" both give "масл сливочн".
    for (const QString& stem : stems)
        item.key += (item.key.isEmpty() ? QString() : QStringLiteral(" ")) + stem;
    if (stems.empty())
        return item;
    for (const Table::Phrase& phrase : table.phrases) {
        if (!std::includes(stems.begin(), stems.end(), phrase.stems.begin(), phrase.stems.end()))
            continue;
        item.group = phrase.group;
        // The name is given only when the phrase covers the whole item. "Масло сливочное
        // несолёное" gets the department of "масло сливочное" but an empty name, so a caller can
        // tell that the table's name would lose a word.
        if (phrase.stems == stems)
            item.name = phrase.name;
        // Stops even without a name, since the phrases that follow have no more stems than this
        // one: "перец болгарский красный" is produce, and going on to "перец" would turn it into
        // spices.
        break;
    }
    return item;
}

QString ItemWords::GroupName(Group group)
{
    // Other and GroupCount, which is a count and no department, both fall to the default.
    switch (group) {
    case Produce: return QStringLiteral("овощи и фрукты");
    case MeatFish: return QStringLiteral("мясо и рыба");
    case Dairy: return QStringLiteral("молочное");
    case Grocery: return QStringLiteral("бакалея");
    case Spices: return QStringLiteral("специи");
    default: return QStringLiteral("прочее");
    }
}
