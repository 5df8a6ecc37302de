#pragma once

#include "scorestore.h"

#include <QAbstractTableModel>

// The rows of a listing, read-only, under the column names of the table.
class ScoresModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;

    // Replaces every row at once.
    void setRows(QList<ScoreRow> rows);
    const QList<ScoreRow> &rows() const { return m_rows; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    QList<ScoreRow> m_rows;
};
