// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The score tests that run against both engines: the file of the working
// directory, or a PostgreSQL server the test starts for itself. A test adds
// an engine column to its table and takes its store and the stored rows
// from here.

#include "scorefixture.h"

#include "support/pgserver.h"
#include "scores/scoreserver.h"
#include "scores/scorestore.h"
#include "scores/serversetting.h"

#include <QStringDecoder>
#include <QTest>

namespace scorefixture {

enum class Engine { File, Server };

inline const char *nameOf(Engine engine)
{
    return engine == Engine::File ? "file" : "server";
}

class Engines
{
public:
    // Starts the server; a failure to start fails the server's rows only.
    void start() { m_up = m_server.start(false, &m_problem); }
    void stop()
    {
        ScoreServer::disconnect();
        m_server.stop();
    }

    bool serverUp() const { return m_up; }
    QString problem() const { return QStringLiteral("the test's PostgreSQL server did not start: ") + m_problem; }
    const PgServer &server() const { return m_server; }

    // The store of engine, on a table without rows (the server's dropped).
    ScoreStore storeOf(Engine engine) const
    {
        if (engine == Engine::File)
            return ScoreStore();
        ScoreServer::disconnect();
        m_server.psql(QStringLiteral("DROP TABLE IF EXISTS Scores"));
        return ScoreStore(ServerSetting::fromText(m_server.conninfo()));
    }

    // The rows of engine's table in the order of their Id (Id, Nom, Prenom,
    // Score, Niveau), read without the store; withTypes adds the engine's
    // names of the types of Nom, Prenom, Score and Niveau.
    QList<QVariantList> rowsOf(Engine engine, const WorkDir &work, bool withTypes = false) const
    {
        const QString types =
            !withTypes ? QString()
            : engine == Engine::File
                ? QStringLiteral(", typeof(Nom), typeof(Prenom), typeof(Score), typeof(Niveau)")
                : QStringLiteral(", pg_typeof(Nom)::text, pg_typeof(Prenom)::text, pg_typeof(Score)::text, "
                                 "pg_typeof(Niveau)::text");
        if (engine == Engine::File) {
            Db db(work.file());
            return db.rows(QStringLiteral("SELECT Id, Nom, Prenom, Score, Niveau%1 FROM Scores ORDER BY Id").arg(types));
        }
        // The texts as their bytes, decoded here: Qt's driver would drop a
        // U+FEFF at their start.
        QList<QVariantList> rows = m_server.rows(
            QStringLiteral("SELECT Id, convert_to(Nom, 'UTF8'), convert_to(Prenom, 'UTF8'), Score, "
                           "convert_to(Niveau, 'UTF8')%1 FROM Scores ORDER BY Id")
                .arg(types));
        for (QVariantList &row : rows) {
            for (int column : {1, 2, 4}) {
                QStringDecoder decoder(QStringDecoder::Utf8, QStringConverter::Flag::ConvertInitialBom);
                row[column] = QString(decoder.decode(row[column].toByteArray()));
            }
        }
        return rows;
    }

    // A row for each engine, named after it.
    static void addRows()
    {
        QTest::addColumn<Engine>("engine");
        for (Engine engine : {Engine::File, Engine::Server})
            QTest::newRow(nameOf(engine)) << engine;
    }

private:
    PgServer m_server;
    bool m_up = false;
    QString m_problem;
};

} // namespace scorefixture

Q_DECLARE_METATYPE(scorefixture::Engine)

// Fails a server row when the server did not start.
#define REQUIRE_ENGINE(engines, engine)                                                                                \
    if ((engine) == scorefixture::Engine::Server && !(engines).serverUp())                                           \
    QFAIL(qPrintable((engines).problem()))
