#pragma once

#include "cook/CookRecipe.h"

#include <QWidget>

class CookTimers;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QVBoxLayout;
class ScreenSaverInhibitor;
class TimerBell;
class TimerStrip;

// Cook mode: one recipe over the whole screen, in large type, for cooking
// from. The name and the ingredients with boxes to tick off, the method a step
// at a time (Space, →, PgDn onwards; ←, PgUp back; a swipe or the buttons
// do the same), the step's times as buttons that start timers, and the
// running timers at the top. Ctrl++ and Ctrl+- change the size of the type;
// Esc leaves. While it is open the screen saver is held off. It reads the
// recipe once and changes nothing in the collection.
class CCookModeWindow : public QWidget
{
    Q_OBJECT

public:
    explicit CCookModeWindow(const CookRecipe& recipe, QWidget* parent = nullptr);
    ~CCookModeWindow() override;

    // The cook-mode window of owner, made and shown full screen if there is
    // none yet. One that is open already comes to the front and keeps its
    // recipe while its timers run.
    static CCookModeWindow* Open(QWidget* owner, const CookRecipe& recipe);

    void ShowStep(int step);
    void NextStep();
    void PreviousStep();
    int CurrentStep() const { return m_nStep; }
    // Starts the timer of the current step's time number index.
    void StartTimer(int index);
    CookTimers& Timers() const { return *m_pTimers; }
    // Points of the step's type.
    int PointSize() const { return m_nPointSize; }
    void SetPointSize(int points);
    // Leaves cook mode; with timers running, after asking.
    void Leave();

    static constexpr int kMinPoints = 12;
    static constexpr int kMaxPoints = 96;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void SetRecipe(const CookRecipe& recipe);
    void BuildIngredients();
    void BuildTimerButtons();
    void UpdateTimerButtons();
    void ApplyFonts();
    void AddKeys(const QList<QKeySequence>& keys, void (CCookModeWindow::*handler)());
    void ShowStatus(const QString& text);
    void ZoomIn();
    void ZoomOut();

    CookRecipe m_recipe;
    int m_nStep = 0;
    int m_nPointSize;
    bool m_bLeaving = false;

    CookTimers* m_pTimers;
    TimerBell* m_pBell;
    ScreenSaverInhibitor* m_pInhibitor;
    TimerStrip* m_pTimerStrip;
    QLabel* m_pName;
    QLabel* m_pScale;
    QWidget* m_pIngredients;
    QVBoxLayout* m_pIngredientsLayout;
    QLabel* m_pStepNumber;
    QLabel* m_pStepText;
    QWidget* m_pTimerButtons;
    QHBoxLayout* m_pTimerButtonsLayout;
    QPushButton* m_pPrevious;
    QPushButton* m_pNext;
    QPushButton* m_pLeave;
    QLabel* m_pStatus;
    qreal m_touchStartX = 0;
};
