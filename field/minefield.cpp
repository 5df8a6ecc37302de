// SPDX-License-Identifier: GPL-3.0-or-later
#include "minefield.h"

#include "platform/randomsource.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Turns a position in twips into a cell index: round to the nearest whole
// twip (halves to the even neighbour), then divide, truncating toward zero.
// Gives false for a position that is not a number.
bool positionToCell(Single &value, Integer cellSize)
{
    if (!std::isfinite(value) || cellSize <= 0)
        return false;
    // A whole number of twips, as every simulated release of an opening
    // brings, needs no rounding.
    if (std::fabs(value) < 1e9f) {
        const int whole = static_cast<int>(value);
        if (static_cast<Single>(whole) == value) {
            value = static_cast<Single>(whole / cellSize);
            return true;
        }
    }
    // Positions far outside the window are clamped; they fall outside the board either way.
    const double rounded = std::clamp<double>(std::nearbyint(static_cast<double>(value)), -1e9, 1e9);
    value = static_cast<Single>(static_cast<int>(rounded) / cellSize);
    return true;
}

// How many characters writeNumberBefore writes for `number`.
int numberLength(Integer number)
{
    const int value = number < 0 ? -int(number) : int(number);
    const int digits = value >= 10000 ? 5 : value >= 1000 ? 4 : value >= 100 ? 3 : value >= 10 ? 2 : 1;
    return number < 0 ? digits + 1 : digits;
}

// Writes a 16-bit number as plain decimal digits, with a minus sign when
// negative, ending just before `end`.
void writeNumberBefore(QChar *end, Integer number)
{
    int value = number < 0 ? -int(number) : int(number);
    do {
        *--end = QChar(static_cast<char16_t>(u'0' + value % 10));
        value /= 10;
    } while (value != 0);
    if (number < 0)
        *--end = QChar(u'-');
}

// The text of a number, written at the end of a small buffer.
struct NumberText
{
    explicit NumberText(Integer number) : start(Size - numberLength(number)) { writeNumberBefore(digits + Size, number); }
    QStringView view() const { return QStringView(digits + start, Size - start); }

    static constexpr int Size = 8;
    QChar digits[Size];
    int start;
};

} // namespace

void MineField::InitArea()
{
    bombNumber = 0;
    Score = 0;
    RandomSource &random = platform::randomSource();
    const int rows = usedRows();
    const int columns = usedColumns();
    for (int y = 0; y < rows; ++y) {
        for (int x = 0; x < columns; ++x) {
            const Single r = random.next();
            if (r > BombRatio) {
                Area[x][y] = CellSafe;
            } else {
                Area[x][y] = CellBomb;
                ++bombNumber;  // at most 10,000
            }
        }
    }
    toTest = int16::sub(int16::mul(static_cast<Integer>(rows), static_cast<Integer>(columns)), bombNumber);
    repaintWindow();
    statusBar_Update();
}

bool MineField::IsABomb(const Integer &X, const Integer &Y) const
{
    return (Area[X][Y] & 1) != 0;
}

void MineField::CountBombsAround(const Integer &x, const Integer &y, Integer &count) const
{
    const int w = usedColumns();
    const int h = usedRows();
    const auto bombAt = [this](int c, int r) { return Area[c][r] & 1; };
    if (x > 0 && x + 1 < w && y > 0 && y + 1 < h) {
        // Inside the edges all eight neighbours are on the board.
        const Integer *left = Area[x - 1], *middle = Area[x], *right = Area[x + 1];
        count = static_cast<Integer>((left[y - 1] & 1) + (left[y] & 1) + (left[y + 1] & 1) + (right[y - 1] & 1)
                                     + (right[y] & 1) + (right[y + 1] & 1) + (middle[y - 1] & 1)
                                     + (middle[y + 1] & 1));
        return;
    }
    int n = 0;
    if (x - 1 >= 0 && y - 1 >= 0) n += bombAt(x - 1, y - 1);
    if (x - 1 >= 0) n += bombAt(x - 1, y);
    if (x - 1 >= 0 && y + 1 < h) n += bombAt(x - 1, y + 1);
    if (x + 1 < w && y - 1 >= 0) n += bombAt(x + 1, y - 1);
    if (x + 1 < w) n += bombAt(x + 1, y);
    if (x + 1 < w && y + 1 < h) n += bombAt(x + 1, y + 1);
    if (y - 1 >= 0) n += bombAt(x, y - 1);
    if (y + 1 < h) n += bombAt(x, y + 1);
    count = static_cast<Integer>(n);
}

Integer MineField::bombsAround(Integer column, Integer row) const
{
    Integer n = 0;
    CountBombsAround(column, row, n);
    return n;
}

namespace {

constexpr QStringView StatusHead = u"Votre score est de : ";
constexpr QStringView StatusMiddle = u" - Il reste ";
constexpr QStringView StatusTail = u" bombes.";

// Writes the status text into `text`, reusing its buffer: an opening rewrites
// the status line once per cell, and a buffer that nobody else holds takes
// the new text without an allocation.
void writeStatusText(QString &text, QStringView score, QStringView bombs)
{
    const QStringView parts[] = {StatusHead, score, StatusMiddle, bombs, StatusTail};
    qsizetype length = 0;
    for (QStringView part : parts)
        length += part.size();
    text.resize(length);
    QChar *out = text.data();
    for (QStringView part : parts) {
        std::copy(part.begin(), part.end(), out);
        out += part.size();
    }
}

} // namespace

QString MineField::statusText() const
{
    const NumberText score(Score);
    const NumberText bombs(bombNumber);
    return statusText(score.view(), bombs.view());
}

QString MineField::statusText(QStringView score, QStringView bombs)
{
    QString text;
    writeStatusText(text, score, bombs);
    return text;
}

void MineField::statusBar_Update()
{
    const int scoreLength = numberLength(Score);
    const qsizetype length =
        StatusHead.size() + scoreLength + StatusMiddle.size() + numberLength(bombNumber) + StatusTail.size();
    if (numberLength(m_statusScore) == scoreLength && m_statusText.size() == length) {
        // Both counts keep their number of characters, as from one cell of
        // an opening to the next: the words stay in place, only the digits
        // are written. (data() gives the buffer back to the field alone if
        // the last caption is still shared.)
        QChar *text = m_statusText.data();
        QChar *scoreEnd = text + StatusHead.size() + scoreLength;
        if (Score > 0 && Score == m_statusScore + 1) {
            // One cell more, as an opening counts: the written score counts up by one.
            QChar *digit = scoreEnd - 1;
            while (*digit == QLatin1Char('9')) {
                *digit = QLatin1Char('0');
                --digit;
            }
            *digit = QChar(static_cast<char16_t>(digit->unicode() + 1));
        } else {
            writeNumberBefore(scoreEnd, Score);
        }
        if (bombNumber != m_statusBombs)
            writeNumberBefore(text + length - StatusTail.size(), bombNumber);
    } else {
        const NumberText score(Score);
        const NumberText bombs(bombNumber);
        writeStatusText(m_statusText, score.view(), bombs.view());
    }
    m_statusScore = Score;
    m_statusBombs = bombNumber;
    showStatus(m_statusText);
}

void MineField::ClickCell(Integer button, Integer shift, Single &x, Single &y)
{
    Q_UNUSED(shift);
    if (!gameInProgress())
        return;
    if (!positionToCell(x, ButtonWidth) || !positionToCell(y, ButtonHeight))
        return;
    if (!(x >= 0 && x <= usedColumns() - 1 && y >= 0 && y <= usedRows() - 1))
        return;
    const Integer column = static_cast<Integer>(x);
    const Integer row = static_cast<Integer>(y);
    if (resolveRelease(button, column, row)) {
        Single c = column, r = row;
        RevealAround(c, r);
        finishOpenedCell();
    }
}

bool MineField::resolveRelease(Integer button, Integer column, Integer row)
{
    Integer &cell = Area[column][row];
    if (cell == CellOpen) {
        soundBeep();
        return false;
    }
    if (button == LeftButton) {
        if (IsABomb(column, row)) {
            lose(QStringLiteral("img_bomb"), column, row);
            return false;
        }
        cell = CellOpen;
        toTest = int16::sub(toTest, 1);
        Integer n = 0;
        CountBombsAround(column, row, n);
        if (n == 0)
            return true;  // the caller opens the neighbourhood, then finishes the cell
        finishOpenedCell();
        return false;
    }
    if (button == RightButton) {
        if (IsABomb(column, row)) {
            cell = CellFlagged;
            bombNumber = int16::decrementSaturated(bombNumber);
            statusBar_Update();
            if (toTest == 0) {
                PaintBoard();
                showMessage(QStringLiteral("You are the best"));
                EndGame();
            }
            PaintBoard();
            return false;
        }
        Integer n = 0;
        CountBombsAround(column, row, n);
        lose(QStringLiteral("img_") + QString::number(n), column, row);
        return false;
    }
    PaintBoard();
    return false;
}

void MineField::finishOpenedCell()
{
    Score = int16::add(Score, 1);
    statusBar_Update();
    PaintBoard();
}

void MineField::lose(const QString &tile, Integer column, Integer row)
{
    PaintTile(tile, static_cast<Single>(column) * ButtonWidth, static_cast<Single>(row) * ButtonHeight);
    showMessage(QStringLiteral("Perdu"));
    EndGame();
}

// Opens the neighbourhood of (column, row), a cell just opened with no bomb
// around it, by one simulated left release per neighbour. A neighbour opened
// with no bomb around it has its own neighbourhood opened at once, depth first,
// before the remaining neighbours of the outer cell: the work list below keeps
// exactly that order without nesting calls, so the deepest opening (10,000
// levels on a 100 x 100 board) needs no stack.
void MineField::RevealAround(Single &column, Single &row)
{
    const int w = usedColumns();
    const int h = usedRows();
    // The neighbours in visiting order, as offsets.
    static constexpr int dc[8] = {-1, -1, -1, +1, +1, +1, 0, 0};
    static constexpr int dr[8] = {0, -1, +1, 0, -1, +1, +1, -1};

    const bool cellsHaveSize = ButtonWidth > 0 && ButtonHeight > 0;

    // The list is the field's own, kept from one opening to the next, so
    // that a large opening does not grow it again each time; an opening
    // started from inside another (by a hook that hands a release back to
    // the rules) takes a list of its own.
    std::vector<OpeningFrame> nested;
    std::vector<OpeningFrame> &work = m_openingWork.empty() ? m_openingWork : nested;
    work.push_back({static_cast<Integer>(column), static_cast<Integer>(row), 0});
    while (!work.empty()) {
        // The frame's fields are worked on in locals and written back before
        // anything may move the list.
        const int c = work.back().c;
        const int r = work.back().r;
        int i = work.back().next;
        bool deeper = false;
        for (; i < 8; ++i) {
            const int nc = c + dc[i];
            const int nr = r + dr[i];
            if (static_cast<unsigned>(nc) >= static_cast<unsigned>(w) || static_cast<unsigned>(nr) >= static_cast<unsigned>(h))
                continue;
            // The simulated release goes through the same rules as a real
            // one. Its position, (nc * ButtonWidth, nr * ButtonHeight) twips,
            // is a whole number well inside a Single's exact range, so with
            // cells of a positive size it turns back into exactly (nc, nr),
            // which lies inside the board: the conversion and the bounds test
            // of a real release would change nothing here. With cells of no
            // size no position falls in a cell at all.
            if (!gameInProgress() || !cellsHaveSize)
                continue;
            // Most simulated releases of an opening fall on a cell already
            // open: they only beep, as resolveRelease would, without the call.
            if (Area[nc][nr] == CellOpen) {
                soundBeep();
                continue;
            }
            work.back().next = i + 1;
            if (resolveRelease(LeftButton, static_cast<Integer>(nc), static_cast<Integer>(nr))) {
                work.push_back({static_cast<Integer>(nc), static_cast<Integer>(nr), 0});
                deeper = true;
                break;
            }
        }
        if (deeper)
            continue;
        // Every neighbour visited: the release that opened this cell goes on.
        const bool outermost = work.size() == 1;
        work.pop_back();
        if (!outermost)
            finishOpenedCell();
    }
}
