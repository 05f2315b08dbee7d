/*
 * Declares the Qt Test slots for the recipe edit field; init() runs before every test, and each
 * _data slot supplies the rows for its namesake.
 */
#pragma once

#include <QObject>

class TestRecipeEdit : public QObject {
    Q_OBJECT
private slots:
    void init();
    void pasteNormalisesFormat_data();
    void pasteNormalisesFormat();
    void pasteUndoSequence_data();
    void pasteUndoSequence();
    void undoAfterTypingTakesBackTyping();
    void undoWithNothingToUndo();
    void otherKeysKeepOwnBehaviour();
    void menuOrderAndGraying_data();
    void menuOrderAndGraying();
    void menuCommands();
    void textLimit();
    void formatOutsideMaskStaysPlain();
    void oneLineField();
};
