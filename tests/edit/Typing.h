#pragma once

#include <QTest>
#include <QWidget>

// Types text into a widget key by key, Cyrillic included; "\n" is Enter.
inline void Type(QWidget* widget, const QString& text)
{
    for (const QChar ch : text) {
        if (ch == u'\n')
            QTest::keyClick(widget, Qt::Key_Return);
        else if (ch.unicode() < 0x80)
            QTest::keyClick(widget, char(ch.unicode()));
        else
            QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(ch), Qt::NoModifier);
    }
}
