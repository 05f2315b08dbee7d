#pragma once

#include <QStringView>

#include <vector>

// A time a method gives for a step ("варить 20 минут", "1 ч 30 мин",
// "10-15 минут", "полтора часа", "bake for 25 minutes"): where it stands in
// the text and how long it is, a range from its shortest to its longest.
struct MethodTime {
    qsizetype first = 0;
    qsizetype end = 0; // up to, not including
    double minSeconds = 0;
    double maxSeconds = 0;

    QStringView In(QStringView text) const { return text.mid(first, end - first); }
};

// Finds the times in a method: an amount (digits, a fraction, a range, "от 5
// до 7", a number word, "полчаса") with an hour, minute or second word after
// it, and a larger unit followed by a smaller one as one time ("1 ч 30 мин",
// "1 hour and 15 minutes"). Nothing else is a time: temperatures ("180
// °C"), counts ("3 яйца", "на 2 части") and spoons ("1 ч. л.") never are.
// Times of a week or more are no cooking timer and are left out.
class MethodTimes
{
public:
    static std::vector<MethodTime> Find(QStringView text);
    static constexpr double kLongestSeconds = 7 * 24 * 3600;
};
