/*
 * Declares the Qt Test slots for the recipe sheet; initTestCase() runs once before the tests and
 * cleanupTestCase() once after them, with m_saved living throughout. Each _data slot supplies rows
 * for its namesake.
 */
#pragma once

#include "settings/AppSettings.h"

#include <QObject>

class TestRecipeSheet : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void captionsTabsAndButtons_data();
    void captionsTabsAndButtons();
    void okReturnsTexts();
    void unopenedPagesKeepPresets();
    void cancelChangesNothing_data();
    void cancelChangesNothing();
    void enterKey_data();
    void enterKey();
    void ratingRoundTrip_data();
    void ratingRoundTrip();
    void ratingByKeyboard_data();
    void ratingByKeyboard();
    void sectionFonts();
    void keyboardReachesTabs();

private:
    AppSettings m_saved;
};
