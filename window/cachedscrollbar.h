// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QPixmap>
#include <QRect>
#include <QPoint>
#include <QScrollBar>
#include <QSize>
#include <QString>

// A scroll bar that paints from three pictures the style draws once: the
// groove, the slider and the arrows. A scroll step then
// only moves the slider's picture along the groove instead of having the
// style draw the whole bar again, which for a long bar costs more than the
// step's own painting of the board. The pictures are drawn again whenever
// the bar's size, state, palette or style changes; while the pointer is
// over the bar (which it then lights or presses), the style draws it whole.
class QStyleOptionSlider;

class CachedScrollBar : public QScrollBar
{
    Q_OBJECT
public:
    explicit CachedScrollBar(Qt::Orientation orientation, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    // What the pictures were drawn for.
    struct Looks
    {
        int ends = 0;
        QSize size;
        QSize slider;
        int orientation = 0;
        int state = 0;
        int activeSubControls = 0;
        qint64 palette = 0;
        const QStyle *style = nullptr;
        QString styleName;
        qreal ratio = 1;

        bool operator==(const Looks &) const = default;
    };
    Looks looksNow(const QStyleOptionSlider &option, QSize slider) const;

    bool m_drawn = false;
    Looks m_looks;
    QPixmap m_groove;          // the groove, under the slider
    QPixmap m_slider;          // the slider alone, on a clear picture of the bar's size
    QList<QRect> m_sliderBands;  // the parts of that picture that hold the slider
    QPoint m_sliderAt;         // where the slider stood in that picture
    QPixmap m_arrows;          // the arrows, over the slider
    QList<QRect> m_arrowBands;   // the parts of that picture that hold the arrows
};
