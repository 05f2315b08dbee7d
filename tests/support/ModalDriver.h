#pragma once

#include <QString>
#include <functional>

class QMessageBox;
class QWidget;

// Answers the next modal dialog or message box from inside the test: polls
// for QApplication::activeModalWidget() and hands it to the callback.
void WhenModal(std::function<void(QWidget*)> answer, int timeoutMs = 5000);

// Like WhenModal, but passes over other modal windows (a progress dialog)
// until a message box shows.
void WhenMessageBox(std::function<void(QMessageBox*)> answer, int timeoutMs = 5000);

// Stops the watches that have not seen their modal yet, so that one left
// by an earlier test function answers nothing of the next.
void ForgetModalWatches();

// Presses the message box button with this standard-button role text, and
// records the box's text.
void AnswerMessageBox(int standardButton, QString* textOut = nullptr);
