// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>

class QLabel;
class QWidget;

// Dialogs are laid out in twips for the font they were designed with; a wider
// font would cut their captions. fitCaptions makes every label as wide as its
// caption (and at least as tall), and when a caption then comes closer than `gap`
// pixels to `boundary` (the left edge of the boxes, in the dialog's
// coordinates), moves the `moved` widgets right by what is missing and widens
// the `widened` ones (the frames) and the fixed-size dialog by as much.
// Gives the shift in pixels (0 when everything fits as designed).
int fitCaptions(QWidget *dialog, const QList<QLabel *> &labels, int boundary, int gap,
                const QList<QWidget *> &moved, const QList<QWidget *> &widened);
