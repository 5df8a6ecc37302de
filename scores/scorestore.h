// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/types.h"
#include "scores/scorefile.h"

#include <QDir>
#include <QList>
#include <QSqlError>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>

class QSqlDatabase;
class ScoreServer;
class ServerSetting;

// One row of the score table, with the values the database holds.
struct ScoreRow
{
    qint64 Id = 0;
    QString Nom;
    QString Prenom;
    // As stored: an integer (qint64) in every row the game writes; in a file
    // made elsewhere also a real number (double), a text (QString) or
    // nothing (null).
    QVariant Score = qint64(0);
    QString Niveau;

    friend bool operator==(const ScoreRow &, const ScoreRow &) = default;
};

// The score table: the table Scores of the SQLite file "Vorandel.mdb" in a
// directory (the working directory unless told otherwise), or of the
// PostgreSQL server that the game's settings name (see ServerSetting). The
// statements are the same for both wherever the two engines agree; what is
// the file's own (its checks, creation and disk syncs) is in ScoreFile, what
// is the server's own (its connection, the check and creation of its table,
// its errors) in ScoreServer.
//
// Every operation on the file stands alone: it opens a connection of its
// own, runs its statements and closes and removes the connection again (the
// server's connection is kept open, see ScoreServer). A missing file is
// created with its table on first use. A file that is there but is not a
// database of ours, or whose Scores is not a plain table that takes our rows
// (a view, a table with triggers, constraints that refuse them), is never
// written, truncated or replaced: the operation fails and errorMessage()
// tells the player what went wrong, in which operation and with which file;
// the caller shows it. Every change is on the disk when the operation
// returns.
class ScoreStore
{
public:
    static const QString FileName;       // "Vorandel.mdb"
    // Milliseconds an operation waits for another program holding the file
    // before it gives up and says so: the store runs on the interface thread,
    // and a quarter of a second is as long as the window may stand still.
    // Another copy of the game holds the file for a few milliseconds per
    // change; while a program holds it longer, the operation fails busy
    // (failedBusy()) after that moment, and the file is left as it was.
    static constexpr int DefaultBusyTimeout = 250;

    // The store the settings name: the server of the setting Scores/Server,
    // else the file of the working directory.
    ScoreStore();
    // The file of directory, whatever the settings say.
    explicit ScoreStore(const QDir &directory);
    // The server of setting (the file of the working directory when the
    // setting names none).
    explicit ScoreStore(const ServerSetting &setting);
    ~ScoreStore();
    ScoreStore(const ScoreStore &);
    ScoreStore &operator=(const ScoreStore &);

    // The file, as messages name it.
    QString filePath() const { return m_file.displayPath(); }
    // Whether the scores are on a server.
    bool onServer() const { return m_server != nullptr; }

    // How long an operation waits for a lock held by another connection.
    void setBusyTimeout(int milliseconds) { m_busyTimeout = milliseconds; }
    // For display: ListScoresPage gives each text longer than `characters`
    // characters as a start of it, at least that long (or up to a null
    // character), followed by "…"; shorter texts come whole. A stored text of
    // megabytes then costs its reading from the disk, not its copies. 0, the
    // default, gives every text whole.
    void setTextBound(int characters) { m_textBound = characters; }

    // Appends one row: the names as typed, the score, and the board size as
    // "width*height".
    bool AppendScore(const QString &FamilyName, const QString &FirstName,
                     Integer GameScore, Integer BoardWidth, Integer BoardHeight);
    // Every row, highest score first. On failure: no rows, and *ok false.
    QList<ScoreRow> ListScores(bool *ok = nullptr);
    // Rows offset .. offset + limit - 1 of the listing, highest score first
    // and, among equal scores, the newest first. On failure: no rows, *ok false.
    QList<ScoreRow> ListScoresPage(int offset, int limit, bool *ok = nullptr);
    // The number of rows. On failure: 0, and *ok false.
    int CountScores(bool *ok = nullptr);
    // Deletes every row.
    bool ClearScores();

    // The French text that explains the last failure; empty after a success.
    QString errorMessage() const { return m_error; }
    // What the database engine or the system said of it, in its own words,
    // for the details of the message; often empty.
    QString errorDetails() const { return m_details; }
    // True when the last failure came from another program holding the file.
    bool failedBusy() const { return m_busy; }

    enum class Operation { Append, List, Clear };
    // Why a statement failed: the engine's error, or a reason of our own.
    struct Failure
    {
        QSqlError error;
        QString reason;
    };

private:
    using Body = std::function<bool(QSqlDatabase &, Failure &)>;

    bool read(const Body &body);
    bool write(Operation op, const Body &body);
    bool prepareFile(Operation op);
    void fail(Operation op, const QString &reason, const QString &details);
    void fail(Operation op, const Failure &failure);
    void succeed();

    ScoreFile m_file;
    std::shared_ptr<const ScoreServer> m_server;  // null: the file
    int m_busyTimeout = DefaultBusyTimeout;
    int m_textBound = 0;
    QString m_error;
    QString m_details;
    bool m_busy = false;
};
