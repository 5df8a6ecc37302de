// SPDX-License-Identifier: GPL-3.0-or-later
#include "oserror.h"

#include <cerrno>
#include <cstring>

namespace platform {

// Turns an errno value the caller has kept into a short French phrase; codes that come to the same
// for a player share one, as EACCES and EPERM do. A number not listed still gives a text, with the
// code in it: 9999 gives "erreur du système (code 9999)".
QString systemReason(int errorNumber)
{
    switch (errorNumber) {
    case EACCES:
    case EPERM:
        return QStringLiteral("accès refusé");
    case ENOENT:
        return QStringLiteral("fichier introuvable");
    case ELOOP:
        return QStringLiteral("lien symbolique en boucle");
    case ENOTDIR:
        return QStringLiteral("un élément du chemin n'est pas un dossier");
    case EISDIR:
        return QStringLiteral("c'est un dossier");
    case EROFS:
        return QStringLiteral("le disque est en lecture seule");
    case ENOSPC:
    case EDQUOT:
        return QStringLiteral("le disque est plein");
    case EIO:
        return QStringLiteral("erreur de lecture ou d'écriture sur le disque");
    case ENAMETOOLONG:
        return QStringLiteral("nom trop long");
    case EMFILE:
    case ENFILE:
        return QStringLiteral("trop de fichiers ouverts");
    case ENOMEM:
        return QStringLiteral("mémoire insuffisante");
    case EEXIST:
        return QStringLiteral("le fichier existe déjà");
    default:
        return QStringLiteral("erreur du système (code %1)").arg(errorNumber);
    }
}

QString systemDetails(int errorNumber)
{
    // strerror may reuse its buffer at the next call, so its text, in the locale's encoding, is
    // converted into a QString at once.
    return QString::fromLocal8Bit(std::strerror(errorNumber));
}

} // namespace platform
