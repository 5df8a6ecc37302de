// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QDir>
#include <QString>

#include <functional>

// The score file on disk, before and after SQLite works on it: where it lies,
// the checks made before a connection touches it, its creation under a
// temporary name put in place in one step, and the folder synced so that a
// change of its entries survives a power cut.
//
// The file of the working directory is named relative to it, never through
// the folder's name: the name may not be valid UTF-8, and a folder deleted
// while the game runs must not send the file anywhere else.
class ScoreFile
{
public:
    static const QString FileName;  // "Vorandel.mdb"

    // Why an operation on the file could not go on: a French reason for the
    // player and, when the system said more, its own words for the details.
    struct Problem
    {
        QString reason;
        QString details;
    };

    // Builds a fresh database at the SQLite URI given; fills problem and
    // returns false when it could not.
    using Builder = std::function<bool(const QString &uri, Problem &problem)>;

    // The file of the working directory.
    ScoreFile();
    // The file of `directory`.
    explicit ScoreFile(const QDir &directory);

    // The file and its folder as messages name them, native separators.
    QString displayPath() const;
    QString folderDisplayPath() const;

    // The file as an SQLite URI, to which the caller adds its parameters.
    QString uri() const;

    // Makes sure the file is there and looks like an SQLite database before
    // any connection touches it: SQLite would "open" any file and only
    // complain at the first statement, and would turn an empty file into a
    // database of its own. A missing file is created through build.
    bool prepare(const Builder &build, Problem &problem);
    // True when the file prepared is in write-ahead-log mode.
    bool isWal() const { return m_wal; }

    // Writes the folder's entries to the disk: after a journal has gone or a
    // file has been put in place, the folder itself must reach the disk for
    // the change to survive a power cut. On failure problem says that the
    // file could not be written to the disk, and the system's reason.
    bool syncFolder(Problem &problem) const;

    // Removes the temporary files that a copy of the game killed while it was
    // creating the file left behind: those that nobody holds and that are a
    // few seconds old.
    void removeStaleTemporaries() const;

    // Seconds after which a temporary file that nobody holds is stale.
    static constexpr int StaleAfterSeconds = 5;

private:
    QByteArray nativePath(const QByteArray &name) const;
    QByteArray folderNativePath() const;
    bool folderIsGone() const;
    bool create(const Builder &build, Problem &problem);
    bool companionsAreFiles(const QByteArray &path, Problem &problem) const;
    static QString uriOf(const QByteArray &nativePath);

    // Empty for the working directory, else the folder's own bytes.
    QByteArray m_folder;
    QString m_folderDisplay;
    bool m_wal = false;
};
