// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "scores/scorefile.h"
#include "scores/scorestore.h"
#include "scores/serversetting.h"

#include <QSqlDatabase>
#include <QSqlQuery>

#include <functional>

// The score table on a PostgreSQL server, through Qt's driver (QPSQL): the
// connection, the table's check and its creation, and what the server's
// errors mean for the player.
//
// The connection is kept open between operations, one for each thread and
// server, so
// that an operation costs its statements and not a new session on the
// server. When the server has gone away meanwhile (stopped, restarted), the
// first statement of the next operation fails; that statement only reads,
// so the operation runs again once on a fresh connection. A failure halfway
// through an operation is never run again: the player is told, and the
// next operation starts afresh.
//
// Every connection, statement and silent network is bounded by the time
// limits of ServerSetting: a server that is down, unreachable or slow costs
// the game a few seconds at most, then a message.
class ScoreServer
{
public:
    using Body = std::function<bool(QSqlDatabase &, ScoreStore::Failure &)>;

    explicit ScoreServer(ServerSetting setting);

    const ServerSetting &setting() const { return m_setting; }

    // Runs body for op on the connection, once the table Scores is known to
    // be ours, after making it when it is missing and the role may. On
    // failure, problem gives the French reason and the server's words.
    bool run(ScoreStore::Operation op, const Body &body, ScoreFile::Problem &problem) const;

    // Closes this thread's connections, if any.
    static void disconnect();

    // The query for statement on db, one of this thread's connections to a
    // server, prepared on its first use and kept with the connection: an
    // operation then costs the server no PREPARE and DEALLOCATE of its
    // own. Null, with error set, when the server refuses to prepare it.
    static QSqlQuery *prepared(const QSqlDatabase &db, const QString &statement, QSqlError &error);

private:
    ServerSetting m_setting;
};
