// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Working-directory fixtures: the game reads its tiles and keeps its scores in
// the working directory, so tests that need a folder of their own enter one,
// and leave it again however the test ends (a failed check returns early).

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>

// Gives the file or folder at path the rights `mode`; false when it could not.
inline bool setMode(const QString &path, mode_t mode)
{
    return ::chmod(QFile::encodeName(path).constData(), mode) == 0;
}

// Makes path the working directory while it lives; the one before comes back
// when it goes.
class InDirectory
{
public:
    explicit InDirectory(const QString &path) : m_previous(QDir::currentPath()), m_entered(QDir::setCurrent(path)) {}
    // The same for a folder named in the system's own bytes, which need not
    // be valid UTF-8 (a QString could not carry them).
    explicit InDirectory(const QByteArray &nativePath)
        : m_previous(QDir::currentPath()), m_entered(::chdir(nativePath.constData()) == 0)
    {
    }
    ~InDirectory() { QDir::setCurrent(m_previous); }
    InDirectory(const InDirectory &) = delete;
    InDirectory &operator=(const InDirectory &) = delete;

    // False when the folder could not be entered.
    bool entered() const { return m_entered; }

private:
    QString m_previous;
    bool m_entered;
};

// A fresh empty directory that is the working directory while it lives.
class WorkDir
{
public:
    WorkDir() : m_in(m_dir.path()) {}

    QString path() const { return m_dir.path(); }
    QString file(const QString &name = QStringLiteral("Vorandel.mdb")) const { return m_dir.filePath(name); }
    QDir dir() const { return QDir(m_dir.path()); }
    QStringList entries() const
    {
        return QDir(m_dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                            QDir::Name);
    }

private:
    QTemporaryDir m_dir;
    InDirectory m_in;
};

// A fresh folder named in the system's own bytes, which need not be valid
// UTF-8, alone in a temporary folder of its own; the working directory while
// it lives.
class NativeNamedWorkDir
{
public:
    explicit NativeNamedWorkDir(const QByteArray &name)
        : m_path(QFile::encodeName(m_parent.path()) + '/' + name),
          m_made(m_parent.isValid() && ::mkdir(m_path.constData(), 0700) == 0),
          m_in(m_path)
    {
    }

    // False when the folder could not be made or entered.
    bool entered() const { return m_made && m_in.entered(); }
    // The folder's path, in the system's bytes.
    QByteArray path() const { return m_path; }
    // The temporary folder it lies in.
    QString parentPath() const { return m_parent.path(); }

private:
    QTemporaryDir m_parent;
    QByteArray m_path;
    bool m_made;
    InDirectory m_in;
};
