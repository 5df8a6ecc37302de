// SPDX-License-Identifier: GPL-3.0-or-later
#include "scorefile.h"
#include "scorestore.h"

#include "platform/oserror.h"
#include "platform/workingfolder.h"

#include <version.h>

#include <QFile>
#include <QList>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <ctime>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

const QString ScoreFile::FileName = QStringLiteral("Vorandel.mdb");
// Here, after the name it copies: statics of one file are made in order.
const QString ScoreStore::FileName = ScoreFile::FileName;

namespace {

// Every SQLite file starts with these 16 bytes.
const QByteArray SqliteHeader("SQLite format 3\0", 16);

// The bytes 18 and 19 of the header, the file format's read and write
// versions, are 2 for a file in write-ahead-log mode.
constexpr int WalVersion = 2;

QByteArray fileNameBytes()
{
    return QFile::encodeName(ScoreFile::FileName);
}

// Closes a file descriptor when it goes out of scope.
struct Descriptor
{
    int fd = -1;
    ~Descriptor()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

// Puts a complete file in place under target, but only if nothing of that
// name exists yet: an existing file is never replaced. Returns false with
// errno EEXIST when someone else was first.
bool linkNoReplace(const QByteArray &source, const QByteArray &target)
{
#ifdef RENAME_NOREPLACE
    if (::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS)
        return false;
#endif
    // The file system knows no RENAME_NOREPLACE: a hard link is just as atomic.
    if (::link(source.constData(), target.constData()) != 0)
        return false;
    ::unlink(source.constData());
    return true;
}

ScoreFile::Problem systemProblem(const QString &what, int errorNumber)
{
    return {what + QStringLiteral(" (") + platform::systemReason(errorNumber) + QLatin1Char(')'),
            platform::systemDetails(errorNumber)};
}

const QByteArray JournalSuffix("-journal");

// A name the creation gives its temporary file: the file's name, a dot and
// six letters or digits; with journal, the name of the journal SQLite keeps
// beside it while it builds the file.
bool isTemporaryName(const QByteArray &entry, bool journal = false)
{
    const QByteArray prefix = fileNameBytes() + '.';
    const qsizetype size = prefix.size() + 6;
    if (entry.size() != size + (journal ? JournalSuffix.size() : 0) || !entry.startsWith(prefix)
        || (journal && !entry.endsWith(JournalSuffix)))
        return false;
    for (qsizetype i = prefix.size(); i < size; ++i) {
        const char c = entry[i];
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')))
            return false;
    }
    return true;
}

} // namespace

ScoreFile::ScoreFile() = default;

ScoreFile::ScoreFile(const QDir &directory)
    : m_folder(QFile::encodeName(directory.absolutePath())),
      m_folderDisplay(QDir::toNativeSeparators(directory.absolutePath()))
{
}

QString ScoreFile::folderDisplayPath() const
{
    return m_folder.isEmpty() ? workingfolder::displayPath() : m_folderDisplay;
}

QString ScoreFile::displayPath() const
{
    const QString folder = folderDisplayPath();
    if (folder.isEmpty())
        return FileName;
    return folder.endsWith(QDir::separator()) ? folder + FileName : folder + QDir::separator() + FileName;
}

QByteArray ScoreFile::nativePath(const QByteArray &name) const
{
    if (m_folder.isEmpty())
        return name;
    return m_folder.endsWith('/') ? m_folder + name : m_folder + '/' + name;
}

QByteArray ScoreFile::folderNativePath() const
{
    return m_folder.isEmpty() ? QByteArray(".") : m_folder;
}

QString ScoreFile::uriOf(const QByteArray &nativePath)
{
    // Percent-encoded bytes: no character of the path is read as part of the
    // URI syntax, and SQLite decodes them back to the very bytes of the name.
    return QStringLiteral("file:") + QString::fromLatin1(nativePath.toPercentEncoding("/"));
}

QString ScoreFile::uri() const
{
    return uriOf(nativePath(fileNameBytes()));
}

bool ScoreFile::folderIsGone() const
{
    if (m_folder.isEmpty())
        return workingfolder::isGone();
    struct stat status;
    return ::stat(m_folder.constData(), &status) != 0 && errno == ENOENT;
}

bool ScoreFile::prepare(const Builder &build, Problem &problem)
{
    m_wal = false;
    if (folderIsGone()) {
        problem = {QStringLiteral("le dossier « %1 » n'existe plus").arg(folderDisplayPath()), {}};
        return false;
    }
    const QByteArray path = nativePath(fileNameBytes());
    struct stat status;
    if (::stat(path.constData(), &status) != 0) {
        const int error = errno;
        struct stat link;
        if (error == ENOENT && ::lstat(path.constData(), &link) == 0) {
            problem = {QStringLiteral("il ne peut pas être lu (c'est un lien vers un fichier qui n'existe pas)"), {}};
            return false;
        }
        if (error == ENOENT)
            return create(build, problem);
        // The file may well be there: the folder denies the look.
        problem = systemProblem(QStringLiteral("il ne peut pas être lu"), error);
        return false;
    }
    if (S_ISDIR(status.st_mode)) {
        problem = {QStringLiteral("c'est un dossier et non un fichier"), {}};
        return false;
    }
    // A named pipe or a device would block the reading below, or feed it
    // without end.
    if (!S_ISREG(status.st_mode)) {
        problem = {QStringLiteral("ce n'est pas un fichier ordinaire"), {}};
        return false;
    }
    Descriptor file{::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK)};
    if (file.fd < 0) {
        problem = systemProblem(QStringLiteral("il ne peut pas être lu"), errno);
        return false;
    }
    char header[20];
    ssize_t got = 0;
    while (got < ssize_t(sizeof header)) {
        const ssize_t n = ::read(file.fd, header + got, sizeof header - size_t(got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            problem = systemProblem(QStringLiteral("il ne peut pas être lu"), errno);
            return false;
        }
        if (n == 0)
            break;
        got += n;
    }
    if (got < SqliteHeader.size() || QByteArray(header, SqliteHeader.size()) != SqliteHeader) {
        problem = {QStringLiteral("ce n'est pas un fichier de scores de %1").arg(QString::fromUtf8(vorandel::AppTitle)), {}};
        return false;
    }
    m_wal = got == ssize_t(sizeof header) && (header[18] == WalVersion || header[19] == WalVersion);
    return companionsAreFiles(path, problem);
}

// SQLite keeps a journal, or a write-ahead log and its index, in files named
// after the database (beside the file a link leads to): a named pipe there
// would block its first look for good, and it refuses a link or a folder
// with a vague error. Each one that is there must be an ordinary file.
bool ScoreFile::companionsAreFiles(const QByteArray &path, Problem &problem) const
{
    QByteArray base = path;
    struct stat status;
    if (::lstat(path.constData(), &status) == 0 && S_ISLNK(status.st_mode)) {
        char resolved[PATH_MAX];
        if (!::realpath(path.constData(), resolved))
            return true;  // the file itself was read: SQLite will say what it finds
        base = QByteArray(resolved);
    }
    for (const char *suffix : {"-journal", "-wal", "-shm"}) {
        const QByteArray companion = base + suffix;
        if (::lstat(companion.constData(), &status) != 0 || S_ISREG(status.st_mode))
            continue;
        const QString name = base == path ? FileName + QLatin1String(suffix)
                                          : QDir::toNativeSeparators(QFile::decodeName(companion));
        problem = {QStringLiteral("le fichier « %1 » qui l'accompagne n'est pas un fichier ordinaire").arg(name), {}};
        return false;
    }
    return true;
}

// A fresh install: the database is built under a temporary name beside its
// final place and then put there in one step that fails if the name has been
// taken meanwhile, so that two copies of the game starting together never
// see a half-made file, and neither overwrites the other's. The temporary
// file is held (flock) while it is built, so that the clean-up of another
// copy never takes it for a stale one.
bool ScoreFile::create(const Builder &build, Problem &problem)
{
    removeStaleTemporaries();
    const QByteArray target = nativePath(fileNameBytes());
    QByteArray temporary = nativePath(fileNameBytes() + ".XXXXXX");
    Descriptor held{::mkostemp(temporary.data(), O_CLOEXEC)};
    if (held.fd < 0) {
        problem = systemProblem(QStringLiteral("il ne peut pas être créé"), errno);
        return false;
    }
    ::flock(held.fd, LOCK_EX);

    Problem buildProblem;
    if (!build(uriOf(temporary), buildProblem)) {
        ::unlink(temporary.constData());
        problem = {QStringLiteral("il ne peut pas être créé (") + buildProblem.reason + QLatin1Char(')'),
                   buildProblem.details};
        return false;
    }
    if (!linkNoReplace(temporary, target)) {
        const int error = errno;
        ::unlink(temporary.constData());
        if (error == EEXIST)
            return prepare(build, problem);  // another copy of the game made it first: use theirs
        problem = systemProblem(QStringLiteral("il ne peut pas être créé"), error);
        return false;
    }
    if (!syncFolder(problem))
        return false;
    return prepare(build, problem);
}

bool ScoreFile::syncFolder(Problem &problem) const
{
    Descriptor folder{::open(folderNativePath().constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
    if (folder.fd < 0 || ::fsync(folder.fd) != 0) {
        problem = systemProblem(QStringLiteral("il n'a pas pu être écrit sur le disque"), errno);
        return false;
    }
    return true;
}

void ScoreFile::removeStaleTemporaries() const
{
    DIR *folder = ::opendir(folderNativePath().constData());
    if (!folder)
        return;
    const std::time_t now = std::time(nullptr);
    bool removed = false;
    const auto isStale = [now](const struct stat &status) {
        // Just made, its maker may not have taken hold of it yet.
        return now - status.st_mtime >= StaleAfterSeconds || status.st_mtime > now;
    };
    QList<QByteArray> journals;
    while (const dirent *entry = ::readdir(folder)) {
        const QByteArray name(entry->d_name);
        if (isTemporaryName(name, true))
            journals.append(name);
        if (!isTemporaryName(name))
            continue;
        const QByteArray path = nativePath(name);
        struct stat status;
        if (::lstat(path.constData(), &status) != 0 || !S_ISREG(status.st_mode) || !isStale(status))
            continue;
        Descriptor candidate{::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK)};
        if (candidate.fd < 0 || ::flock(candidate.fd, LOCK_EX | LOCK_NB) != 0)
            continue;  // held: a copy of the game is building it
        struct stat opened;
        // Still the file looked at, and not one put under its name since.
        if (::fstat(candidate.fd, &opened) == 0 && opened.st_ino == status.st_ino && opened.st_dev == status.st_dev)
            removed = ::unlink(path.constData()) == 0 || removed;
    }
    ::closedir(folder);
    // A journal of a temporary file goes once that file has gone: the copy
    // that was building it is dead (it holds the file until it is in place,
    // and a file finished has no journal left).
    for (const QByteArray &name : journals) {
        const QByteArray path = nativePath(name);
        struct stat status;
        if (::lstat(path.constData(), &status) != 0 || !S_ISREG(status.st_mode) || !isStale(status))
            continue;
        struct stat temporary;
        if (::lstat(nativePath(name.chopped(JournalSuffix.size())).constData(), &temporary) == 0)
            continue;  // its file is still there, held by its maker
        removed = ::unlink(path.constData()) == 0 || removed;
    }
    if (removed) {
        Problem ignored;
        syncFolder(ignored);
    }
}
