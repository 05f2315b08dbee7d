#pragma once

#include <QString>
#include <QtGlobal>

// What the last search looked for. The application keeps one for the whole
// run of the program (it is never saved), so the Search dialog reopens with
// the last confirmed search. The member values are those at start-up.
struct SearchCriteria {
    // How a field's text is matched against a recipe's field.
    enum MatchMode : qint32 {
        modeAnyWord = 0,  // at least one word of the text occurs in the field
        modeAllWords = 1, // every word occurs
        modeExact = 2,    // the whole text occurs as one run of characters
    };

    // Stores the four texts trimmed and marks as given exactly those that are
    // not empty afterwards.
    void SetTexts(const QString& name, const QString& ingredients, const QString& method, const QString& notes);
    // The text without the white space (space, tab, line feed, vertical tab,
    // form feed, carriage return) at its start and end.
    static QString Trimmed(const QString& text);
    static bool IsBlank(QChar ch);

    QString m_strNameText;
    QString m_strIngredientsText;
    QString m_strMethodText;
    QString m_strNotesText;
    // Lowest rating a found recipe may have; -2 or less makes no rating test.
    qint16 m_nMinRating = -2;
    bool m_bNameGiven = false;
    bool m_bIngredientsGiven = false;
    bool m_bMethodGiven = false;
    bool m_bNotesGiven = false;
    qint32 m_nNameMode = modeAnyWord;
    qint32 m_nIngredientsMode = modeAnyWord;
    qint32 m_nMethodMode = modeAnyWord;
    qint32 m_nNotesMode = modeAnyWord;
    // False: a recipe passes when any given field matches; true: all must.
    bool m_bMatchAll = false;
    bool m_bMatchCase = false;
    bool m_bSortResults = true;
    // Recipes found by the last search.
    qint32 m_nFound = 0;
};
