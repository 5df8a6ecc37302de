// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "scorestore.h"

#include <QAbstractTableModel>
#include <QHash>

// The listing of the score table, read-only, under the column names of the
// table. It knows the number of rows and reads the rows themselves a page at
// a time, when a view first asks for them, so that showing the first rows of
// a large table costs no more than showing a small one.
class ScoresModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    static constexpr int PageSize = 64;
    static constexpr int PagesKept = 64;  // pages read and kept at most
    static constexpr int PageBusyTimeout = 250;  // ms a later page waits for a writer
    // The listing runs on the interface thread: it waits only a moment for
    // another copy of the game holding the file, and neither it nor a page
    // waits at all again until a read has got the file.
    static constexpr int ListingBusyTimeout = 250;

    // The most of a stored text that a cell shows, in characters: a text
    // written by another program may be megabytes long, and laying it out
    // would hold up the window. A longer text shows this much and "…".
    static constexpr int ShownLength = 255;
    static QString shownText(const QString &text);
    // A score as a cell shows it: the value stored, whatever its type (an
    // integer, a real number, a text bounded as above, nothing), as it is.
    static QVariant shownScore(const QVariant &score);

    // The model reads the score table of the working directory.
    explicit ScoresModel(QObject *parent = nullptr);

    // Lists the table anew: counts its rows and forgets the rows read so
    // far. On failure the rows listed before stay and errorMessage() says
    // why.
    bool reload();
    QString errorMessage() const { return m_error; }
    QString errorDetails() const { return m_details; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    const QList<ScoreRow> &page(int number) const;
    // A store that reads as the listing and its pages do: texts bounded to
    // ShownLength, waiting up to busyTimeout ms for another program holding
    // the file, and not at all after a read that found it held.
    ScoreStore listingStore(int busyTimeout) const;
    // The rows as kept for display: their texts cut to ShownLength.
    static QList<ScoreRow> shown(QList<ScoreRow> rows);

    int m_count = 0;
    QString m_error;
    QString m_details;
    // The last read found the file held by another program.
    mutable bool m_lastFailedBusy = false;
    mutable QHash<int, QList<ScoreRow>> m_pages;
};
