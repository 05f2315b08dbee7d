/*
 * Keeps the running account of memory and time for an import. ShareFor sets the ceiling, Charge
 * and TryCharge add to one total, and CheckTime turns a passed deadline or a stop request into an
 * exception. JsonCost estimates a tree's size from the text alone, so it can be charged before
 * parsing.
 */
#include "formats/ImportBudget.h"

#include "storage/MemoryBudget.h"

#include <algorithm>
#include <new>
#include <utility>

namespace {

// What any import may take besides its share per byte read.
constexpr qint64 kBaseShare = qint64(64) << 20;

} // namespace

ImportBudget::ImportBudget(QDeadlineTimer deadline, std::function<bool()> stopAsked)
    : m_deadline(deadline), m_stopAsked(std::move(stopAsked))
{
}

void ImportBudget::ShareFor(qint64 inputBytes, qint64 bytesPerInputByte)
{
    // A negative size counts as none. 10 MB at 8 bytes each gives 64 + 80 = 144 MB.
    m_nLimit = kBaseShare + std::max<qint64>(0, inputBytes) * bytesPerInputByte;
    const qint64 available = MemoryBudget::Available();
    if (available >= 0 && available < m_nLimit)
        m_nLimit = available;
}

void ImportBudget::Charge(qint64 bytes)
{
    if (!TryCharge(bytes))
        throw std::bad_alloc();
}

bool ImportBudget::TryCharge(qint64 bytes)
{
    // Subtracting from the limit, not adding to bytes, keeps a huge request from overflowing. A
    // refused charge leaves the total untouched.
    if (m_nLimit >= 0 && bytes > m_nLimit - m_nUsed)
        return false;
    m_nUsed += bytes;
    return true;
}

bool ImportBudget::OutOfTime() const
{
    return m_deadline.hasExpired() || (m_stopAsked && m_stopAsked());
}

void ImportBudget::CheckTime() const
{
    // Tested first, so timedOut is true when both apply.
    if (m_deadline.hasExpired())
        throw Stopped{true};
    if (m_stopAsked && m_stopAsked())
        throw Stopped{false};
}

qint64 ImportBudget::JsonCost(const QByteArray& json)
{
    // A comma stands for one further value in its container. {"a":[1,2]} gives 4 values, 2
    // containers and 1 text byte: 96 + 320 + 2 = 418.
    qint64 values = 0;
    qint64 containers = 0;
    qint64 textBytes = 0;
    const qsizetype size = json.size();
    const char* const data = json.constData();
    for (qsizetype i = 0; i < size; ++i) {
        const char c = data[i];
        if (c == '"') {
            ++values;
            for (++i; i < size && data[i] != '"'; ++i) {
                // Steps over the escaped character, so that \" does not end the text.
                if (data[i] == '\\')
                    ++i;
                ++textBytes;
            }
        } else if (c == '[' || c == '{') {
            ++values;
            qsizetype next = i + 1;
            while (next < size && (data[next] == ' ' || data[next] == '\t' || data[next] == '\r' || data[next] == '\n'))
                ++next;
            if (next < size && data[next] != ']' && data[next] != '}')
                ++containers;
        } else if (c == ',') {
            ++values;
        }
    }
    return values * 24 + containers * 160 + textBytes * 2;
}
