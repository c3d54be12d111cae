/*
 * A pie gauge widget. The setters keep min ≤ progress ≤ max: each range change re-clamps the
 * progress, and a progress change schedules a repaint only when the value moves. paintEvent draws
 * a white disc, the filled wedge and the percentage, and draws the text twice so that it stays
 * readable on both parts.
 */
#include "shell/termometro.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace velix {

PieGauge::PieGauge(QWidget *parent) : QWidget(parent), m_fore(0, 0, 128)
{
    QFont f = font();
    f.setPointSize(14);
    f.setBold(true);
    setFont(f);
}

int PieGauge::percentDone() const
{
    if (m_max <= m_min)
        return 0;
    // The range is widened to 64 bits so that large int bounds cannot overflow. For example, min
    // 0, max 200 and progress 50 give 50*100/200 = 25.
    return int((qint64(m_progress) - m_min) * 100 / (qint64(m_max) - m_min));
}

void PieGauge::setMinValue(int value)
{
    m_min = value;
    // Raising the minimum above the maximum pulls the maximum up: min 150 with max 100 makes both
    // 150, and the progress is then clamped to 150.
    m_max = std::max(m_max, m_min);
    setProgress(m_progress);
}

void PieGauge::setMaxValue(int value)
{
    m_max = value;
    m_min = std::min(m_min, m_max);
    setProgress(m_progress);
}

void PieGauge::setProgress(int value)
{
    const int v = std::clamp(value, m_min, m_max);
    // A repaint is scheduled only when the clamped value actually changes.
    if (v != m_progress) {
        m_progress = v;
        update();
    }
}

void PieGauge::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const int side = std::min(width(), height()) - 2;
    QRectF circle(0, 0, side, side);
    circle.moveCenter(QRectF(rect()).center());

    p.setPen(QPen(Qt::black, 1));
    p.setBrush(Qt::white);
    p.drawEllipse(circle);

    // Qt angles are in sixteenths of a degree and are negative for clockwise. For example, 25%
    // gives -1440, which becomes -90° for arcTo starting at 90°, twelve o'clock.
    const int span = -percentDone() * 360 * 16 / 100;  // clockwise
    QPainterPath pie;
    pie.moveTo(circle.center());
    pie.arcTo(circle, 90, span / 16.0);
    pie.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(m_fore);
    p.drawPath(pie);

    // The figure in the filled colour over the empty part, in white over the pie.
    const QString text = QString::number(percentDone()) + QLatin1Char('%');
    p.setFont(font());
    p.setPen(m_fore);
    p.drawText(rect(), Qt::AlignCenter, text);
    // The second pass is clipped to the wedge, so only the part of the figure over the pie turns
    // white.
    p.setClipPath(pie);
    p.setPen(Qt::white);
    p.drawText(rect(), Qt::AlignCenter, text);
}

} // namespace velix
