#pragma once
#include <QImage>
#include <QList>
#include <QString>
#include <QUrl>
#include <QWidget>

#include <functional>

class QtWindowSystem;

// Makes the windows of the test program on the Qt platform given ("offscreen", "xcb") and runs
// the test suites; the exit code of the test run.
int RunWindowSuites(int argc, char** argv, const char* platform);

// The windows of the test program, made once by RunWindowSuites.
QtWindowSystem& Windows();

// Runs `act` with the next modal window as soon as it is on screen (checked every 10 ms).
void WhenModalShown(std::function<void(QWidget*)> act);

// Shows the window and makes it the active one, as a user's click would; false when it did not
// become active. Window shortcuts reach only the active window.
bool ShowActive(QWidget* window);

// Takes a picture of the widget and saves it into the build folder, for people to look at.
QImage SaveScreenshot(QWidget* widget, const QString& name);

// Drops files or addresses onto the widget as a file manager does: the pointer enters, moves and
// lets go. Fails the test when a step is refused.
void dropUrls(QWidget* target, const QList<QUrl>& urls);
