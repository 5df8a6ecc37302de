// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The ways the main window opens its dialogs and message boxes, as a player
// opens them, each with the title the window shows: rows for the tables of
// the tests that look at a window while it is open. A table takes the
// columns open (an Opener) and title with addOpenerColumns(), then a row for
// each opening with addOpenerRow().

#include "platform/messagebox.h"
#include "window/vorandelform.h"

#include <QAction>
#include <QMetaType>
#include <QString>
#include <QtTest>
#include <functional>

using Opener = std::function<void(VorandelForm &)>;
Q_DECLARE_METATYPE(Opener)

struct DialogOpening
{
    Opener open;
    QString title;
};

namespace opening {

// Through "Jeu > Taille", the game over first (a game under way keeps its size).
inline DialogOpening sizeDialog()
{
    return {[](VorandelForm &form) {
                form.EndGame();
                form.TailleMenuItem->trigger();
            },
            QStringLiteral("Changer la taille de l'aire de jeu")};
}

inline DialogOpening aboutBox()
{
    return {[](VorandelForm &form) { form.AProposMenuItem->trigger(); }, QStringLiteral("About Vorandel")};
}

// At the end of a game with a score.
inline DialogOpening identification()
{
    return {[](VorandelForm &form) {
                form.Score = 5;
                form.FinirMenuItem->trigger();
            },
            QStringLiteral("Identification")};
}

inline DialogOpening scoreViewer()
{
    return {[](VorandelForm &form) { form.Consulter->trigger(); }, QStringLiteral("Affichage des scores")};
}

inline DialogOpening quitQuestion()
{
    return {[](VorandelForm &form) { form.QuitterMenuItem->trigger(); }, QStringLiteral("Vorandel")};
}

// The report of the tiles the working directory does not hold.
inline DialogOpening unreadableTiles()
{
    return {[](VorandelForm &form) { form.LoadTiles(); }, QStringLiteral("Vorandel")};
}

inline DialogOpening oneWordMessage()
{
    return {[](VorandelForm &form) { platform::inform(&form, QStringLiteral("Perdu"), form.windowTitle()); },
            QStringLiteral("Vorandel")};
}

} // namespace opening

inline void addOpenerColumns()
{
    QTest::addColumn<Opener>("open");
    QTest::addColumn<QString>("title");
}

inline void addOpenerRow(const char *tag, const DialogOpening &opening)
{
    QTest::newRow(tag) << opening.open << opening.title;
}
