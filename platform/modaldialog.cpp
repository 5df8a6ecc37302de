// SPDX-License-Identifier: GPL-3.0-or-later
#include "modaldialog.h"

#include <QDialog>

namespace platform {

int runModal(QDialog *dialog)
{
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    return dialog->exec();  // deletes the dialog once it has closed
}

} // namespace platform
