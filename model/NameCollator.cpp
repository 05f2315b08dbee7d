#include "model/NameCollator.h"

#include <optional>

NameCollator::NameCollator(const QLocale& locale) : m_locale(locale), m_collator(locale)
{
    m_collator.setCaseSensitivity(Qt::CaseInsensitive);
}

// Case is folded before collating too: some locales' collators (the C locale's
// among them) give case-sensitive sort keys even when told to ignore case.
static QString UpToZero(const QString& name)
{
    const qsizetype zero = name.indexOf(QChar(0));
    return (zero < 0 ? name : name.left(zero)).toCaseFolded();
}

QCollatorSortKey NameCollator::SortKey(const QString& name) const
{
    return m_collator.sortKey(UpToZero(name));
}

int NameCollator::Compare(const QString& a, const QString& b) const
{
    return m_collator.compare(UpToZero(a), UpToZero(b));
}

const NameCollator& NameCollator::ForCurrentLocale()
{
    thread_local std::optional<NameCollator> cached;
    const QLocale current;
    if (!cached || cached->GetLocale() != current)
        cached.emplace(current);
    return *cached;
}
