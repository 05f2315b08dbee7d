/*
 * Folds text through a table of all 65536 UTF-16 code units, filled on first use, so that each
 * later fold is one look-up. The string Fold and ForEachWord both go through the single-unit Fold
 * and drop a character for which it gives 0.
 */
#include "find/TextFolding.h"

#include <array>
#include <memory>

namespace {

constexpr char16_t kSmallIo = 0x0451;
constexpr char16_t kSmallIe = 0x0435;
constexpr char16_t kSmallShortI = 0x0439;

using FoldTable = std::array<char16_t, 0x10000>;

// 0 for a mark, which folding drops.
char16_t FoldOne(char16_t ch)
{
    // Half of a pair means nothing alone, so characters beyond the basic plane pass unchanged.
    if (QChar::isSurrogate(ch))
        return ch;
    const QChar::Category category = QChar::category(char32_t(ch));
    if (category == QChar::Mark_NonSpacing || category == QChar::Mark_SpacingCombining
        || category == QChar::Mark_Enclosing)
        return 0;
    // Going through the capital joins small letters that share one: ς becomes Σ and then σ.
    char32_t lower = QChar::toLower(QChar::toUpper(char32_t(ch)));
    if (QChar::requiresSurrogates(lower))
        lower = ch;
    const char16_t small = char16_t(lower);
    if (small == kSmallIo)
        return kSmallIe;
    // Й has to leave before the decomposition below, which would split it into и and a breve.
    if (small == kSmallShortI || small < 0x80)
        return small;
    const QString decomposed = QString(QChar(small)).normalized(QString::NormalizationForm_D);
    // The base letter comes first: ù decomposes into u and a grave accent, and u is kept.
    return decomposed.isEmpty() ? small : decomposed.at(0).unicode();
}

const FoldTable& Table()
{
    static const std::unique_ptr<FoldTable> table = [] {
        auto made = std::make_unique<FoldTable>();
        for (char32_t ch = 0; ch < 0x10000; ++ch)
            (*made)[ch] = FoldOne(char16_t(ch));
        return made;
    }();
    return *table;
}

} // namespace

char16_t TextFolding::Fold(char16_t ch)
{
    return Table()[ch];
}

QString TextFolding::Fold(QStringView text)
{
    QString folded;
    folded.reserve(text.size());
    for (const QChar ch : text) {
        if (const char16_t f = Fold(ch.unicode()))
            folded.append(QChar(f));
    }
    return folded;
}

QStringList TextFolding::Words(QStringView text)
{
    QStringList words;
    ForEachWord(text, [&](const QString& word) { words << word; });
    return words;
}

bool TextFolding::IsWordChar(char16_t folded)
{
    return QChar::isLetterOrNumber(char32_t(folded));
}
