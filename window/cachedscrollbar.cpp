#include "cachedscrollbar.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOptionSlider>

namespace {

// What the style's pictures of the bar depend on, besides the slider's
// position: the bar's size, state and looks, the slider's length, and
// whether the slider stands at an end (its arrow then looks disabled).
QString keyOf(const QStyleOptionSlider &option, QSize size, QSize slider, const QWidget *bar)
{
    const int ends = (option.sliderValue == option.minimum ? 1 : 0) + (option.sliderValue == option.maximum ? 2 : 0);
    return QStringLiteral("%1x%2-%3x%4-%5-%6-%7-%8-%9-%10")
        .arg(ends)
        .arg(size.width())
        .arg(size.height())
        .arg(slider.width())
        .arg(slider.height())
        .arg(int(option.orientation))
        .arg(int(option.state))
        .arg(int(option.activeSubControls))
        .arg(option.palette.cacheKey())
        .arg(bar->style()->name() + QString::number(bar->devicePixelRatio()));
}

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

} // namespace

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
    const QString key = keyOf(option, size(), slider.size(), this);
    if (key != m_key) {
        m_key = key;
        // In the style's own order: the groove, the slider, the arrows.
        m_groove = drawn(option, QStyle::SC_ScrollBarGroove | QStyle::SC_ScrollBarAddPage | QStyle::SC_ScrollBarSubPage, this);
        // The slider with what the style draws around it, where it stands
        // now; elsewhere the same picture, moved along.
        m_slider = slider.isValid() ? drawn(option, QStyle::SC_ScrollBarSlider, this) : QPixmap();
        m_sliderAt = slider.topLeft();
        m_arrows = drawn(option, QStyle::SC_ScrollBarAddLine | QStyle::SC_ScrollBarSubLine | QStyle::SC_ScrollBarFirst
                                     | QStyle::SC_ScrollBarLast, this);
    }
    QPainter painter(this);
    painter.drawPixmap(0, 0, m_groove);
    if (!m_slider.isNull())
        painter.drawPixmap(slider.topLeft() - m_sliderAt, m_slider);
    painter.drawPixmap(0, 0, m_arrows);
}
