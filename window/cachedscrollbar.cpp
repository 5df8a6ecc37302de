// SPDX-License-Identifier: GPL-3.0-or-later
#include "cachedscrollbar.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOptionSlider>

namespace {

// The parts of the bar as the style draws them, on a clear picture of the
// bar's size.
QPixmap drawn(const QStyleOptionSlider &option, QStyle::SubControls parts, QWidget *bar)
{
    const qreal ratio = bar->devicePixelRatio();
    QPixmap picture(bar->size() * ratio);
    picture.setDevicePixelRatio(ratio);
    picture.fill(Qt::transparent);
    QStyleOptionSlider only = option;
    only.subControls = parts;
    QPainter painter(&picture);
    bar->style()->drawComplexControl(QStyle::CC_ScrollBar, &only, &painter, bar);
    return picture;
}

// The bands across the bar (rows of a bar down, columns of a bar across)
// that hold a pixel of the picture that is not fully transparent: drawing
// those alone leaves the same pixels as drawing the whole picture. On a
// scaled device the whole picture is one band.
QList<QRect> inkedBands(const QPixmap &picture, Qt::Orientation orientation)
{
    if (picture.isNull())
        return {};
    if (picture.devicePixelRatio() != 1.0)
        return {QRect(QPoint(0, 0), picture.size())};
    const QImage image = picture.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const bool down = orientation == Qt::Vertical;
    const int length = down ? image.height() : image.width();
    const int across = down ? image.width() : image.height();
    QList<QRect> bands;
    int start = -1;
    for (int i = 0; i <= length; ++i) {
        bool inked = false;
        for (int j = 0; i < length && j < across && !inked; ++j)
            inked = qAlpha(down ? image.pixel(j, i) : image.pixel(i, j)) != 0;
        if (inked && start < 0)
            start = i;
        if (!inked && start >= 0) {
            bands.append(down ? QRect(0, start, across, i - start) : QRect(start, 0, i - start, across));
            start = -1;
        }
    }
    return bands;
}

// A picture without a transparent pixel, in a format without alpha: it is
// then copied rather than blended.
QPixmap opaqueIfItIs(const QPixmap &picture)
{
    if (picture.isNull() || !picture.hasAlpha())
        return picture;
    const QImage image = picture.toImage().convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(line[x]) != 255)
                return picture;
    }
    QPixmap opaque = QPixmap::fromImage(image.convertToFormat(QImage::Format_RGB32));
    opaque.setDevicePixelRatio(picture.devicePixelRatio());
    return opaque;
}

} // namespace

// What the style's pictures of the bar depend on, besides the slider's
// position: the bar's size, state and looks, the slider's length, and
// whether the slider stands at an end (its arrow then looks disabled).
CachedScrollBar::Looks CachedScrollBar::looksNow(const QStyleOptionSlider &option, QSize slider) const
{
    Looks looks;
    looks.ends = (option.sliderValue == option.minimum ? 1 : 0) + (option.sliderValue == option.maximum ? 2 : 0);
    looks.size = size();
    looks.slider = slider;
    looks.orientation = int(option.orientation);
    looks.state = int(option.state);
    looks.activeSubControls = int(option.activeSubControls);
    looks.palette = option.palette.cacheKey();
    looks.style = style();
    looks.styleName = style()->name();
    looks.ratio = devicePixelRatio();
    return looks;
}

CachedScrollBar::CachedScrollBar(Qt::Orientation orientation, QWidget *parent) : QScrollBar(orientation, parent) {}

void CachedScrollBar::paintEvent(QPaintEvent *event)
{
    if (!isEnabled() || underMouse() || isSliderDown()) {
        // A bar under the pointer shows what the pointer does to it (a part
        // lit or pressed), a disabled one does not scroll: for those the
        // style draws the bar as it is.
        QScrollBar::paintEvent(event);
        return;
    }
    QStyleOptionSlider option;
    initStyleOption(&option);
    const QRect slider = style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, this);
    const Looks looks = looksNow(option, slider.size());
    if (!m_drawn || !(looks == m_looks)) {
        m_drawn = true;
        m_looks = looks;
        // In the style's own order: the groove, the slider, the arrows.
        m_groove = opaqueIfItIs(
            drawn(option, QStyle::SC_ScrollBarGroove | QStyle::SC_ScrollBarAddPage | QStyle::SC_ScrollBarSubPage, this));
        // The slider with what the style draws around it, where it stands
        // now; elsewhere the same picture, moved along.
        m_slider = slider.isValid() ? drawn(option, QStyle::SC_ScrollBarSlider, this) : QPixmap();
        m_sliderBands = inkedBands(m_slider, orientation());
        m_sliderAt = slider.topLeft();
        m_arrows = drawn(option, QStyle::SC_ScrollBarAddLine | QStyle::SC_ScrollBarSubLine | QStyle::SC_ScrollBarFirst
                                     | QStyle::SC_ScrollBarLast, this);
        m_arrowBands = inkedBands(m_arrows, orientation());
    }
    QPainter painter(this);
    painter.drawPixmap(0, 0, m_groove);
    const QPoint moved = slider.topLeft() - m_sliderAt;
    for (const QRect &band : std::as_const(m_sliderBands))
        painter.drawPixmap(band.topLeft() + moved, m_slider, band);
    for (const QRect &band : std::as_const(m_arrowBands))
        painter.drawPixmap(band.topLeft(), m_arrows, band);
}
