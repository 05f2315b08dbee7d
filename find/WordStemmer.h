#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

struct sb_stemmer;

// The stem of a folded word by the Snowball stemmers: Russian for a word
// with Cyrillic letters, English for one with Latin letters; any other word
// is its own stem. "капусту" and "капуста" share "капуст", "блинов" and
// "блины" share "блин". A stemmer serves one thread at a time; it keeps the
// stems it has made, up to a bound.
class WordStemmer
{
public:
    WordStemmer();
    ~WordStemmer();
    WordStemmer(const WordStemmer&) = delete;
    WordStemmer& operator=(const WordStemmer&) = delete;

    QString Stem(const QString& folded);

private:
    QString Run(sb_stemmer* stemmer, const QString& word);

    sb_stemmer* m_pRussian;
    sb_stemmer* m_pEnglish;
    QHash<QString, QString> m_cache;
    QByteArray m_utf8;
};
