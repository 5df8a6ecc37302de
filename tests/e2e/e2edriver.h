// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Drives the game from outside, as a user would: the game runs as its own
// process under an X server, input goes through xdotool, and what the
// window shows is read back from the X server's pixels.

#include <QDir>
#include <QImage>
#include <QMargins>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace e2e {

// Runs xdotool with the arguments; gives its standard output, trimmed.
QString xdotool(const QStringList &arguments, int *exitCode = nullptr);

// Visible windows whose title matches the regular expression.
QStringList visibleWindows(const QString &titleRegex);
// Waits until `count` visible windows match; gives their ids ("" on time-out).
QStringList waitForWindows(const QString &titleRegex, int count, int timeoutMs = 10000);
// Waits until fewer than `count` visible windows match.
bool waitForFewerWindows(const QString &titleRegex, int count, int timeoutMs = 10000);

QRect windowGeometry(const QString &id);
// Where the X server has the window's client area, in screen coordinates.
QRect clientGeometry(const QString &id);
// The frame that the window manager put around the window (none without one).
QMargins frameExtents(const QString &id);
// The whole window, frame included.
QRect outerGeometry(const QString &id);
// The screen's area for windows as the window manager tells it, or the
// whole screen without one.
QRect workArea();
// True while a window manager runs on the display.
bool windowManagerRuns();
QImage grabWindow(const QString &id);
QImage grabScreen();

void focus(const QString &id);
void key(const QString &id, const QString &keys);
void type(const QString &id, const QString &text);
void click(const QString &id, QPoint at, int button);
// Presses `button` at `from` in the window, moves the pointer to `to` and
// lets the button go there.
void drag(const QString &id, QPoint from, QPoint to, int button);
// Turns the mouse wheel `notches` times over `at` in the window (negative:
// up or left), with Shift held down when `across`.
void wheel(const QString &id, QPoint at, int notches, bool across = false);
// Sets the board size through "Jeu > Taille" (the game must be over).
bool setBoardSize(const QString &mainWindow, int width, int height);

// The game, started in a fresh working directory that holds the tiles.
class Game
{
public:
    Game();
    ~Game();

    // Starts it, with the variables of `extra` added to the environment.
    bool start(const QProcessEnvironment &extra = {});
    QString workingDirectory() const { return m_dir.path(); }
    QString mainWindow() const { return m_window; }
    QProcess &process() { return m_process; }

private:
    QTemporaryDir m_dir;
    QProcess m_process;
    QString m_window;
};

// The ten tile pictures from the source tree, to recognise a cell.
QList<QImage> referenceTiles();

} // namespace e2e
