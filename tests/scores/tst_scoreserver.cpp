// SPDX-License-Identifier: GPL-3.0-or-later
// The score table on a PostgreSQL server: the setting, the roles and their
// rights, tables that are not ours, a server that stops, hangs or never
// answers, and TLS; against a server the test starts for itself.
#include "scorefixture.h"

#include "support/pgserver.h"
#include "scores/scoreserver.h"
#include "scores/scorestore.h"
#include "scores/serversetting.h"

#include <QtTest>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace scorefixture;

namespace {

QString keywordsOf(const ServerSetting &setting)
{
    QStringList out;
    for (const auto &[keyword, value] : setting.keywords())
        out << keyword + QLatin1Char('=') + value;
    return out.join(QLatin1Char('|'));
}

// A TCP port that takes connections and never says a word: a server that
// hangs, or a machine that swallows what it gets.
class SilentPort
{
public:
    SilentPort()
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        if (m_fd >= 0 && ::bind(m_fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0
            && ::listen(m_fd, 16) == 0 && ::getsockname(m_fd, reinterpret_cast<sockaddr *>(&address), &size) == 0)
            m_port = ntohs(address.sin_port);
    }
    ~SilentPort()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    int port() const { return m_port; }

private:
    int m_fd = -1;
    int m_port = 0;
};

const QString Admin = QString::fromLatin1(PgServer::Admin);

} // namespace

class TestScoreServer : public QObject
{
    Q_OBJECT

    PgServer m_server;
    bool m_up = false;
    QString m_why;

    ScoreStore storeFor(const QString &role, const QString &extra = QString()) const
    {
        return ScoreStore(ServerSetting::fromText(m_server.conninfo(role, extra)));
    }
    // The table and its rows as the server holds them, for a comparison
    // before and after.
    QString snapshot() const
    {
        return m_server.query(QStringLiteral(
                   "SELECT c.relkind, c.relrowsecurity, "
                   "(SELECT string_agg(a.attname || ' ' || format_type(a.atttypid, a.atttypmod) || ' ' || a.attnotnull, ', ' "
                   "ORDER BY a.attnum) FROM pg_attribute a WHERE a.attrelid = c.oid AND a.attnum > 0 AND NOT a.attisdropped), "
                   "(SELECT count(*) FROM pg_trigger t WHERE t.tgrelid = c.oid), "
                   "(SELECT count(*) FROM pg_rewrite r WHERE r.ev_class = c.oid) "
                   "FROM pg_class c WHERE c.relname = 'scores'"))
               + QLatin1Char('\n') + m_server.query(QStringLiteral("SELECT * FROM base ORDER BY 1"));
    }

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();
    void settingIsReadAsLibpqReadsIt_data();
    void settingIsReadAsLibpqReadsIt();
    void passwordInTheSettingIsRefused_data();
    void passwordInTheSettingIsRefused();
    void passwordFileAndServiceFileServe();
    void settingsFilesNameTheServer_data();
    void settingsFilesNameTheServer();
    void roleThatMayNotCreateNeedsATableMadeForIt();
    void roleWithoutDeleteMayNotReset();
    void tableThatIsNotOursIsRefusedAndLeftAlone_data();
    void tableThatIsNotOursIsRefusedAndLeftAlone();
    void tableWithColumnsOfItsOwnIsUsed();
    void serverStoppedThenStartedAgain();
    void serverRestartedBetweenTwoOperations();
    void busyServerIsReportedInTime();
    void silentServerIsReportedInTime();
    void sessionsGetTheTimeLimits();
    void tlsConnectionIsEncrypted_data();
    void tlsConnectionIsEncrypted();
};

void TestScoreServer::initTestCase()
{
    m_up = m_server.start(false, &m_why);
    QVERIFY2(m_up, qPrintable(m_why));
    // A player may read and add scores; whoever runs the school's resets
    // may also delete them. Neither may create anything in the schema.
    QString out;
    QVERIFY2(m_server.psql(QStringLiteral(
                               "CREATE ROLE joueur LOGIN; CREATE ROLE gestion LOGIN; "
                               "GRANT CONNECT ON DATABASE vorandel TO joueur, gestion;"),
                           QString(), QString(), &out),
             qPrintable(out));
}

void TestScoreServer::init()
{
    ScoreServer::disconnect();
    QVERIFY(m_up);
    QString out;
    // A fresh schema: whatever the last test made there is gone.
    QVERIFY2(m_server.psql(QStringLiteral("DROP SCHEMA public CASCADE; CREATE SCHEMA public; "
                                          "GRANT USAGE ON SCHEMA public TO PUBLIC;"),
                           QString(), QString(), &out),
             qPrintable(out));
}

void TestScoreServer::cleanupTestCase()
{
    ScoreServer::disconnect();
    m_server.stop();
}

void TestScoreServer::settingIsReadAsLibpqReadsIt_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("keywords");
    QTest::addColumn<QString>("shown");

    QTest::newRow("a service") << "service=vorandel" << "service=vorandel" << "service=vorandel";
    QTest::newRow("spaces around the equals signs")
        << "  host = scores.example   dbname=vorandel user =eleve " << "host=scores.example|dbname=vorandel|user=eleve"
        << "host=scores.example dbname=vorandel user=eleve";
    QTest::newRow("quoted values with escapes")
        << R"(host='/run/a b' application_name='l\'école \\ 2')" << R"(host=/run/a b|application_name=l'école \ 2)"
        << "host=/run/a b";
    QTest::newRow("an equals sign inside a value") << "dbname=a=b" << "dbname=a=b" << "dbname=a=b";
    QTest::newRow("a URI with user, host, port, database and options")
        << "postgresql://eleve@scores.example:5433/vorandel?sslmode=verify-full&application_name=jeu"
        << "user=eleve|host=scores.example|port=5433|dbname=vorandel|sslmode=verify-full|application_name=jeu"
        << "host=scores.example port=5433 dbname=vorandel user=eleve";
    QTest::newRow("a URI with two hosts, one of them IPv6")
        << "postgres://[::1]:5432,db2.example/vorandel" << "host=::1,db2.example|port=5432,|dbname=vorandel"
        << "host=::1,db2.example port=5432, dbname=vorandel";
    QTest::newRow("a URI with a socket folder, percent-encoded") << "postgresql://%2Frun%2Fpostgresql/vorandel"
                                                                 << "host=/run/postgresql|dbname=vorandel"
                                                                 << "host=/run/postgresql dbname=vorandel";
    QTest::newRow("a URI's ssl=true") << "postgresql:///vorandel?ssl=true" << "dbname=vorandel|sslmode=require"
                                      << "dbname=vorandel";
    QTest::newRow("no place at all") << "sslmode=require" << "sslmode=require" << "PostgreSQL par défaut";
}

// What the driver is given is what was read, and it always carries the
// time limits, the setting's longer connect_timeout shortened.
void TestScoreServer::settingIsReadAsLibpqReadsIt()
{
    QFETCH(QString, text);
    QFETCH(QString, keywords);
    QFETCH(QString, shown);
    const ServerSetting setting = ServerSetting::fromText(text);
    QVERIFY(setting.isSet());
    QCOMPARE(setting.problem(), QString());
    QCOMPARE(keywordsOf(setting), keywords);
    QCOMPARE(setting.displayName(), shown);
    QVERIFY(setting.connectOptions().contains(QStringLiteral("connect_timeout='3'")));
    QVERIFY(setting.connectOptions().contains(QStringLiteral("-c statement_timeout=3000")));

    const ServerSetting slow = ServerSetting::fromText(text + QStringLiteral(" connect_timeout=60"));
    if (!text.startsWith(QStringLiteral("postgres"))) {
        QVERIFY(slow.connectOptions().contains(QStringLiteral("connect_timeout='3'")));
        QVERIFY(!slow.connectOptions().contains(QStringLiteral("60")));
    }
}

void TestScoreServer::passwordInTheSettingIsRefused_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("password keyword") << "host=scores.example password=Secret42 dbname=vorandel";
    QTest::newRow("password keyword quoted, with spaces") << "host=scores.example password = 'Secret42 x'";
    QTest::newRow("password keyword in capitals") << "PASSWORD=Secret42 host=scores.example";
    QTest::newRow("password of the TLS key") << "host=scores.example sslpassword=Secret42";
    QTest::newRow("password in a URI's user part") << "postgresql://eleve:Secret42@scores.example/vorandel";
    QTest::newRow("password in a URI's parameters") << "postgresql://scores.example/vorandel?password=Secret42";
    QTest::newRow("password in a URI, percent-encoded")
        << "postgresql://scores.example/vorandel?%70assword=Secret42";
}

// Refused before any connection, with the way to do it instead; the
// message names neither the password nor the string, and the local file is
// not used in its place.
void TestScoreServer::passwordInTheSettingIsRefused()
{
    QFETCH(QString, text);
    WorkDir work;
    ScoreStore store{ServerSetting::fromText(text)};
    QVERIFY(!store.AppendScore(QStringLiteral("A"), QStringLiteral("B"), 5, 20, 10));
    const QString message = store.errorMessage();
    QVERIFY2(message.startsWith(QStringLiteral("Le score n'a pas pu être enregistré sur le serveur de scores : ")),
             qPrintable(message));
    for (const char *hint : {"mot de passe", "~/.pgpass", "PGPASSFILE", "pg_service.conf"})
        QVERIFY2(message.contains(QLatin1StringView(hint)), qPrintable(message));
    QVERIFY(!message.contains(QStringLiteral("Secret42")));
    QVERIFY(!store.errorDetails().contains(QStringLiteral("Secret42")));
    QVERIFY(!message.contains(QStringLiteral("scores.example")));
    bool ok = true;
    QVERIFY(store.ListScores(&ok).isEmpty());
    QVERIFY(!ok);
    QVERIFY(work.entries().isEmpty());
}

// The way the refusal points to: a role that logs in with a password, the
// password in the password file that PGPASSFILE names, the server in the
// service file that PGSERVICEFILE names, and the setting naming the service.
void TestScoreServer::passwordFileAndServiceFileServe()
{
    PgServer guarded;
    QString why;
    QVERIFY2(guarded.start(false, &why, QByteArray("local all eleve scram-sha-256\n")), qPrintable(why));
    QString out;
    QVERIFY2(guarded.psql(QStringLiteral("CREATE ROLE eleve LOGIN PASSWORD 'Secret42'; "
                                         "GRANT CREATE ON SCHEMA public TO eleve"),
                          QString(), QString(), &out),
             qPrintable(out));
    QTemporaryDir files;
    const QString service = files.filePath(QStringLiteral("pg_service.conf"));
    const QString passwords = files.filePath(QStringLiteral("pgpass"));
    writeFile(service, QStringLiteral("[vorandel]\nhost=%1\nport=%2\ndbname=vorandel\nuser=eleve\n")
                           .arg(guarded.socketDir())
                           .arg(guarded.port())
                           .toUtf8());
    // libpq reads a password file only if nobody else may.
    writeFile(passwords, QStringLiteral("*:%1:vorandel:eleve:Secret42\n").arg(guarded.port()).toUtf8());
    QVERIFY(setMode(passwords, 0600));
    const ServerSetting setting = ServerSetting::fromText(QStringLiteral("service=vorandel"));

    {
        ScoreStore withoutPassword{setting};
        qputenv("PGSERVICEFILE", QFile::encodeName(service));
        qputenv("PGPASSFILE", QFile::encodeName(files.filePath(QStringLiteral("none"))));
        QVERIFY(!withoutPassword.AppendScore(QStringLiteral("Sans"), QStringLiteral("Mot"), 1, 20, 10));
        QVERIFY2(withoutPassword.errorMessage().contains(QStringLiteral("refusé l'identification")),
                 qPrintable(withoutPassword.errorMessage()));
    }
    qputenv("PGPASSFILE", QFile::encodeName(passwords));
    ScoreStore store{setting};
    const bool appended = store.AppendScore(QStringLiteral("Avec"), QStringLiteral("Service"), 8, 20, 10);
    qunsetenv("PGSERVICEFILE");
    qunsetenv("PGPASSFILE");
    QVERIFY2(appended, qPrintable(store.errorMessage() + QLatin1Char('\n') + store.errorDetails()));
    QCOMPARE(guarded.query(QStringLiteral("SELECT Nom, Prenom, Score FROM scores")), QStringLiteral("Avec|Service|8"));
    QCOMPARE(guarded.query(QStringLiteral("SELECT usename FROM pg_stat_activity WHERE application_name = 'Vorandel'")),
             QStringLiteral("eleve"));
    ScoreServer::disconnect();
    guarded.stop();
}

void TestScoreServer::settingsFilesNameTheServer_data()
{
    QTest::addColumn<QString>("player");   // "-": no key
    QTest::addColumn<QString>("machine");  // "-": no key
    QTest::addColumn<bool>("onServer");
    QTest::newRow("the player's file names the server") << "server" << "-" << true;
    QTest::newRow("the machine's file names the server") << "-" << "server" << true;
    QTest::newRow("the player's empty value keeps the file") << "" << "server" << false;
    QTest::newRow("neither names one") << "-" << "-" << false;
}

void TestScoreServer::settingsFilesNameTheServer()
{
    QFETCH(QString, player);
    QFETCH(QString, machine);
    QFETCH(bool, onServer);
    WorkDir work;
    GameSettings settings;
    const auto value = [&](const QString &v) { return v == QLatin1StringView("server") ? m_server.conninfo() : v; };
    if (player != QLatin1StringView("-"))
        settings.setServer(value(player));
    if (machine != QLatin1StringView("-"))
        settings.setServer(value(machine), true);

    ScoreStore store;
    QCOMPARE(store.onServer(), onServer);
    QVERIFY2(store.AppendScore(QStringLiteral("Réglé"), QStringLiteral("Ici"), 9, 20, 10),
             qPrintable(store.errorMessage()));
    QCOMPARE(work.entries(), onServer ? QStringList{} : QStringList{QStringLiteral("Vorandel.mdb")});
    QCOMPARE(m_server.query(QStringLiteral("SELECT count(*) FROM (SELECT FROM pg_class WHERE relname = 'scores') t")),
             onServer ? QStringLiteral("1") : QStringLiteral("0"));
    if (onServer)
        QCOMPARE(m_server.query(QStringLiteral("SELECT Nom FROM scores")), QStringLiteral("Réglé"));
}

// A role with no right on the schema cannot make the table: it is told so,
// and nothing is made. Once the administrator has made the table (here by
// the game run as its owner) and granted SELECT and INSERT, the same role
// plays, lists and sees its rows.
void TestScoreServer::roleThatMayNotCreateNeedsATableMadeForIt()
{
    ScoreStore player = storeFor(QStringLiteral("joueur"));
    QVERIFY(!player.AppendScore(QStringLiteral("Tôt"), QStringLiteral("Venu"), 4, 20, 10));
    QCOMPARE(player.errorMessage(),
             QStringLiteral("Le score n'a pas pu être enregistré sur le serveur « host=%1 port=%2 dbname=vorandel "
                            "user=joueur » : il ne contient pas encore la table des scores, et vous n'avez pas le "
                            "droit de la créer.")
                 .arg(m_server.socketDir())
                 .arg(m_server.port()));
    QVERIFY(player.errorDetails().startsWith(QStringLiteral("PostgreSQL 42501 : ")));
    QCOMPARE(m_server.query(QStringLiteral("SELECT to_regclass('scores') IS NULL")), QStringLiteral("t"));

    ScoreStore owner = storeFor(Admin);
    QVERIFY2(owner.ClearScores(), qPrintable(owner.errorMessage()));  // made on first use, by whoever may
    QVERIFY(m_server.psql(QStringLiteral("GRANT SELECT, INSERT ON scores TO joueur")));
    QVERIFY2(player.AppendScore(QStringLiteral("Tard"), QStringLiteral("Venu"), 40, 20, 10),
             qPrintable(player.errorMessage()));
    QVERIFY2(player.AppendScore(QStringLiteral("Plus"), QStringLiteral("Tard"), 50, 30, 16),
             qPrintable(player.errorMessage()));
    bool ok = false;
    const QList<ScoreRow> rows = player.ListScores(&ok);
    QVERIFY2(ok, qPrintable(player.errorMessage()));
    QCOMPARE(rows, (QList<ScoreRow>{{2, "Plus", "Tard", 50, "30*16"}, {1, "Tard", "Venu", 40, "20*10"}}));
    QCOMPARE(player.CountScores(&ok), 2);
    QCOMPARE(player.ListScoresPage(1, 5, &ok), (QList<ScoreRow>{{1, "Tard", "Venu", 40, "20*10"}}));
}

void TestScoreServer::roleWithoutDeleteMayNotReset()
{
    ScoreStore owner = storeFor(Admin);
    QVERIFY2(owner.AppendScore(QStringLiteral("Premier"), QStringLiteral("Un"), 10, 20, 10),
             qPrintable(owner.errorMessage()));
    QVERIFY(m_server.psql(QStringLiteral("GRANT SELECT, INSERT ON scores TO joueur; "
                                         "GRANT SELECT, INSERT, DELETE ON scores TO gestion")));
    ScoreStore player = storeFor(QStringLiteral("joueur"));
    QVERIFY(player.AppendScore(QStringLiteral("Second"), QStringLiteral("Deux"), 20, 20, 10));
    const QString before = m_server.query(QStringLiteral("SELECT * FROM scores ORDER BY id"));

    QVERIFY(!player.ClearScores());
    QCOMPARE(player.errorMessage(),
             QStringLiteral("Les scores n'ont pas pu être effacés sur le serveur « host=%1 port=%2 dbname=vorandel "
                            "user=joueur » : vous n'avez pas le droit d'effacer les scores.")
                 .arg(m_server.socketDir())
                 .arg(m_server.port()));
    QCOMPARE(m_server.query(QStringLiteral("SELECT * FROM scores ORDER BY id")), before);
    // The refusal leaves nothing behind: the same role plays on.
    QVERIFY2(player.AppendScore(QStringLiteral("Troisième"), QStringLiteral("Trois"), 30, 20, 10),
             qPrintable(player.errorMessage()));

    ScoreStore manager = storeFor(QStringLiteral("gestion"));
    QVERIFY2(manager.ClearScores(), qPrintable(manager.errorMessage()));
    QCOMPARE(m_server.query(QStringLiteral("SELECT count(*) FROM scores")), QStringLiteral("0"));
}

void TestScoreServer::tableThatIsNotOursIsRefusedAndLeftAlone_data()
{
    QTest::addColumn<QString>("made");
    const QString base = QStringLiteral("CREATE TABLE base (Id bigint GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY, "
                                        "Nom text, Prenom text, Score bigint, Niveau text); "
                                        "INSERT INTO base (Nom, Prenom, Score, Niveau) VALUES ('Déjà', 'Là', 7, '9*9'); "
                                        "CREATE TABLE journal (x text); ");
    QTest::newRow("a view") << base + "CREATE VIEW scores AS SELECT * FROM base";
    QTest::newRow("a table with a trigger")
        << base + "CREATE TABLE scores (LIKE base INCLUDING ALL); "
                  "CREATE FUNCTION noter() RETURNS trigger LANGUAGE plpgsql AS "
                  "$$BEGIN INSERT INTO journal VALUES (TG_OP); RETURN NULL; END$$; "
                  "CREATE TRIGGER t AFTER INSERT OR DELETE ON scores FOR EACH STATEMENT EXECUTE FUNCTION noter()";
    QTest::newRow("a table with a rule")
        << base + "CREATE TABLE scores (LIKE base INCLUDING ALL); "
                  "CREATE RULE r AS ON INSERT TO scores DO INSTEAD INSERT INTO journal VALUES ('rule')";
    QTest::newRow("a table with row security")
        << base + "CREATE TABLE scores (LIKE base INCLUDING ALL); ALTER TABLE scores ENABLE ROW LEVEL SECURITY";
    QTest::newRow("a table without Niveau") << base + "CREATE TABLE scores (Id serial, Nom text, Prenom text, Score int)";
    QTest::newRow("an Id the server does not number")
        << base + "CREATE TABLE scores (Id int PRIMARY KEY, Nom text, Prenom text, Score int, Niveau text)";
    QTest::newRow("a column our rows leave empty, that may not be")
        << base + "CREATE TABLE scores (LIKE base INCLUDING ALL, Classe text NOT NULL)";
    QTest::newRow("names of 3 characters at most")
        << base + "CREATE TABLE scores (Id serial, Nom varchar(3), Prenom text, Score int, Niveau text)";
    QTest::newRow("a check on the score")
        << base + "CREATE TABLE scores (LIKE base INCLUDING ALL, CHECK (Score > 100))";
    QTest::newRow("one score per name")
        << base + "CREATE TABLE scores (LIKE base INCLUDING ALL); CREATE UNIQUE INDEX u ON scores (Nom)";
    QTest::newRow("the score as a text") << base + "CREATE TABLE scores (Id serial, Nom text, Prenom text, "
                                                   "Score text, Niveau text)";
    QTest::newRow("a column whose default runs a function of someone's")
        << base + "CREATE FUNCTION classe() RETURNS text LANGUAGE plpgsql AS "
                  "$$BEGIN INSERT INTO journal VALUES ('default'); RETURN 'x'; END$$; "
                  "CREATE TABLE scores (LIKE base INCLUDING ALL, Classe text DEFAULT classe())";
    QTest::newRow("a column of a domain with a check")
        << base + "CREATE FUNCTION permis(text) RETURNS boolean LANGUAGE plpgsql AS "
                  "$$BEGIN INSERT INTO journal VALUES ('domain'); RETURN true; END$$; "
                  "CREATE DOMAIN classe AS text CHECK (permis(VALUE)); "
                  "CREATE TABLE scores (LIKE base INCLUDING ALL, Classe classe)";
}

// Every operation refuses it with the same reason, and nothing of it, nor
// of what hangs on it, is run or changed.
void TestScoreServer::tableThatIsNotOursIsRefusedAndLeftAlone()
{
    QFETCH(QString, made);
    QString out;
    QVERIFY2(m_server.psql(made, QString(), QString(), &out), qPrintable(out));
    const QString before = snapshot();
    ScoreStore store = storeFor(Admin);
    const QString lead = QStringLiteral(" sur le serveur « %1 » : il ne contient pas la table des scores attendue.")
                             .arg(ServerSetting::fromText(m_server.conninfo()).displayName());
    QVERIFY(!store.AppendScore(QStringLiteral("Moi"), QStringLiteral("Aussi"), 500, 20, 10));
    QCOMPARE(store.errorMessage(), QStringLiteral("Le score n'a pas pu être enregistré") + lead);
    bool ok = true;
    QVERIFY(store.ListScores(&ok).isEmpty());
    QVERIFY(!ok);
    QCOMPARE(store.errorMessage(), QStringLiteral("Les scores n'ont pas pu être lus") + lead);
    QVERIFY(!store.ClearScores());
    QCOMPARE(store.errorMessage(), QStringLiteral("Les scores n'ont pas pu être effacés") + lead);
    QCOMPARE(snapshot(), before);
    QCOMPARE(m_server.query(QStringLiteral("SELECT count(*) FROM journal")), QStringLiteral("0"));
}

// A table made by the administrator with columns of the school's own, that
// our rows leave to their defaults (the server's own functions) or empty:
// the game uses it as it is.
void TestScoreServer::tableWithColumnsOfItsOwnIsUsed()
{
    QString out;
    QVERIFY2(m_server.psql(QStringLiteral("CREATE TABLE scores (Id serial PRIMARY KEY, Nom varchar, Prenom text, "
                                          "Score integer, Niveau text, Quand timestamptz NOT NULL DEFAULT now(), "
                                          "Classe text, Partie bigint GENERATED ALWAYS AS (Score * 2) STORED)"),
                           QString(), QString(), &out),
             qPrintable(out));
    ScoreStore store = storeFor(Admin);
    QVERIFY2(store.AppendScore(QStringLiteral("Tel"), QStringLiteral("Quel"), 21, 20, 10), qPrintable(store.errorMessage()));
    bool ok = false;
    QCOMPARE(store.ListScores(&ok), (QList<ScoreRow>{{1, "Tel", "Quel", 21, "20*10"}}));
    QVERIFY(ok);
    QCOMPARE(m_server.query(QStringLiteral("SELECT Quand IS NOT NULL, Classe IS NULL, Partie FROM scores")),
             QStringLiteral("t|t|42"));
    QVERIFY2(store.ClearScores(), qPrintable(store.errorMessage()));
}

// The server goes while the game is running: each operation then says so,
// naming the server, and the first one after its return works, on the
// connection that the store makes anew.
void TestScoreServer::serverStoppedThenStartedAgain()
{
    ScoreStore store = storeFor(Admin);
    QVERIFY2(store.AppendScore(QStringLiteral("Avant"), QStringLiteral("Arrêt"), 1, 20, 10),
             qPrintable(store.errorMessage()));
    m_server.stop();
    const QString where = QStringLiteral(" sur le serveur « %1 » : la connexion a échoué (il est arrêté, injoignable ou "
                                         "en train de redémarrer, ou il a refusé l'identification).")
                              .arg(ServerSetting::fromText(m_server.conninfo()).displayName());
    for (int attempt = 0; attempt < 2; ++attempt) {
        QVERIFY(!store.AppendScore(QStringLiteral("Pendant"), QStringLiteral("Arrêt"), 2, 20, 10));
        QCOMPARE(store.errorMessage(), QStringLiteral("Le score n'a pas pu être enregistré") + where);
        QVERIFY(store.errorDetails().startsWith(QStringLiteral("PostgreSQL : ")));
        bool ok = true;
        QVERIFY(store.ListScoresPage(0, 10, &ok).isEmpty());
        QVERIFY(!ok);
        QCOMPARE(store.errorMessage(), QStringLiteral("Les scores n'ont pas pu être lus") + where);
    }
    QString out;
    QVERIFY2(m_server.startAgain(&out), qPrintable(out));
    QVERIFY2(store.AppendScore(QStringLiteral("Après"), QStringLiteral("Arrêt"), 3, 20, 10),
             qPrintable(store.errorMessage()));
    QCOMPARE(m_server.query(QStringLiteral("SELECT string_agg(Nom, ',' ORDER BY Id) FROM scores")),
             QStringLiteral("Avant,Après"));
}

// A restart between two operations leaves the store a connection that the
// server has dropped: the next operation works all the same, once.
void TestScoreServer::serverRestartedBetweenTwoOperations()
{
    ScoreStore store = storeFor(Admin);
    QVERIFY2(store.AppendScore(QStringLiteral("Un"), QStringLiteral("A"), 1, 20, 10), qPrintable(store.errorMessage()));
    const QString firstSession = m_server.query(QStringLiteral(
        "SELECT count(*) FROM pg_stat_activity WHERE application_name = 'Vorandel'"));
    QCOMPARE(firstSession, QStringLiteral("1"));  // kept open between operations
    for (int restart = 0; restart < 2; ++restart) {
        m_server.stop();
        QVERIFY(m_server.startAgain());
        QVERIFY2(store.AppendScore(QStringLiteral("Deux"), QStringLiteral("B"), 2, 20, 10),
                 qPrintable(store.errorMessage()));
        m_server.stop();
        QVERIFY(m_server.startAgain());
        bool ok = false;
        QCOMPARE(store.CountScores(&ok), 2 + restart);
        QVERIFY2(ok, qPrintable(store.errorMessage()));
    }
    QCOMPARE(m_server.query(QStringLiteral("SELECT count(*) FROM scores")), QStringLiteral("3"));
}

// Another session holds the table: the store gives up after a quarter of a
// second and says so; once the table is free, the next operation works.
void TestScoreServer::busyServerIsReportedInTime()
{
    ScoreStore store = storeFor(Admin);
    QVERIFY(store.AppendScore(QStringLiteral("Libre"), QStringLiteral("A"), 1, 20, 10));
    const QString name = QStringLiteral("holder");
    {
        QSqlDatabase holder = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
        holder.setConnectOptions(m_server.conninfo());
        QVERIFY(holder.open());
        QVERIFY(holder.transaction());
        QSqlQuery lock(holder);
        QVERIFY(lock.exec(QStringLiteral("LOCK TABLE scores IN ACCESS EXCLUSIVE MODE")));

        const QString lead = QStringLiteral(" sur le serveur « %1 » : la table des scores y est occupée par une autre "
                                            "session.")
                                 .arg(ServerSetting::fromText(m_server.conninfo()).displayName());
        QVERIFY(!store.AppendScore(QStringLiteral("Bloqué"), QStringLiteral("B"), 2, 20, 10));
        QCOMPARE(store.errorMessage(), QStringLiteral("Le score n'a pas pu être enregistré") + lead);
        QVERIFY(!store.ClearScores());
        QCOMPARE(store.errorMessage(), QStringLiteral("Les scores n'ont pas pu être effacés") + lead);
        QVERIFY(holder.rollback());
        holder.close();
    }
    QSqlDatabase::removeDatabase(name);
    QVERIFY2(store.AppendScore(QStringLiteral("Libre"), QStringLiteral("C"), 3, 20, 10), qPrintable(store.errorMessage()));
    QCOMPARE(m_server.query(QStringLiteral("SELECT string_agg(Prenom, ',' ORDER BY Id) FROM scores")),
             QStringLiteral("A,C"));
}

// A port that takes the connection and never answers, with a setting that
// would wait a minute: the store waits its own connection limit.
void TestScoreServer::silentServerIsReportedInTime()
{
    SilentPort silent;
    QVERIFY(silent.port() > 0);
    ScoreStore store{ServerSetting::fromText(
        QStringLiteral("host=127.0.0.1 port=%1 dbname=vorandel connect_timeout=60 sslmode=disable").arg(silent.port()))};
    QVERIFY(!store.AppendScore(QStringLiteral("Dans"), QStringLiteral("Le vide"), 1, 20, 10));
    QCOMPARE(store.errorMessage(),
             QStringLiteral("Le score n'a pas pu être enregistré sur le serveur « host=127.0.0.1 port=%1 "
                            "dbname=vorandel » : il n'a pas répondu dans les 3 secondes.")
                 .arg(silent.port()));
}

// The options the store hands to the driver, on a session of the server:
// the limits hold there, whatever the setting's own options say, and a
// statement that runs longer than its limit is cancelled by the server.
void TestScoreServer::sessionsGetTheTimeLimits()
{
    const ServerSetting setting = ServerSetting::fromText(
        m_server.conninfo(Admin, QStringLiteral("options='-c statement_timeout=0 -c work_mem=8MB'")));
    const QString name = QStringLiteral("limits");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
        db.setConnectOptions(setting.connectOptions());
        QVERIFY2(db.open(), qPrintable(db.lastError().text()));
        QSqlQuery q(db);
        QVERIFY(q.exec(QStringLiteral("SELECT current_setting('statement_timeout'), current_setting('lock_timeout'), "
                                      "current_setting('synchronous_commit'), current_setting('work_mem'), "
                                      "current_setting('application_name')")));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("3s"));
        QCOMPARE(q.value(1).toString(), QStringLiteral("250ms"));
        QCOMPARE(q.value(2).toString(), QStringLiteral("on"));
        QCOMPARE(q.value(3).toString(), QStringLiteral("8MB"));  // the setting's own options stay
        QCOMPARE(q.value(4).toString(), QStringLiteral("Vorandel"));
        QVERIFY(!q.exec(QStringLiteral("SELECT pg_sleep(10)")));
        QCOMPARE(q.lastError().nativeErrorCode(), QStringLiteral("57014"));
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
}

void TestScoreServer::tlsConnectionIsEncrypted_data()
{
    QTest::addColumn<QString>("form");
    QTest::newRow("keywords") << "keywords";
    QTest::newRow("URI") << "uri";
}

// A server that speaks TLS with a certificate for "localhost", made for the
// test: sslmode=verify-full checks it against the test's authority, the
// server says the game's session is encrypted, and the same server named by
// an address the certificate does not cover is refused.
void TestScoreServer::tlsConnectionIsEncrypted()
{
    QFETCH(QString, form);
    PgServer tls;
    QString why;
    QVERIFY2(tls.start(true, &why), qPrintable(why));
    const QString keywords = QStringLiteral("host=%1 port=%2 dbname=vorandel user=vorandel_admin sslmode=verify-full "
                                            "sslrootcert=%3");
    const QString uri = QStringLiteral("postgresql://vorandel_admin@%1:%2/vorandel?sslmode=verify-full&sslrootcert=%3");
    const QString &pattern = form == QLatin1StringView("uri") ? uri : keywords;
    {
        ScoreStore store{ServerSetting::fromText(pattern.arg(QStringLiteral("localhost")).arg(tls.port()).arg(tls.caFile()))};
        QVERIFY2(store.AppendScore(QStringLiteral("Chiffré"), QStringLiteral("TLS"), 5, 20, 10),
                 qPrintable(store.errorMessage() + QLatin1Char('\n') + store.errorDetails()));
        QCOMPARE(tls.query(QStringLiteral("SELECT s.ssl, s.version LIKE 'TLS%', a.client_addr FROM pg_stat_ssl s "
                                          "JOIN pg_stat_activity a USING (pid) WHERE a.application_name = 'Vorandel'")),
                 QStringLiteral("t|t|127.0.0.1"));
        ScoreServer::disconnect();
    }
    ScoreStore wrongName{ServerSetting::fromText(pattern.arg(QStringLiteral("127.0.0.1")).arg(tls.port()).arg(tls.caFile()))};
    QVERIFY(!wrongName.AppendScore(QStringLiteral("Pas"), QStringLiteral("Vérifié"), 6, 20, 10));
    QVERIFY2(wrongName.errorDetails().contains(QStringLiteral("127.0.0.1")), qPrintable(wrongName.errorDetails()));
    QCOMPARE(tls.query(QStringLiteral("SELECT count(*) FROM scores")), QStringLiteral("1"));
    ScoreServer::disconnect();
    tls.stop();
}

QTEST_GUILESS_MAIN(TestScoreServer)
#include "tst_scoreserver.moc"
