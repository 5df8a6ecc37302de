#pragma once

#include <QPixmap>
#include <QPoint>
#include <QScrollBar>
#include <QString>

// A scroll bar that paints from three pictures the style draws once: the
// groove, the slider and the arrows. A scroll step then
// only moves the slider's picture along the groove instead of having the
// style draw the whole bar again, which for a long bar costs more than the
// step's own painting of the board. The pictures are drawn again whenever
// the bar's size, state, palette or style changes; while the pointer is
// over the bar (which it then lights or presses), the style draws it whole.
class CachedScrollBar : public QScrollBar
{
    Q_OBJECT
public:
    explicit CachedScrollBar(Qt::Orientation orientation, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_key;      // what the two pictures were drawn for
    QPixmap m_groove;   // the groove, under the slider
    QPixmap m_slider;   // the slider alone, on a clear picture of the bar's size
    QPoint m_sliderAt;  // where the slider stood in that picture
    QPixmap m_arrows;   // the arrows, over the slider
};
