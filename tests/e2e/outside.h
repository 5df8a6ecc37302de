// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What the drivers of the game from outside share, whatever the window
// system: the working directory the game starts in, the wait for what another
// process shows, and where the board starts in a picture of the main window.

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QString>
#include <QtTest>

namespace e2e {

// Puts the tiles of the source tree (VORANDEL_SOURCE_DIR) in the folder's
// Images/, where the game started there reads them.
inline void stageTiles(const QString &folder)
{
    const QDir source(qEnvironmentVariable("VORANDEL_SOURCE_DIR"));
    QDir work(folder);
    work.mkdir(QStringLiteral("Images"));
    const QDir images(source.filePath(QStringLiteral("Images")));
    for (const QString &name : images.entryList({"*.bmp"}, QDir::Files))
        QFile::copy(images.filePath(name), work.filePath(QStringLiteral("Images/") + name));
}

// Asks `holds` every 50 ms, events going on meanwhile, until it answers true
// (then true) or `timeoutMs` have gone by (then false). Each question may
// start a program, which a shorter step would start too often.
template <class Condition>
bool waitUntil(Condition holds, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < timeoutMs) {
        if (holds())
            return true;
        QTest::qWait(50);
    }
    return false;
}

// The top of the board in a picture of the main window's content: the first
// row under the menu bar where a covered cell starts; -1 when there is none.
inline int boardTop(const QImage &content)
{
    const QRgb white = qRgb(255, 255, 255), black = qRgb(0, 0, 0);
    for (int y = 0; y + 20 < content.height() && y < 80; ++y)
        if (content.pixel(5, y) == white && content.pixel(19, y + 5) == black && content.pixel(5, y + 19) == black
            && content.pixel(10, y + 10) != white)
            return y;
    return -1;
}

} // namespace e2e
