#pragma once

#include <QByteArray>
#include <QDeadlineTimer>
#include <QString>

#include <functional>

// What one import may take. Memory: a share in proportion to the bytes it
// reads, never more than the machine can give when it starts; what the
// import builds is charged as it is built, and a charge past the share
// throws std::bad_alloc, as a failed allocation would. Time: a deadline and
// a hook that may ask the import to stop; a check past either throws
// ImportBudget::Stopped.
class ImportBudget
{
public:
    // Thrown by CheckTime.
    struct Stopped {
        bool timedOut = false;  // the deadline passed; else the hook asked
    };

    // The time the import has: when it must be done, and a hook answering
    // true once the user has asked it to stop.
    explicit ImportBudget(QDeadlineTimer deadline = QDeadlineTimer(QDeadlineTimer::Forever),
                          std::function<bool()> stopAsked = {});

    // The memory share of an import of inputBytes bytes that may build
    // bytesPerInputByte bytes for each of them, and a few megabytes besides.
    void ShareFor(qint64 inputBytes, qint64 bytesPerInputByte);
    // A share of exactly bytes (negative: no limit), whatever the machine has.
    void SetLimit(qint64 bytes) { m_nLimit = bytes; }
    qint64 Limit() const { return m_nLimit; }
    qint64 Used() const { return m_nUsed; }

    // Throws std::bad_alloc when bytes more do not fit the share.
    void Charge(qint64 bytes);
    // Takes bytes when they fit; false when they do not.
    bool TryCharge(qint64 bytes);
    void Release(qint64 bytes) { m_nUsed -= bytes; }

    // About what a text of size characters takes on the heap.
    static qint64 TextCost(qint64 size) { return 2 * size + 64; }
    // About what the document QJsonDocument makes of json takes: each value
    // at least 16 bytes, each array or object with something in it a
    // container of its own, texts up to two bytes a character.
    static qint64 JsonCost(const QByteArray& json);

    // Whether the deadline has passed or a stop was asked for.
    bool OutOfTime() const;
    // Throws Stopped when OutOfTime.
    void CheckTime() const;
    const QDeadlineTimer& Deadline() const { return m_deadline; }

    // Charges made here are given back when it ends.
    class Hold
    {
    public:
        explicit Hold(ImportBudget* budget) : m_pBudget(budget) {}
        ~Hold()
        {
            if (m_pBudget)
                m_pBudget->Release(m_nHeld);
        }
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;
        ImportBudget* Budget() const { return m_pBudget; }
        void Charge(qint64 bytes)
        {
            if (!m_pBudget)
                return;
            m_pBudget->Charge(bytes);
            m_nHeld += bytes;
        }

    private:
        ImportBudget* m_pBudget;
        qint64 m_nHeld = 0;
    };

private:
    QDeadlineTimer m_deadline;
    std::function<bool()> m_stopAsked;
    qint64 m_nLimit = -1;
    qint64 m_nUsed = 0;
};
