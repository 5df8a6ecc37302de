// SPDX-License-Identifier: GPL-3.0-or-later
#include "scoresmodel.h"

#include <QLocale>

namespace {
enum Column { IdColumn, NomColumn, PrenomColumn, ScoreColumn, NiveauColumn, ColumnCount };
}

ScoresModel::ScoresModel(QObject *parent) : QAbstractTableModel(parent)
{
}

QString ScoresModel::shownText(const QString &text)
{
    if (text.size() <= ShownLength)
        return text;
    qsizetype cut = ShownLength;
    if (text.at(cut - 1).isHighSurrogate())  // never half a character
        --cut;
    return text.left(cut) + QChar(0x2026);
}

QVariant ScoresModel::shownScore(const QVariant &score)
{
    switch (score.typeId()) {
    case QMetaType::Double:
        // Every digit the number has, in the player's way of writing numbers
        // (the view would round it to six).
        return QLocale().toString(score.toDouble(), 'g', QLocale::FloatingPointShortest);
    case QMetaType::QString:
        return shownText(score.toString());
    default:
        return score;  // an integer, or nothing
    }
}

QList<ScoreRow> ScoresModel::shown(QList<ScoreRow> rows)
{
    for (ScoreRow &row : rows) {
        row.Nom = shownText(row.Nom);
        row.Prenom = shownText(row.Prenom);
        row.Score = shownScore(row.Score);
        row.Niveau = shownText(row.Niveau);
    }
    return rows;
}

ScoreStore ScoresModel::listingStore(int busyTimeout) const
{
    ScoreStore store;
    store.setBusyTimeout(m_lastFailedBusy ? 0 : busyTimeout);
    store.setTextBound(ShownLength);
    return store;
}

bool ScoresModel::reload()
{
    ScoreStore store = listingStore(ListingBusyTimeout);
    bool ok = false;
    const int count = store.CountScores(&ok);
    QList<ScoreRow> first;
    if (ok && count > 0) {
        // The first page now: it is what a view shows first, and a failure
        // to read it belongs to this listing.
        first = store.ListScoresPage(0, PageSize, &ok);
    }
    m_error = store.errorMessage();
    m_details = store.errorDetails();
    m_lastFailedBusy = !ok && store.failedBusy();
    if (!ok)
        return false;  // what was listed before stays on show
    beginResetModel();
    m_pages.clear();
    m_count = count;
    if (count > 0)
        m_pages.insert(0, shown(first));
    endResetModel();
    return true;
}

const QList<ScoreRow> &ScoresModel::page(int number) const
{
    auto found = m_pages.constFind(number);
    if (found != m_pages.constEnd())
        return *found;
    if (m_pages.size() >= PagesKept)
        m_pages.clear();
    // A page is read while the view paints: it waits only briefly for
    // another copy of the game that is writing, and not at all while the last
    // read found the file held. A page that cannot be read stays empty until
    // the next listing.
    ScoreStore store = listingStore(PageBusyTimeout);
    bool ok = false;
    QList<ScoreRow> rows = store.ListScoresPage(number * PageSize, PageSize, &ok);
    m_lastFailedBusy = !ok && store.failedBusy();
    return *m_pages.insert(number, shown(std::move(rows)));
}

int ScoresModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_count;
}

int ScoresModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant ScoresModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_count)
        return {};
    if (role == Qt::TextAlignmentRole) {
        const bool number = index.column() == IdColumn || index.column() == ScoreColumn;
        return QVariant::fromValue(Qt::AlignVCenter | (number ? Qt::AlignRight : Qt::AlignLeft));
    }
    if (role != Qt::DisplayRole)
        return {};
    const QList<ScoreRow> &rows = page(index.row() / PageSize);
    const int at = index.row() % PageSize;
    if (at >= rows.size())
        return {};
    const ScoreRow &row = rows.at(at);
    switch (index.column()) {
    case IdColumn: return row.Id;
    case NomColumn: return row.Nom;
    case PrenomColumn: return row.Prenom;
    case ScoreColumn: return row.Score;
    case NiveauColumn: return row.Niveau;
    default: return {};
    }
}

QVariant ScoresModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    static const char *const names[ColumnCount] = {"Id", "Nom", "Prenom", "Score", "Niveau"};
    if (section < 0 || section >= ColumnCount)
        return {};
    return QString::fromLatin1(names[section]);
}
