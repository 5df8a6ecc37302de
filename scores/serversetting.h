// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QPair>
#include <QString>

// The score server the settings name, if any: the key Server of the group
// Scores in the game's settings (INI format, organisation and application
// "Vorandel": the player's ~/.config/Vorandel/Vorandel.ini, else the
// machine's /etc/xdg/Vorandel/Vorandel.ini). Its value is a libpq connection
// string, in either of libpq's forms:
//
//     service=vorandel
//     host=scores.example dbname=vorandel user=eleve sslmode=verify-full
//     postgresql://eleve@scores.example/vorandel?sslmode=verify-full
//
// Absent or empty, the scores stay in the local file.
//
// The string is read here into its keywords and values, and handed to the
// driver rebuilt from them, never as written: so what the driver sees is
// exactly what was checked. A password, in any of the forms the two syntaxes
// allow, is refused: it belongs in the password file or a service file.
// The connection always gets short time limits (see the constants below).
class ServerSetting
{
public:
    // Seconds the connection may take (libpq's connect_timeout, per host
    // tried); a longer one in the setting is shortened to it.
    static constexpr int ConnectTimeoutSeconds = 3;
    // Milliseconds a statement may run on the server before the server
    // cancels it (statement_timeout), whatever the setting says.
    static constexpr int StatementTimeoutMs = 3000;
    // Milliseconds a statement waits for a lock that another session holds
    // on the table (lock_timeout): as long as the window may stand still,
    // like the file's wait for another program.
    static constexpr int LockTimeoutMs = 250;
    // Seconds of silence on a TCP connection before the client gives up
    // on it (keepalives and tcp_user_timeout), unless the setting says.
    static constexpr int SilenceSeconds = 3;

    // The setting of the game's settings files.
    static ServerSetting configured();
    // A given value, as if read from a settings file named source.
    static ServerSetting fromText(const QString &text, const QString &source = QString());

    // Whether a server is named: false means the local file.
    bool isSet() const { return m_set; }
    // Empty when the string can be used; else the French reason it cannot
    // (a password in it, a syntax error), for a message. It never repeats
    // the string.
    QString problem() const { return m_problem; }
    // How messages name the server: the keywords that say where it is
    // (service, host, port, database, user), never a password.
    QString displayName() const { return m_display; }
    // The connection options for Qt's PostgreSQL driver: every keyword of
    // the setting with its value quoted, and the time limits.
    QString connectOptions() const { return m_options; }
    // The keywords and values read from the string, in their order.
    QList<QPair<QString, QString>> keywords() const { return m_keywords; }

private:
    bool m_set = false;
    QString m_problem;
    QString m_display;
    QString m_options;
    QList<QPair<QString, QString>> m_keywords;
};
