// SPDX-License-Identifier: GPL-3.0-or-later
#include "serversetting.h"

#include <QDir>
#include <QSettings>
#include <QStringList>
#include <QVariant>

#include <optional>

namespace {

using Keywords = QList<QPair<QString, QString>>;

// Used wherever a password is found: parseUri gives it for user:password@, fromText for a password
// keyword in either form. The text is fixed and takes no argument, so nothing of the secret can
// slip into a message.
const QString PasswordProblem = QStringLiteral(
    "il contient un mot de passe, qui ne doit pas figurer en clair dans les réglages ; "
    "mettez-le dans le fichier de mots de passe de PostgreSQL (~/.pgpass, ou le fichier que nomme "
    "la variable PGPASSFILE) ou dans un fichier de services (pg_service.conf), et nommez le "
    "service dans le réglage (service=…)");

// The libpq keywords that carry a secret (the role's password, the one of
// the client's TLS key), whatever their case: libpq knows only the
// lower-case ones and refuses a keyword it does not know, but a secret must
// never even reach that point.
bool isPasswordKeyword(const QString &keyword)
{
    // The whole keyword is compared, not its beginning: passfile, which names a file and holds no
    // secret itself, is let through.
    return keyword.compare(QLatin1StringView("password"), Qt::CaseInsensitive) == 0
           || keyword.compare(QLatin1StringView("sslpassword"), Qt::CaseInsensitive) == 0;
}

// The six ASCII spaces of C's isspace. QChar::isSpace would also accept a no-break space and so
// end a value where libpq goes on reading it.
bool isSpace(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\r')
           || c == QLatin1Char('\f') || c == QLatin1Char('\v');
}

// The keyword = value form, read as libpq reads it: spaces around "=",
// a value in single quotes or up to the next space, a backslash taking the
// next character as it is.
std::optional<Keywords> parseKeywords(const QString &text, QString &problem)
{
    // One turn of the outer loop reads one pair, and i only moves forward. The pairs stay in the
    // order of the text, repeated keywords included, because valueOf relies on that order to find
    // the last one. An error leaves by nullopt with its reason in problem.
    Keywords out;
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (true) {
        while (i < n && isSpace(text.at(i)))
            ++i;
        if (i >= n)
            break;
        const qsizetype start = i;
        // The keyword may come out empty, as in "=x". That is let through here and refused in
        // fromText, which checks the pairs of both forms.
        while (i < n && !isSpace(text.at(i)) && text.at(i) != QLatin1Char('='))
            ++i;
        const QString keyword = text.mid(start, i - start);
        while (i < n && isSpace(text.at(i)))
            ++i;
        if (i >= n || text.at(i) != QLatin1Char('=')) {
            problem = QStringLiteral("le mot-clé « %1 » n'est pas suivi de « = »").arg(keyword);
            return std::nullopt;
        }
        ++i;
        // The spaces after "=" are skipped before the value is read, so an empty value has to be
        // written ''. In "host= port=5" the host gets the value "port=5", and no port is read.
        while (i < n && isSpace(text.at(i)))
            ++i;
        QString value;
        if (i < n && text.at(i) == QLatin1Char('\'')) {
            ++i;
            bool closed = false;
            while (i < n) {
                const QChar c = text.at(i++);
                // The escaped character is taken without being looked at, so \' does not close the
                // value: 'l\'eau' gives l'eau. A backslash that ends the text has nothing to
                // escape and is kept, but the value is then unclosed and is refused below.
                if (c == QLatin1Char('\\') && i < n) {
                    value += text.at(i++);
                } else if (c == QLatin1Char('\'')) {
                    closed = true;
                    break;
                } else {
                    value += c;
                }
            }
            if (!closed) {
                problem = QStringLiteral("une valeur entre apostrophes n'est pas refermée");
                return std::nullopt;
            }
        } else {
            while (i < n && !isSpace(text.at(i))) {
                const QChar c = text.at(i++);
                if (c == QLatin1Char('\\') && i < n)
                    value += text.at(i++);
                else
                    value += c;
            }
        }
        out.append({keyword, value});
    }
    return out;
}

// Decodes the %XX of a part of a URI.
std::optional<QString> percentDecoded(QStringView part, QString &problem)
{
    // The codes are gathered as bytes and turned into text only at the end, because one character
    // may take several of them: %C3%A9 is a single é.
    QByteArray bytes;
    const QByteArray raw = part.toUtf8();
    for (qsizetype i = 0; i < raw.size(); ++i) {
        if (raw.at(i) != '%') {
            bytes += raw.at(i);
            continue;
        }
        bool ok = false;
        // A code cut short by the end of the part, such as "%4", gives 0 and is refused together
        // with %00, which would put a null character in the value. For "%41" at i = 0, 2 < 3
        // holds, the value is 65 and the loop goes on after the "1".
        const int value = i + 2 < raw.size() ? raw.mid(i + 1, 2).toInt(&ok, 16) : 0;
        if (!ok || value == 0) {
            problem = QStringLiteral("l'adresse contient un code « % » invalide");
            return std::nullopt;
        }
        bytes += char(value);
        i += 2;
    }
    return QString::fromUtf8(bytes);
}

// The URI form, postgresql://[user[:password]@][host][:port][,...][/dbname][?keyword=value&...],
// read into the keywords libpq makes of it.
std::optional<Keywords> parseUri(const QString &text, qsizetype prefix, QString &problem)
{
    // The parts are cut at their separators first and decoded afterwards. An encoded separator is
    // thus plain text of its part: %2Ftmp is the host "/tmp", not the start of a path. i walks
    // through rest from the hosts to the query, and each step begins where the one before it
    // stopped.
    Keywords out;
    QStringView rest = QStringView(text).mid(prefix);
    // Credentials: whatever stands before an "@" that comes before the path.
    qsizetype end = 0;
    while (end < rest.size() && rest.at(end) != QLatin1Char('@') && rest.at(end) != QLatin1Char('/'))
        ++end;
    if (end < rest.size() && rest.at(end) == QLatin1Char('@')) {
        const QStringView credentials = rest.left(end);
        // Looked for before decoding, so that a colon written %3A belongs to the user name.
        // "user:@", with nothing after the colon, is refused as well.
        if (credentials.contains(QLatin1Char(':'))) {
            problem = PasswordProblem;
            return std::nullopt;
        }
        const auto user = percentDecoded(credentials, problem);
        if (!user)
            return std::nullopt;
        if (!user->isEmpty())
            out.append({QStringLiteral("user"), *user});
        rest = rest.mid(end + 1);
    }
    // Hosts and ports, up to the path or the query.
    QStringList hosts, ports;
    // Hosts and ports are kept as two lists of equal length, with an empty text where one is not
    // given, because libpq pairs them by position. "a:5433,b" gives host "a,b" and port "5433,",
    // so the 5433 stays with a. A list with nothing in it is left out altogether, which leaves the
    // choice to libpq's defaults.
    bool anyHost = false, anyPort = false;
    qsizetype i = 0;
    while (true) {
        QString host, port;
        if (i < rest.size() && rest.at(i) == QLatin1Char('[')) {
            // The brackets keep the colons of an IPv6 address from being read as the start of a
            // port. They are dropped from the host, as libpq expects: [::1]:5433 gives ::1 and
            // 5433.
            const qsizetype close = rest.indexOf(QLatin1Char(']'), i);
            if (close < 0) {
                problem = QStringLiteral("une adresse IPv6 de l'adresse n'est pas refermée par « ] »");
                return std::nullopt;
            }
            host = rest.mid(i + 1, close - i - 1).toString();
            i = close + 1;
        } else {
            const qsizetype start = i;
            while (i < rest.size() && !QStringView(u":/?,").contains(rest.at(i)))
                ++i;
            const auto decoded = percentDecoded(rest.mid(start, i - start), problem);
            if (!decoded)
                return std::nullopt;
            host = *decoded;
        }
        if (i < rest.size() && rest.at(i) == QLatin1Char(':')) {
            const qsizetype start = ++i;
            while (i < rest.size() && !QStringView(u"/?,").contains(rest.at(i)))
                ++i;
            const auto decoded = percentDecoded(rest.mid(start, i - start), problem);
            if (!decoded)
                return std::nullopt;
            port = *decoded;
        }
        anyHost = anyHost || !host.isEmpty();
        anyPort = anyPort || !port.isEmpty();
        hosts << host;
        ports << port;
        if (i < rest.size() && rest.at(i) == QLatin1Char(',')) {
            ++i;
            continue;
        }
        break;
    }
    if (anyHost)
        out.append({QStringLiteral("host"), hosts.join(QLatin1Char(','))});
    if (anyPort)
        out.append({QStringLiteral("port"), ports.join(QLatin1Char(','))});
    if (i < rest.size() && rest.at(i) == QLatin1Char('/')) {
        const qsizetype start = ++i;
        while (i < rest.size() && rest.at(i) != QLatin1Char('?'))
            ++i;
        const auto dbname = percentDecoded(rest.mid(start, i - start), problem);
        if (!dbname)
            return std::nullopt;
        if (!dbname->isEmpty())
            out.append({QStringLiteral("dbname"), *dbname});
    }
    if (i < rest.size() && rest.at(i) == QLatin1Char('?')) {
        for (QStringView pair : rest.mid(i + 1).split(QLatin1Char('&'), Qt::SkipEmptyParts)) {
            // The first "=" divides the pair, so a value may hold others: options=-c%20a=b gives
            // "-c a=b".
            const qsizetype equals = pair.indexOf(QLatin1Char('='));
            if (equals < 0) {
                problem = QStringLiteral("le paramètre « %1 » de l'adresse n'a pas de valeur").arg(pair.toString());
                return std::nullopt;
            }
            const auto keyword = percentDecoded(pair.left(equals), problem);
            // A keyword that fails to decode makes value empty too, so the one test below covers
            // both, with the reason already in problem.
            const auto value = keyword ? percentDecoded(pair.mid(equals + 1), problem) : std::nullopt;
            if (!value)
                return std::nullopt;
            // libpq's own alias of the URI form.
            if (*keyword == QLatin1StringView("ssl") && *value == QLatin1StringView("true"))
                out.append({QStringLiteral("sslmode"), QStringLiteral("require")});
            else
                out.append({*keyword, *value});
        }
    } else if (i < rest.size()) {
        // Reached only when something other than ":", ",", "/" or "?" follows a closing bracket,
        // as in "[::1]x"; the other loops stop at a separator or at the end.
        problem = QStringLiteral("l'adresse est mal formée après « %1 »").arg(rest.left(i).toString());
        return std::nullopt;
    }
    return out;
}

// The inverse of the quoted form in parseKeywords. Backslashes are doubled first; done second,
// that step would also double the ones put before the apostrophes. l'eau becomes 'l\'eau'.
QString quoted(const QString &value)
{
    QString out = value;
    out.replace(QLatin1Char('\\'), QLatin1StringView("\\\\"));
    out.replace(QLatin1Char('\''), QLatin1StringView("\\'"));
    return QLatin1Char('\'') + out + QLatin1Char('\'');
}

// The value of keyword, the last one given (as libpq takes it).
QString valueOf(const Keywords &keywords, QLatin1StringView keyword, bool *given = nullptr)
{
    // given tells a keyword with an empty value from one that is absent, since both return an
    // empty text.
    for (qsizetype i = keywords.size() - 1; i >= 0; --i) {
        if (keywords.at(i).first == keyword) {
            if (given)
                *given = true;
            return keywords.at(i).second;
        }
    }
    if (given)
        *given = false;
    return {};
}

} // namespace

ServerSetting ServerSetting::configured()
{
    // The player's file first, then the machine's, as QSettings' scopes do.
    QSettings settings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Vorandel"),
                       QStringLiteral("Vorandel"));
    const QString key = QStringLiteral("Scores/Server");
    QString source = settings.fileName();
    if (!settings.contains(key))
        return {};
    // settings looks through its fallbacks and does not say which file answered. own reads the
    // player's file alone: if the key is not in it, the value came from further down and the
    // message has to name the machine's file. The value itself is still taken from settings.
    QSettings own(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Vorandel"), QStringLiteral("Vorandel"));
    own.setFallbacksEnabled(false);
    if (!own.contains(key)) {
        QSettings machine(QSettings::IniFormat, QSettings::SystemScope, QStringLiteral("Vorandel"),
                          QStringLiteral("Vorandel"));
        source = machine.fileName();
    }
    const QVariant value = settings.value(key);
    // A value with a comma reads as a list of its parts; it is one string.
    const QString text = value.metaType().id() == QMetaType::QStringList
                             ? value.toStringList().join(QLatin1Char(','))
                             : value.toString();
    return fromText(text, QDir::toNativeSeparators(source));
}

// Reads the text into pairs by one of the two parsers, checks every pair, then builds the driver's
// options and the display name from them. A blank text gives an unset setting. A refused one is
// set, with a problem but no keywords, options or display name, so a caller has to look at
// problem() before connecting.
ServerSetting ServerSetting::fromText(const QString &text, const QString &source)
{
    ServerSetting setting;
    if (text.trimmed().isEmpty())
        return setting;
    setting.m_set = true;
    const QString where = source.isEmpty() ? QString() : QStringLiteral(" (« %1 »)").arg(source);
    const auto refuse = [&](const QString &reason) {
        setting.m_problem = QStringLiteral("le réglage Server du groupe Scores%1 ne peut pas servir : ").arg(where) + reason;
        return setting;
    };
    const QString trimmed = text.trimmed();
    QString problem;
    std::optional<Keywords> keywords;
    // Neither prefix begins the other, so at most one matches. A URI that cannot be read is
    // refused at once and is not tried again as keywords.
    for (QLatin1StringView scheme : {QLatin1StringView("postgresql://"), QLatin1StringView("postgres://")}) {
        if (trimmed.startsWith(scheme)) {
            keywords = parseUri(trimmed, scheme.size(), problem);
            if (!keywords)
                return refuse(problem);
        }
    }
    if (!keywords) {
        keywords = parseKeywords(trimmed, problem);
        if (!keywords)
            return refuse(problem);
    }
    // Every pair is checked, not just the last of each keyword, since repeated ones are handed on
    // too. The URI's codes are already decoded here, so pass%77ord=x is caught as password.
    for (const auto &[keyword, value] : std::as_const(*keywords)) {
        if (isPasswordKeyword(keyword))
            return refuse(PasswordProblem);
        if (keyword.isEmpty())
            return refuse(QStringLiteral("un « = » n'a pas de mot-clé devant lui"));
        // Qt's driver reads ";" as a separator of its options, even inside
        // quotes, and a NUL would end the string early.
        if (keyword.contains(QLatin1Char(';')) || value.contains(QLatin1Char(';')))
            return refuse(QStringLiteral("le pilote PostgreSQL de Qt ne laisse passer aucun « ; »"));
        if (keyword.contains(QChar(0)) || value.contains(QChar(0)))
            return refuse(QStringLiteral("il contient un caractère nul"));
    }
    setting.m_keywords = *keywords;

    // The time limits: a connection attempt, a statement, a silent network.
    Keywords options;
    bool given = false;
    // These two are taken out because they are rebuilt below from the setting and the limits. The
    // other pairs keep their order and their repetitions.
    for (const auto &pair : std::as_const(*keywords)) {
        if (pair.first != QLatin1StringView("connect_timeout") && pair.first != QLatin1StringView("options"))
            options.append(pair);
    }
    const QString timeout = valueOf(*keywords, QLatin1StringView("connect_timeout"), &given);
    bool isNumber = false;
    // A whole number from 1 to 2 is kept; anything else becomes 3, be it 10, "abc" or nothing. 0
    // must not pass, as libpq takes it for waiting without limit.
    const int seconds = timeout.trimmed().toInt(&isNumber);
    options.append({QStringLiteral("connect_timeout"),
                    QString::number(given && isNumber && seconds > 0 && seconds < ConnectTimeoutSeconds
                                        ? seconds
                                        : ConnectTimeoutSeconds)});
    // The server's own limits come last in its options, so that they win
    // over any the setting gives; every commit is on the server's disk when
    // the game is told it is done.
    QString serverOptions = valueOf(*keywords, QLatin1StringView("options"));
    if (!serverOptions.isEmpty())
        serverOptions += QLatin1Char(' ');
    serverOptions += QStringLiteral("-c statement_timeout=%1 -c lock_timeout=%2 -c synchronous_commit=on")
                         .arg(StatementTimeoutMs)
                         .arg(LockTimeoutMs);
    options.append({QStringLiteral("options"), serverOptions});
    // Looks at whether the keyword is given, not at its value, so even an empty value in the
    // setting replaces the default.
    const auto byDefault = [&](QLatin1StringView keyword, const QString &value) {
        bool present = false;
        valueOf(*keywords, keyword, &present);
        if (!present)
            options.append({QString(keyword), value});
    };
    byDefault(QLatin1StringView("keepalives_idle"), QString::number(SilenceSeconds));
    byDefault(QLatin1StringView("keepalives_interval"), QStringLiteral("1"));
    byDefault(QLatin1StringView("keepalives_count"), QString::number(SilenceSeconds));
    // In milliseconds, unlike the keepalive times: 3 seconds become 3000.
    byDefault(QLatin1StringView("tcp_user_timeout"), QString::number(SilenceSeconds * 1000));
    // libpq uses this name only when no application_name is given, so a name in the setting still
    // wins.
    byDefault(QLatin1StringView("fallback_application_name"), QStringLiteral("Vorandel"));

    QStringList parts;
    // Every value is quoted, needed or not, so that spaces, as in the server options, and empty
    // values reach libpq whole.
    for (const auto &[keyword, value] : std::as_const(options))
        parts << keyword + QLatin1Char('=') + quoted(value);
    setting.m_options = parts.join(QLatin1Char(' '));

    // A fixed list and order, whatever the order of the setting; a keyword given twice is shown
    // once, with the value that counts. "user=u sslmode=require host=a" shows as "host=a user=u".
    QStringList shown;
    for (QLatin1StringView keyword : {QLatin1StringView("service"), QLatin1StringView("host"),
                                      QLatin1StringView("hostaddr"), QLatin1StringView("port"),
                                      QLatin1StringView("dbname"), QLatin1StringView("user")}) {
        bool present = false;
        const QString value = valueOf(*keywords, keyword, &present);
        if (present)
            shown << keyword + QLatin1Char('=') + value;
    }
    setting.m_display = shown.isEmpty() ? QStringLiteral("PostgreSQL par défaut") : shown.join(QLatin1Char(' '));
    return setting;
}
