// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A mine field whose window is a log: every hook the rules call is written
// down as one line, so a test can check what happened and in which order.

#include "field/minefield.h"
#include "support/scriptedrandom.h"

#include <QStringList>
#include <functional>

class RecordingField : public MineField
{
public:
    RecordingField()
    {
        AreaWidth = 20;
        AreaHeight = 10;
        ButtonWidth = 300;
        ButtonHeight = 300;
        BombRatio = 0.25f;
    }

    // Lays out the board from rows of 'B' (bomb) and '.' (safe) and starts a game.
    void layOut(const QStringList &rows)
    {
        ScriptedRandom random;
        AreaHeight = static_cast<Integer>(rows.size());
        AreaWidth = static_cast<Integer>(rows.isEmpty() ? 0 : rows.first().size());
        random.pushLayout(rows);
        InitArea();
        inGame = true;
        log.clear();
    }

    // A release of the given button on the middle of cell (c, r).
    void click(Integer button, int c, int r)
    {
        Single x = static_cast<Single>(c * ButtonWidth + ButtonWidth / 2);
        Single y = static_cast<Single>(r * ButtonHeight + ButtonHeight / 2);
        ClickCell(button, 0, x, y);
    }

    int countOf(const QString &entry) const { return static_cast<int>(log.count(entry)); }
    int countStartingWith(const QString &prefix) const
    {
        int n = 0;
        for (const QString &line : log)
            n += line.startsWith(prefix) ? 1 : 0;
        return n;
    }

    using MineField::setCellCode;

    bool inGame = false;
    QStringList log;
    // Lines that are not kept in the log (a big opening writes many).
    bool keepPaints = true;
    std::function<void(const QString &)> onMessage;

protected:
    bool gameInProgress() const override { return inGame; }
    void repaintWindow() override { log << QStringLiteral("repaint"); }
    void PaintBoard() override
    {
        if (keepPaints)
            log << QStringLiteral("paint");
        ++paints;
    }
    void PaintTile(const QString &name, Single x, Single y) override
    {
        log << QStringLiteral("tile %1 %2 %3").arg(name).arg(x).arg(y);
    }
    void showStatus(const QString &text) override
    {
        status = text;
        if (keepPaints)
            log << QStringLiteral("status");
    }
    void soundBeep() override { log << QStringLiteral("beep"); }
    void showMessage(const QString &text) override
    {
        log << QStringLiteral("message ") + text;
        if (onMessage)
            onMessage(text);
    }
    void EndGame() override
    {
        inGame = false;
        log << QStringLiteral("end");
    }

public:
    QString status;
    int paints = 0;
};
