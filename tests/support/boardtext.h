// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A board as text, one string per row and one character per cell:
// '.' covered safe, 'B' covered bomb, 'F' marked bomb, 'O' opened.

#include "field/minefield.h"
#include "support/recordingfield.h"

#include <QStringList>

// The cells of the board in use; a code with no character of its own shows as '?'.
inline QStringList boardText(const MineField &field)
{
    QStringList rows;
    for (int r = 0; r < field.usedRows(); ++r) {
        QString row;
        for (int c = 0; c < field.usedColumns(); ++c) {
            switch (field.cellCode(c, r)) {
            case MineField::CellSafe: row += QLatin1Char('.'); break;
            case MineField::CellBomb: row += QLatin1Char('B'); break;
            case MineField::CellFlagged: row += QLatin1Char('F'); break;
            case MineField::CellOpen: row += QLatin1Char('O'); break;
            default: row += QLatin1Char('?'); break;
            }
        }
        rows << row;
    }
    return rows;
}

// Sizes the board to the rows and writes each cell by hand (any other
// character is a covered safe cell). Starts no game and leaves the counters
// as they are.
inline void setBoard(RecordingField &field, const QStringList &rows)
{
    field.AreaHeight = static_cast<Integer>(rows.size());
    field.AreaWidth = static_cast<Integer>(rows.isEmpty() ? 0 : rows.first().size());
    for (int r = 0; r < rows.size(); ++r) {
        for (int c = 0; c < rows[r].size(); ++c) {
            Integer code = MineField::CellSafe;
            switch (rows[r][c].toLatin1()) {
            case 'B': code = MineField::CellBomb; break;
            case 'F': code = MineField::CellFlagged; break;
            case 'O': code = MineField::CellOpen; break;
            default: break;
            }
            field.setCellCode(c, r, code);
        }
    }
}
