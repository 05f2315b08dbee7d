/*
 * Finds unit words in recipe text and rewrites them to agree with a number. The tables below are
 * turned once, on first use, into an index that the lookups then only read. At takes the list for
 * a first letter and picks the longest form that fits at a position; Agree looks a word up in the
 * index's map to find its row in the declension tables, then takes the form the value asks for. A
 * new word that declines needs an entry among the forms to be recognised and a row in a declension
 * table to be inflected.
 */
#include "kitchen/UnitWords.h"

#include "kitchen/Unit.h"
#include "kitchen/TextChars.h"

#include <QHash>

#include <cmath>
#include <vector>

namespace {

// Word is the absence of the other bits, so it can't be tested with &. Abbrev lets a match take
// the dot that follows, Code keeps a form out unless the caller allows codes, and CaseSensitive
// compares letters as written.
enum Flags { Word = 0, Abbrev = 1, Code = 2, CaseSensitive = 4 };

// One spelling and the id of the unit it stands for. The text has to be lower case unless the form
// is CaseSensitive, because matching lowers only the recipe's letters, and the id must be one that
// Unit::ById knows.
struct Form {
    const char16_t* text;
    const char* unit;
    int flags;
};

// A space in a form stands for any run of spaces in the text, none at all
// after a dot ("ст. л" reads "ст.л." too).
const Form kForms[] = {
    // Russian.
    {u"г", "g", Abbrev}, {u"гр", "g", Abbrev}, {u"грамм", "g", Word}, {u"грамма", "g", Word},
    {u"граммов", "g", Word}, {u"граммы", "g", Word},
    {u"кг", "kg", Abbrev}, {u"килограмм", "kg", Word}, {u"килограмма", "kg", Word},
    {u"килограммов", "kg", Word}, {u"кило", "kg", Word},
    {u"мг", "mg", Abbrev}, {u"миллиграмм", "mg", Word}, {u"миллиграмма", "mg", Word},
    {u"миллиграммов", "mg", Word},
    {u"мл", "ml", Abbrev}, {u"миллилитр", "ml", Word}, {u"миллилитра", "ml", Word},
    {u"миллилитров", "ml", Word}, {u"миллилитры", "ml", Word},
    {u"л", "l", Abbrev}, {u"литр", "l", Word}, {u"литра", "l", Word}, {u"литров", "l", Word},
    {u"литры", "l", Word},
    {u"дл", "dl", Abbrev},
    {u"ст. л", "tbsp", Abbrev}, {u"ст л", "tbsp", Abbrev}, {u"стол. л", "tbsp", Abbrev},
    {u"ст. ложка", "tbsp", Word}, {u"ст. ложки", "tbsp", Word}, {u"ст. ложек", "tbsp", Word},
    {u"ст. ложку", "tbsp", Word}, {u"стол. ложка", "tbsp", Word}, {u"стол. ложки", "tbsp", Word},
    {u"стол. ложек", "tbsp", Word},
    {u"столовая ложка", "tbsp", Word}, {u"столовые ложки", "tbsp", Word},
    {u"столовых ложек", "tbsp", Word}, {u"столовой ложки", "tbsp", Word}, {u"столовую ложку", "tbsp", Word},
    {u"ч. л", "tsp", Abbrev}, {u"ч л", "tsp", Abbrev}, {u"чайн. л", "tsp", Abbrev},
    {u"ч. ложка", "tsp", Word}, {u"ч. ложки", "tsp", Word}, {u"ч. ложек", "tsp", Word},
    {u"ч. ложку", "tsp", Word}, {u"чайн. ложка", "tsp", Word}, {u"чайн. ложки", "tsp", Word},
    {u"чайн. ложек", "tsp", Word}, {u"чайн. ложку", "tsp", Word},
    {u"чайная ложка", "tsp", Word}, {u"чайные ложки", "tsp", Word}, {u"чайных ложек", "tsp", Word},
    {u"чайной ложки", "tsp", Word}, {u"чайную ложку", "tsp", Word},
    {u"дес. л", "dsp", Abbrev}, {u"дес. ложка", "dsp", Word}, {u"дес. ложки", "dsp", Word},
    {u"дес. ложек", "dsp", Word}, {u"десертная ложка", "dsp", Word}, {u"десертные ложки", "dsp", Word},
    {u"десертных ложек", "dsp", Word}, {u"десертной ложки", "dsp", Word}, {u"десертную ложку", "dsp", Word},
    {u"стакан", "glass", Word}, {u"стакана", "glass", Word}, {u"стаканов", "glass", Word},
    {u"стаканы", "glass", Word}, {u"стак", "glass", Abbrev}, {u"ст", "glass", Abbrev},
    {u"чашка", "cup", Word}, {u"чашки", "cup", Word}, {u"чашек", "cup", Word}, {u"чашку", "cup", Word},
    {u"плитка", "piece", Word}, {u"плитки", "piece", Word}, {u"плиток", "piece", Word},
    {u"тушка", "piece", Word}, {u"тушки", "piece", Word}, {u"тушек", "piece", Word},
    {u"шт", "piece", Abbrev}, {u"штука", "piece", Word}, {u"штуки", "piece", Word},
    {u"штук", "piece", Word}, {u"штуку", "piece", Word},
    {u"зубчик", "clove", Word}, {u"зубчика", "clove", Word}, {u"зубчиков", "clove", Word},
    {u"зуб", "clove", Abbrev}, {u"зубч", "clove", Abbrev},
    {u"долька", "clove", Word}, {u"дольки", "clove", Word}, {u"долек", "clove", Word},
    {u"пучок", "bunch", Word}, {u"пучка", "bunch", Word}, {u"пучков", "bunch", Word},
    {u"пуч", "bunch", Abbrev},
    {u"ломтик", "slice", Word}, {u"ломтика", "slice", Word}, {u"ломтиков", "slice", Word},
    {u"щепотка", "pinch", Word}, {u"щепотки", "pinch", Word}, {u"щепоток", "pinch", Word},
    {u"щепотку", "pinch", Word}, {u"щеп", "pinch", Abbrev},
    {u"капля", "drop", Word}, {u"капли", "drop", Word}, {u"капель", "drop", Word},
    {u"кап", "drop", Abbrev},
    {u"банка", "can", Word}, {u"банки", "can", Word}, {u"банок", "can", Word}, {u"банку", "can", Word},
    {u"бан", "can", Abbrev},
    {u"пачка", "pack", Word}, {u"пачки", "pack", Word}, {u"пачек", "pack", Word}, {u"пачку", "pack", Word},
    {u"упаковка", "pack", Word}, {u"упаковки", "pack", Word}, {u"упаковок", "pack", Word},
    {u"упаковку", "pack", Word}, {u"уп", "pack", Abbrev}, {u"упак", "pack", Abbrev},
    {u"пакетик", "pack", Word}, {u"пакетика", "pack", Word}, {u"пакетиков", "pack", Word},
    {u"веточка", "sprig", Word}, {u"веточки", "sprig", Word}, {u"веточек", "sprig", Word},
    {u"веточку", "sprig", Word},
    {u"кочан", "head", Word}, {u"кочана", "head", Word}, {u"кочанов", "head", Word},
    {u"головка", "head", Word}, {u"головки", "head", Word}, {u"головок", "head", Word},
    {u"головку", "head", Word},
    {u"унция", "oz", Word}, {u"унции", "oz", Word}, {u"унций", "oz", Word},
    {u"фунт", "lb", Word}, {u"фунта", "lb", Word}, {u"фунтов", "lb", Word},
    // English.
    {u"g", "g", Abbrev}, {u"gr", "g", Abbrev}, {u"gram", "g", Word}, {u"grams", "g", Word},
    {u"gramme", "g", Word}, {u"grammes", "g", Word},
    {u"kg", "kg", Abbrev}, {u"kgs", "kg", Abbrev}, {u"kilogram", "kg", Word}, {u"kilograms", "kg", Word},
    {u"mg", "mg", Abbrev},
    {u"oz", "oz", Abbrev}, {u"ounce", "oz", Word}, {u"ounces", "oz", Word},
    {u"lb", "lb", Abbrev}, {u"lbs", "lb", Abbrev}, {u"pound", "lb", Word}, {u"pounds", "lb", Word},
    {u"ml", "ml", Abbrev}, {u"milliliter", "ml", Word}, {u"milliliters", "ml", Word},
    {u"millilitre", "ml", Word}, {u"millilitres", "ml", Word},
    {u"l", "l", Abbrev}, {u"liter", "l", Word}, {u"liters", "l", Word}, {u"litre", "l", Word},
    {u"litres", "l", Word},
    {u"dl", "dl", Abbrev},
    {u"tsp", "tsp", Abbrev}, {u"tsps", "tsp", Abbrev}, {u"teaspoon", "tsp", Word},
    {u"teaspoons", "tsp", Word}, {u"ts", "tsp", Code}, {u"t", "tsp", Code | CaseSensitive},
    {u"tbsp", "tbsp", Abbrev}, {u"tbsps", "tbsp", Abbrev}, {u"tbs", "tbsp", Abbrev},
    {u"tbl", "tbsp", Abbrev}, {u"tablespoon", "tbsp", Word}, {u"tablespoons", "tbsp", Word},
    {u"tb", "tbsp", Code}, {u"T", "tbsp", Code | CaseSensitive},
    {u"cup", "cup", Word}, {u"cups", "cup", Word}, {u"c", "cup", Code},
    {u"fl oz", "fl_oz", Abbrev}, {u"fl. oz", "fl_oz", Abbrev}, {u"fluid ounce", "fl_oz", Word},
    {u"fluid ounces", "fl_oz", Word}, {u"fl", "fl_oz", Code},
    {u"pint", "pt", Word}, {u"pints", "pt", Word}, {u"pt", "pt", Abbrev},
    {u"quart", "qt", Word}, {u"quarts", "qt", Word}, {u"qt", "qt", Abbrev},
    {u"gallon", "gal", Word}, {u"gallons", "gal", Word}, {u"gal", "gal", Abbrev}, {u"ga", "gal", Code},
    {u"pinch", "pinch", Word}, {u"pinches", "pinch", Word}, {u"pn", "pinch", Code},
    {u"dash", "dash", Word}, {u"dashes", "dash", Word}, {u"ds", "dash", Code},
    {u"drop", "drop", Word}, {u"drops", "drop", Word}, {u"dr", "drop", Code},
    {u"clove", "clove", Word}, {u"cloves", "clove", Word},
    {u"can", "can", Word}, {u"cans", "can", Word}, {u"tin", "can", Word}, {u"tins", "can", Word},
    {u"cn", "can", Code},
    {u"package", "pack", Word}, {u"packages", "pack", Word}, {u"packet", "pack", Word},
    {u"packets", "pack", Word}, {u"pack", "pack", Word}, {u"packs", "pack", Word},
    {u"pkg", "pack", Abbrev}, {u"pkgs", "pack", Abbrev}, {u"pk", "pack", Code}, {u"ct", "pack", Code},
    {u"slice", "slice", Word}, {u"slices", "slice", Word}, {u"sl", "slice", Code},
    {u"bunch", "bunch", Word}, {u"bunches", "bunch", Word}, {u"bn", "bunch", Code},
    {u"sprig", "sprig", Word}, {u"sprigs", "sprig", Word},
    {u"stick", "piece", Word}, {u"sticks", "piece", Word},
    {u"head", "head", Word}, {u"heads", "head", Word},
    {u"piece", "piece", Word}, {u"pieces", "piece", Word}, {u"pc", "piece", Abbrev},
    {u"pcs", "piece", Abbrev}, {u"ea", "piece", Code},
    {u"sm", "piece", Code}, {u"md", "piece", Code}, {u"lg", "piece", Code},
};

// A word that declines, with its forms after 1, 2 to 4, 5 and more, and a
// fraction; a few more that read as the same word (the accusative after
// "добавить").
struct Family {
    // Indexed by UnitWords::Agreement, so the order One, Few, Many, Part must hold: for стакан,
    // forms[1] serves 2 and forms[3] serves 1,5.
    const char16_t* forms[4];
    // Recognised in the text but not used as a result, so граммов after 5 turns into грамм. An
    // unused slot is null.
    const char16_t* more[2];
};

// An adjective has a row of its own, so each word of столовая ложка is declined by itself: with 5
// they become столовых and ложек.
const Family kRussianFamilies[] = {
    {{u"грамм", u"грамма", u"грамм", u"грамма"}, {u"граммов", u"граммы"}},
    {{u"килограмм", u"килограмма", u"килограмм", u"килограмма"}, {u"килограммов", nullptr}},
    {{u"миллиграмм", u"миллиграмма", u"миллиграмм", u"миллиграмма"}, {u"миллиграммов", nullptr}},
    {{u"миллилитр", u"миллилитра", u"миллилитров", u"миллилитра"}, {u"миллилитры", nullptr}},
    {{u"литр", u"литра", u"литров", u"литра"}, {u"литры", nullptr}},
    {{u"ложка", u"ложки", u"ложек", u"ложки"}, {u"ложку", nullptr}},
    {{u"столовая", u"столовые", u"столовых", u"столовой"}, {u"столовую", nullptr}},
    {{u"чайная", u"чайные", u"чайных", u"чайной"}, {u"чайную", nullptr}},
    {{u"десертная", u"десертные", u"десертных", u"десертной"}, {u"десертную", nullptr}},
    {{u"стакан", u"стакана", u"стаканов", u"стакана"}, {u"стаканы", nullptr}},
    {{u"чашка", u"чашки", u"чашек", u"чашки"}, {u"чашку", nullptr}},
    {{u"штука", u"штуки", u"штук", u"штуки"}, {u"штуку", nullptr}},
    {{u"плитка", u"плитки", u"плиток", u"плитки"}, {u"плитку", nullptr}},
    {{u"тушка", u"тушки", u"тушек", u"тушки"}, {u"тушку", nullptr}},
    {{u"зубчик", u"зубчика", u"зубчиков", u"зубчика"}, {nullptr, nullptr}},
    {{u"долька", u"дольки", u"долек", u"дольки"}, {nullptr, nullptr}},
    {{u"пучок", u"пучка", u"пучков", u"пучка"}, {nullptr, nullptr}},
    {{u"ломтик", u"ломтика", u"ломтиков", u"ломтика"}, {nullptr, nullptr}},
    {{u"щепотка", u"щепотки", u"щепоток", u"щепотки"}, {u"щепотку", nullptr}},
    {{u"капля", u"капли", u"капель", u"капли"}, {nullptr, nullptr}},
    {{u"банка", u"банки", u"банок", u"банки"}, {u"банку", nullptr}},
    {{u"пачка", u"пачки", u"пачек", u"пачки"}, {u"пачку", nullptr}},
    {{u"упаковка", u"упаковки", u"упаковок", u"упаковки"}, {u"упаковку", nullptr}},
    {{u"пакетик", u"пакетика", u"пакетиков", u"пакетика"}, {nullptr, nullptr}},
    {{u"веточка", u"веточки", u"веточек", u"веточки"}, {u"веточку", nullptr}},
    {{u"кочан", u"кочана", u"кочанов", u"кочана"}, {nullptr, nullptr}},
    {{u"головка", u"головки", u"головок", u"головки"}, {u"головку", nullptr}},
    {{u"унция", u"унции", u"унций", u"унции"}, {nullptr, nullptr}},
    {{u"фунт", u"фунта", u"фунтов", u"фунта"}, {nullptr, nullptr}},
};

// Singular and plural.
const char16_t* const kEnglishPairs[][2] = {
    {u"gram", u"grams"}, {u"gramme", u"grammes"}, {u"kilogram", u"kilograms"}, {u"ounce", u"ounces"},
    {u"pound", u"pounds"}, {u"milliliter", u"milliliters"}, {u"millilitre", u"millilitres"},
    {u"liter", u"liters"}, {u"litre", u"litres"}, {u"teaspoon", u"teaspoons"},
    {u"tablespoon", u"tablespoons"}, {u"cup", u"cups"}, {u"pint", u"pints"}, {u"quart", u"quarts"},
    {u"gallon", u"gallons"}, {u"pinch", u"pinches"}, {u"dash", u"dashes"}, {u"drop", u"drops"},
    {u"clove", u"cloves"}, {u"can", u"cans"}, {u"tin", u"tins"}, {u"package", u"packages"},
    {u"packet", u"packets"}, {u"pack", u"packs"}, {u"slice", u"slices"}, {u"bunch", u"bunches"},
    {u"sprig", u"sprigs"}, {u"stick", u"sticks"}, {u"head", u"heads"}, {u"piece", u"pieces"},
};

// A form made ready for matching. The unit id is already resolved to its table row, so a lookup
// compares no ids.
struct Entry {
    QString text; // lower case unless CaseSensitive
    const Unit* unit;
    int flags;
    UnitWords::Language language;
    // The second letter a text must have (lower case) for the form to match
    // there, or 0 when the form says nothing of it: the look that rules out
    // most forms of a list.
    char16_t second;
};

// Every form starts with a Latin or Cyrillic letter: a list for each.
int FirstSlot(char16_t c)
{
    // An ASCII character is its own slot, 0 to 0x7F.
    if (c < 0x80)
        return c;
    // The first 128 Cyrillic codes take the upper half: г, U+0433, goes to 0x80 + 0x33 = 0xB3.
    if (c >= 0x0400 && c < 0x0480)
        return 0x80 + (c - 0x0400);
    // No form can be filed under such a character, so a lookup there has nothing to scan.
    return -1;
}
// 128 slots for ASCII and 128 for Cyrillic; the highest that FirstSlot returns is 0xFF.
constexpr int kFirstSlots = 0x100;

// The forms by their first character (lower case), longest first.
struct Index {
    std::vector<Entry> byFirst[kFirstSlots];
    QHash<QString, std::pair<int, int>> words; // a declining word: family and form (-1 English plural, -2 singular)
    // The asserts check the tables in debug builds, so a mistyped unit id or a form with an
    // unexpected first letter shows up at the first lookup.
    Index()
    {
        for (const Form& form : kForms) {
            Entry entry{QString::fromUtf16(form.text), Unit::ById(QString::fromLatin1(form.unit)), form.flags,
                        form.text[0] >= 0x0400 && form.text[0] < 0x0500 ? UnitWords::Russian : UnitWords::English, 0};
            Q_ASSERT(entry.unit);
            // A space in a form may stand for no space at all.
            if (entry.text.size() > 1 && entry.text[1] != u' ') {
                // second is compared with a lowered character of the text, so a capital taken from
                // a case-sensitive form would never match. Such a form may therefore have no
                // second letter.
                Q_ASSERT(!(form.flags & CaseSensitive));
                // For "ст" this is т and for "ч. л" the dot; "ч л" keeps 0, since its space fits
                // more than one character.
                entry.second = entry.text[1].unicode();
            }
            // T and t are filed under their own case, the other forms under lower case. That is
            // why At looks in two slots when the text has a capital.
            const char16_t first = (form.flags & CaseSensitive) ? entry.text[0].unicode()
                                                                : entry.text[0].toLower().unicode();
            Q_ASSERT(FirstSlot(first) >= 0);
            byFirst[FirstSlot(first)].push_back(entry);
        }
        // The sort is stable, so forms of one length keep their table order. As At replaces a
        // match only by a longer one, the earlier of two equal matches wins.
        for (std::vector<Entry>& forms : byFirst)
            std::stable_sort(forms.begin(), forms.end(),
                             [](const Entry& a, const Entry& b) { return a.text.size() > b.text.size(); });
        int f = 0;
        for (const Family& family : kRussianFamilies) {
            // Two cases may share a spelling, as ложки does in forms 1 and 3. The later insert
            // replaces the earlier, which does no harm because Agree needs only the family and the
            // sign of the form.
            for (int i = 0; i < 4; ++i)
                words.insert(QString::fromUtf16(family.forms[i]), {f, i});
            // These get form 0 merely to be non-negative, which marks a Russian row.
            for (const char16_t* more : family.more)
                if (more)
                    words.insert(QString::fromUtf16(more), {f, 0});
            ++f;
        }
        int p = 0;
        for (const auto& pair : kEnglishPairs) {
            // A negative form marks an English word, and the first number then counts rows of
            // kEnglishPairs instead of families.
            words.insert(QString::fromUtf16(pair[0]), {p, -2});
            words.insert(QString::fromUtf16(pair[1]), {p, -1});
            ++p;
        }
    }
};

// Builds the index at the first call and shares it from then on. C++ makes the initialisation of a
// local static thread-safe, and the index is const afterwards, so readers need no lock.
const Index& TheIndex()
{
    static const Index index;
    return index;
}

// Digits count as well, so a form does not end where a digit follows: г finds no match in г2.
bool IsWordChar(QChar c)
{
    return TextChars::IsLetterOrNumber(c);
}

// The length of text that form takes at pos, or 0.
qsizetype MatchForm(QStringView text, qsizetype pos, const Entry& entry)
{
    const QString& form = entry.text;
    const bool exact = entry.flags & CaseSensitive;
    qsizetype i = pos;
    const qsizetype n = text.size();
    // k walks the form and i the text. They drift apart at a space, which may take several
    // characters of text or none.
    for (qsizetype k = 0; k < form.size(); ++k) {
        const QChar f = form[k];
        if (f == u' ') {
            const qsizetype before = i;
            while (i < n && TextChars::IsSpace(text[i]))
                ++i;
            // A missing space is accepted only after a dot in the form: "ст. л" fits ст.л, but "ст
            // л" does not fit стл.
            if (i == before && (k == 0 || form[k - 1] != u'.'))
                return 0;
            continue;
        }
        if (i >= n)
            return 0;
        const QChar c = text[i];
        // The form is lower case already, so only the text's letter is lowered. An exact form
        // compares both as they stand, which keeps T apart from t.
        if (exact ? c != f : TextChars::ToLower(c) != f)
            return 0;
        ++i;
    }
    // The word has to end here, or г would match the start of грамм.
    if (i < n && IsWordChar(text[i]))
        return 0;
    // The dot belongs to the abbreviation, so шт. gives a length of 3; after a Word form it is
    // left to the surrounding text.
    if ((entry.flags & Abbrev) && i < n && text[i] == u'.')
        ++i;
    return i - pos;
}

} // namespace

// Tries the forms filed under the letter at pos and keeps the longest match; a null unit in the
// result means that none fitted. In "ст. л. муки" the form "ст" takes 3 characters and means a
// glass, but "ст. л" takes 6 with both dots, so the answer is tbsp. A digit just before pos is no
// obstacle, so г is found in 200г.
UnitWords::Match UnitWords::At(QStringView text, qsizetype pos, bool allowCodes, bool joined)
{
    Match best;
    if (pos < 0 || pos >= text.size())
        return best;
    // A unit never starts inside a word.
    if (!joined && pos > 0 && IsWordChar(text[pos - 1]) && !text[pos - 1].isDigit())
        return best;
    const Index& index = TheIndex();
    // At the end of the text this is 0, which rules out the forms that need a second character.
    const char16_t second = pos + 1 < text.size() ? TextChars::ToLower(text[pos + 1]).unicode() : 0;
    // The letter as written comes first, then its lower case. For a capital T the first pass finds
    // the one-letter tablespoon code, and the second finds longer forms such as tbsp under t.
    for (const char16_t first : {text[pos].unicode(), TextChars::ToLower(text[pos]).unicode()}) {
        const int slot = FirstSlot(first);
        if (slot < 0)
            continue;
        // The scan can't stop at the first match: the list is ordered by the length of the form,
        // while a match also counts extra spaces and a final dot.
        for (const Entry& entry : index.byFirst[slot]) {
            if ((entry.second && entry.second != second) || ((entry.flags & Code) && !allowCodes))
                continue;
            const qsizetype length = MatchForm(text, pos, entry);
            if (length > best.length) {
                best.unit = entry.unit;
                best.length = length;
                best.language = entry.language;
                best.code = entry.flags & Code;
            }
        }
        // When the letter is lower case already, a second pass would only scan the same list
        // again.
        if (first == TextChars::ToLower(text[pos]).unicode())
            break;
    }
    return best;
}

// Goes by the last digit, except that 11 to 14 take Many: 21 gives One, 22 Few, and 0, 5, 11 and
// 12 give Many. The result serves as an index into Family::forms.
UnitWords::Agreement UnitWords::RussianAgreement(double value)
{
    // A computed amount may miss a whole number by a rounding error, so 2.9999999999 counts as 3
    // and gives Few, while 1.5 gives Part.
    const double whole = std::round(value);
    if (std::fabs(value - whole) > 1e-9)
        return Part;
    // The sign goes first, because % on a negative number would leave a negative remainder and
    // fail the tests below.
    const long long n = (long long)(std::fabs(whole));
    if (n % 10 == 1 && n % 100 != 11)
        return One;
    if (n % 10 >= 2 && n % 10 <= 4 && (n % 100 < 12 || n % 100 > 14))
        return Few;
    return Many;
}

// Copies the text run by run: a run of letters is looked up as a word, and anything else passes
// through, so dots and spaces keep their places. "Столовая ложка" with 5 gives "Столовых ложек",
// while "ст. л." comes back unchanged because neither ст nor л is in the map.
QString UnitWords::Agree(QStringView written, double value)
{
    const Index& index = TheIndex();
    QString out;
    out.reserve(written.size() + 4);
    qsizetype i = 0;
    while (i < written.size()) {
        if (!TextChars::IsLetter(written[i])) {
            out += written[i++];
            continue;
        }
        qsizetype end = i;
        while (end < written.size() && TextChars::IsLetter(written[end]))
            ++end;
        const QStringView word = written.mid(i, end - i);
        // The map's keys are lower case, so the lookup needs a lowered copy; the written word is
        // kept for the case where nothing changes.
        const QString lower = word.toString().toLower();
        const auto it = index.words.constFind(lower);
        QString replaced = word.toString();
        if (it != index.words.constEnd()) {
            const auto [family, form] = *it;
            QString wanted;
            if (form < 0) {
                // The plural starts above 1, so 0.5 keeps cup and 1.5 takes cups. The small margin
                // keeps a 1 with a rounding error singular.
                wanted = QString::fromUtf16(kEnglishPairs[family][value > 1 + 1e-9 ? 1 : 0]);
            } else {
                wanted = QString::fromUtf16(kRussianFamilies[family].forms[RussianAgreement(value)]);
            }
            // A word already in the right form stays exactly as written. A replaced one keeps only
            // a capital first letter, so СТАКАН with 2 becomes Стакана.
            if (wanted != lower) {
                if (word[0].isUpper())
                    wanted[0] = wanted[0].toUpper();
                replaced = wanted;
            }
        }
        out += replaced;
        i = end;
    }
    return out;
}

// The ids of the metric units serve as their English words. In Russian the last return takes ml
// and whatever the tests before it did not match, so the unit passed in has to be a metric one.
QString UnitWords::MetricWord(const Unit& unit, Language language)
{
    const QLatin1String id(unit.id);
    if (language == English)
        return QString(id);
    if (id == QLatin1String("g"))
        return QStringLiteral("г");
    if (id == QLatin1String("kg"))
        return QStringLiteral("кг");
    if (id == QLatin1String("mg"))
        return QStringLiteral("мг");
    if (id == QLatin1String("l"))
        return QStringLiteral("л");
    if (id == QLatin1String("dl"))
        return QStringLiteral("дл");
    return QStringLiteral("мл");
}
