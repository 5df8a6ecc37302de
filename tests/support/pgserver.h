// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A PostgreSQL server of the test's own: made with initdb in a temporary
// folder, started and stopped with pg_ctl, listening on a Unix socket in
// that folder (and, for TLS, on a free TCP port of the loopback address
// only), so that no server of the machine is touched or even seen. Run as
// root, the server runs as the ordinary user nobody, as PostgreSQL demands.
//
// Its superuser is "vorandel_admin"; the database "vorandel" belongs to it.
// Local connections are trusted: the folder is the server's alone.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <grp.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

class PgServer
{
public:
    static constexpr const char *Admin = "vorandel_admin";
    static constexpr const char *Database = "vorandel";

    PgServer() = default;
    ~PgServer() { stop(); }
    PgServer(const PgServer &) = delete;
    PgServer &operator=(const PgServer &) = delete;

    // The folder of PostgreSQL's programs.
    static QString binDir()
    {
        const QByteArray given = qgetenv("VORANDEL_PG_BIN");
        return given.isEmpty() ? QStringLiteral("/usr/lib/postgresql/15/bin") : QString::fromLocal8Bit(given);
    }

    // Makes and starts the server; with tls, it also listens on a TCP port
    // of 127.0.0.1 with a certificate for "localhost" signed by an
    // authority made for the test (caFile()). The lines of hbaFirst come
    // first in pg_hba.conf, before those that trust every local
    // connection. Gives false and why otherwise.
    bool start(bool tls, QString *why, const QByteArray &hbaFirst = QByteArray())
    {
        if (!m_dir.isValid())
            return fail(why, QStringLiteral("no temporary folder"));
        if (::geteuid() == 0 && ::chown(QFile::encodeName(m_dir.path()).constData(), 65534, 65534) != 0)
            return fail(why, QStringLiteral("cannot give the folder to nobody"));
        m_port = freePort();
        QString out;
        if (!run(binDir() + QStringLiteral("/initdb"),
                 {QStringLiteral("-D"), dataDir(), QStringLiteral("-U"), QString::fromLatin1(Admin),
                  QStringLiteral("--auth=trust"), QStringLiteral("-E"), QStringLiteral("UTF8"),
                  QStringLiteral("--locale=C.UTF-8"), QStringLiteral("--no-sync")},
                 &out))
            return fail(why, QStringLiteral("initdb: ") + out);
        QString conf = QStringLiteral("unix_socket_directories = '%1'\nport = %2\nfsync = on\n"
                                      "max_connections = 60\n")
                           .arg(m_dir.path())
                           .arg(m_port);
        if (tls) {
            if (!makeCertificates(&out))
                return fail(why, QStringLiteral("openssl: ") + out);
            conf += QStringLiteral("listen_addresses = '127.0.0.1'\nssl = on\nssl_cert_file = '%1'\n"
                                   "ssl_key_file = '%2'\n")
                        .arg(path(QStringLiteral("server.crt")), path(QStringLiteral("server.key")));
            if (!append(dataDir() + QStringLiteral("/pg_hba.conf"),
                        QByteArray("hostssl all all 127.0.0.1/32 trust\n")))
                return fail(why, QStringLiteral("pg_hba.conf"));
        } else {
            conf += QStringLiteral("listen_addresses = ''\n");
        }
        if (!append(dataDir() + QStringLiteral("/postgresql.conf"), conf.toUtf8()))
            return fail(why, QStringLiteral("postgresql.conf"));
        if (!hbaFirst.isEmpty()) {
            QFile hba(dataDir() + QStringLiteral("/pg_hba.conf"));
            if (!hba.open(QIODevice::ReadOnly))
                return fail(why, QStringLiteral("pg_hba.conf"));
            const QByteArray rest = hba.readAll();
            hba.close();
            if (!hba.open(QIODevice::WriteOnly | QIODevice::Truncate) || hba.write(hbaFirst + rest) != hbaFirst.size() + rest.size())
                return fail(why, QStringLiteral("pg_hba.conf"));
        }
        if (!startAgain(&out))
            return fail(why, QStringLiteral("pg_ctl start: ") + out);
        if (!psql(QStringLiteral("CREATE DATABASE %1").arg(QString::fromLatin1(Database)), QString(),
                  QStringLiteral("postgres"), &out))
            return fail(why, out);
        return true;
    }

    // Starts the server made by start() after stop().
    bool startAgain(QString *out = nullptr)
    {
        QString text;
        m_running = run(binDir() + QStringLiteral("/pg_ctl"),
                        {QStringLiteral("-D"), dataDir(), QStringLiteral("-l"), path(QStringLiteral("log")),
                         QStringLiteral("-w"), QStringLiteral("-t"), QStringLiteral("60"), QStringLiteral("start")},
                        &text);
        if (out)
            *out = text;
        return m_running;
    }

    // Stops the server at once, disconnecting its clients.
    void stop()
    {
        if (!m_running)
            return;
        run(binDir() + QStringLiteral("/pg_ctl"),
            {QStringLiteral("-D"), dataDir(), QStringLiteral("-m"), QStringLiteral("fast"), QStringLiteral("-w"),
             QStringLiteral("stop")});
        m_running = false;
    }

    QString socketDir() const { return m_dir.path(); }
    int port() const { return m_port; }
    QString caFile() const { return path(QStringLiteral("ca.crt")); }
    QString path(const QString &name) const { return m_dir.filePath(name); }

    // A connection string for role over the Unix socket, plus extra keywords.
    QString conninfo(const QString &role = QString::fromLatin1(Admin), const QString &extra = QString()) const
    {
        QString text = QStringLiteral("host=%1 port=%2 dbname=%3 user=%4")
                           .arg(m_dir.path())
                           .arg(m_port)
                           .arg(QString::fromLatin1(Database), role);
        return extra.isEmpty() ? text : text + QLatin1Char(' ') + extra;
    }

    // Runs sql with psql as role (the superuser by default) on database;
    // gives its output, one row a line, fields separated by "|".
    bool psql(const QString &sql, const QString &role = QString(), const QString &database = QString(),
              QString *out = nullptr) const
    {
        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(binDir() + QStringLiteral("/psql"),
                {QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-A"), QStringLiteral("-t"),
                 QStringLiteral("-v"), QStringLiteral("ON_ERROR_STOP=1"), QStringLiteral("-h"), m_dir.path(),
                 QStringLiteral("-p"), QString::number(m_port), QStringLiteral("-U"),
                 role.isEmpty() ? QString::fromLatin1(Admin) : role, QStringLiteral("-d"),
                 database.isEmpty() ? QString::fromLatin1(Database) : database, QStringLiteral("-c"), sql});
        const bool done = p.waitForFinished(60000);
        const QString text = QString::fromUtf8(p.readAll()).trimmed();
        if (out)
            *out = text;
        return done && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    }

    // The output of psql for sql, or "<error: ...>".
    QString query(const QString &sql, const QString &role = QString()) const
    {
        QString out;
        return psql(sql, role, QString(), &out) ? out : QStringLiteral("<error: %1>").arg(out);
    }

    // Every row of sql's result, through a connection of the test's own
    // (the superuser's unless told); empty, and error set, on failure.
    QList<QVariantList> rows(const QString &sql, QString *error = nullptr, const QString &role = QString()) const
    {
        static int serial = 0;
        const QString name = QStringLiteral("pgserver-fixture-%1").arg(++serial);
        QList<QVariantList> out;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
            db.setConnectOptions(conninfo(role.isEmpty() ? QString::fromLatin1(Admin) : role));
            if (!db.open()) {
                if (error)
                    *error = db.lastError().text();
            } else {
                QSqlQuery q(db);
                if (!q.exec(sql) && error)
                    *error = q.lastError().text();
                while (q.next()) {
                    QVariantList row;
                    for (int i = 0; i < q.record().count(); ++i)
                        row << q.value(i);
                    out << row;
                }
            }
        }
        QSqlDatabase::removeDatabase(name);
        return out;
    }

private:
    QString dataDir() const { return m_dir.filePath(QStringLiteral("data")); }

    static bool fail(QString *why, const QString &text)
    {
        if (why)
            *why = text;
        return false;
    }

    static bool append(const QString &file, const QByteArray &bytes)
    {
        QFile f(file);
        return f.open(QIODevice::Append) && f.write(bytes) == bytes.size();
    }

    // A port nobody listens on now, for the TCP listener.
    static int freePort()
    {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        int port = 0;
        if (fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0
            && ::getsockname(fd, reinterpret_cast<sockaddr *>(&address), &size) == 0)
            port = ntohs(address.sin_port);
        if (fd >= 0)
            ::close(fd);
        return port > 0 ? port : 54329;
    }

    // Runs a server program, as nobody when the test runs as root.
    static bool run(const QString &program, const QStringList &arguments, QString *out = nullptr)
    {
        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        if (::geteuid() == 0) {
            p.setChildProcessModifier([] {
                const gid_t nogroup = 65534;
                if (::setgroups(1, &nogroup) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0)
                    ::_exit(125);
            });
        }
        // pg_ctl's server keeps the output channels: it must not hold ours.
        p.setStandardInputFile(QProcess::nullDevice());
        p.start(program, arguments);
        const bool done = p.waitForFinished(120000);
        if (out)
            *out = QString::fromUtf8(p.readAll());
        return done && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    }

    bool makeCertificates(QString *out)
    {
        const QString ssl = QStringLiteral("openssl");
        const auto made = [&](const QStringList &arguments) {
            QProcess p;
            p.setProcessChannelMode(QProcess::MergedChannels);
            p.start(ssl, arguments);
            const bool ok = p.waitForFinished(60000) && p.exitCode() == 0;
            if (!ok && out)
                *out = QString::fromUtf8(p.readAll());
            return ok;
        };
        const bool ok =
            made({QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("rsa:2048"),
                  QStringLiteral("-nodes"), QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"),
                  QStringLiteral("/CN=Vorandel test CA"), QStringLiteral("-keyout"), path(QStringLiteral("ca.key")),
                  QStringLiteral("-out"), caFile()})
            && made({QStringLiteral("req"), QStringLiteral("-newkey"), QStringLiteral("rsa:2048"), QStringLiteral("-nodes"),
                     QStringLiteral("-subj"), QStringLiteral("/CN=localhost"), QStringLiteral("-keyout"),
                     path(QStringLiteral("server.key")), QStringLiteral("-out"), path(QStringLiteral("server.csr"))})
            && QFile(path(QStringLiteral("san.ext"))).open(QIODevice::WriteOnly)
            && append(path(QStringLiteral("san.ext")), QByteArray("subjectAltName=DNS:localhost\n"))
            && made({QStringLiteral("x509"), QStringLiteral("-req"), QStringLiteral("-in"), path(QStringLiteral("server.csr")),
                     QStringLiteral("-CA"), caFile(), QStringLiteral("-CAkey"), path(QStringLiteral("ca.key")),
                     QStringLiteral("-CAcreateserial"), QStringLiteral("-days"), QStringLiteral("2"),
                     QStringLiteral("-extfile"), path(QStringLiteral("san.ext")), QStringLiteral("-out"),
                     path(QStringLiteral("server.crt"))});
        if (!ok)
            return false;
        // The server reads its key as nobody, and only from a file of its own.
        const QByteArray key = QFile::encodeName(path(QStringLiteral("server.key")));
        const QByteArray cert = QFile::encodeName(path(QStringLiteral("server.crt")));
        ::chmod(key.constData(), 0600);
        if (::geteuid() == 0)
            return ::chown(key.constData(), 65534, 65534) == 0 && ::chown(cert.constData(), 65534, 65534) == 0;
        return true;
    }

    QTemporaryDir m_dir;
    int m_port = 0;
    bool m_running = false;
};

// The game's settings (QSettings, INI, "Vorandel"/"Vorandel") in a folder of
// the test's own while it lives, for this process (QSettings' paths) and
// for the processes it starts (XDG_CONFIG_HOME, XDG_CONFIG_DIRS); the
// machine's and the player's own are never read.
class GameSettings
{
public:
    GameSettings()
    {
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, userDir());
        QSettings::setPath(QSettings::IniFormat, QSettings::SystemScope, machineDir());
    }
    ~GameSettings()
    {
        // Back to folders that hold no settings of the game.
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_after.path());
        QSettings::setPath(QSettings::IniFormat, QSettings::SystemScope, m_after.path());
    }
    GameSettings(const GameSettings &) = delete;
    GameSettings &operator=(const GameSettings &) = delete;

    QString userDir() const { return m_dir.filePath(QStringLiteral("user")); }
    QString machineDir() const { return m_dir.filePath(QStringLiteral("machine")); }

    // Sets Scores/Server in the player's file (machine: the machine's).
    void setServer(const QString &value, bool machine = false)
    {
        QSettings settings(QSettings::IniFormat, machine ? QSettings::SystemScope : QSettings::UserScope,
                           QStringLiteral("Vorandel"), QStringLiteral("Vorandel"));
        settings.setValue(QStringLiteral("Scores/Server"), value);
        settings.sync();
    }

    // The environment under which a program started by the test reads these
    // settings.
    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), userDir());
        env.insert(QStringLiteral("XDG_CONFIG_DIRS"), machineDir());
        return env;
    }

private:
    QTemporaryDir m_dir;
    QTemporaryDir m_after;
};
