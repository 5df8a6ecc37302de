// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace platform {

// What a failed system call's error number means, in French, in the words a
// player understands ("accès refusé", "le disque est plein"), for the main
// text of a message.
QString systemReason(int errorNumber);

// The system's own text for the error number, for the details of a message.
QString systemDetails(int errorNumber);

} // namespace platform
