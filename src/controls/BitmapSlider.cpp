// SPDX-License-Identifier: GPL-3.0-or-later
#include "controls/BitmapSlider.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include "controls/Bitmaps.h"
#include "controls/PressLoss.h"

namespace t6::controls {

namespace {

constexpr int kChangingIntervalMs = 50;

std::optional<SliderKey> SliderKeyOf(int qtKey) {
    switch (qtKey) {
        case Qt::Key_PageUp: return SliderKey::PageUp;
        case Qt::Key_PageDown: return SliderKey::PageDown;
        case Qt::Key_End: return SliderKey::End;
        case Qt::Key_Home: return SliderKey::Home;
        case Qt::Key_Left: return SliderKey::Left;
        case Qt::Key_Up: return SliderKey::Up;
        case Qt::Key_Right: return SliderKey::Right;
        case Qt::Key_Down: return SliderKey::Down;
        default: return std::nullopt;
    }
}

}  // namespace

bool CBitmapSlider::Skin::Load(qreal ratio) {
    loadedRatio = ratio;
    normal = {};
    active = {};
    if (normalId == 0) return true;
    auto load = [&](int id) {
        const QImage image = LoadBitmap(id, ratio);
        return transparent ? KeyedImage(image, key, keyPixel) : image;
    };
    normal = load(normalId);
    if (activeId != 0) active = load(activeId);
    return !normal.isNull() && (activeId == 0 || !active.isNull());
}

QSize CBitmapSlider::Skin::Size() const {
    return normal.isNull() ? QSize() : normal.size() / normal.devicePixelRatio();
}

CBitmapSlider::CBitmapSlider(QWidget* parent, int controlId)
    : QWidget(parent), m_controlId(controlId), m_changingTimer(new QTimer(this)) {
    setFocusPolicy(Qt::StrongFocus);
    // Moves without a button must reach the slider too: they tell it that a
    // press ended where it could not see the release.
    setMouseTracking(true);
    m_changingTimer->setInterval(kChangingIntervalMs);
    connect(m_changingTimer, &QTimer::timeout, this, [this] {
        if (!m_moved) return;
        Post(&CBitmapSlider::valueChanging);
        m_moved = false;
    });
}

bool CBitmapSlider::SetBitmapChannel(int normalId, int activeId, bool transparent, QColor key, QPoint keyPixel) {
    m_channel = Skin{normalId, activeId, transparent, key, keyPixel, 0, {}, {}};
    const bool ok = m_channel.Load(devicePixelRatioF());
    if (m_channel.Size().isValid()) resize(m_channel.Size());
    update();
    return ok;
}

bool CBitmapSlider::SetBitmapThumb(int normalId, int activeId, bool transparent, QColor key, QPoint keyPixel) {
    m_thumb = Skin{normalId, activeId, transparent, key, keyPixel, 0, {}, {}};
    const bool ok = m_thumb.Load(devicePixelRatioF());
    update();
    return ok;
}

void CBitmapSlider::SetVertical(bool vertical) {
    m_vertical = vertical;
    update();
}

void CBitmapSlider::SetMargin(int left, int top, int right, int bottom) {
    m_marginLeft = left;
    m_marginTop = top;
    m_marginRight = right;
    m_marginBottom = bottom;
    update();
}

void CBitmapSlider::SetRange(int min, int max, bool redraw) {
    m_min = min;
    m_max = max;
    m_pos = min;
    if (redraw) update();
}

void CBitmapSlider::SetPos(int pos) {
    m_pos = ClampPos(Axis(), pos);
    update();
}

void CBitmapSlider::SetValue(int value) {
    m_pos = m_max + m_min - value;
    update();
}

void CBitmapSlider::SetFocusLook(bool focusLook) {
    if (focusLook == m_focusLook) return;
    m_focusLook = focusLook;
    update();
}

QSize CBitmapSlider::sizeHint() const {
    const QSize channel = m_channel.Size();
    return channel.isValid() ? channel : QSize(m_vertical ? 24 : 120, m_vertical ? 120 : 24);
}

SliderAxis CBitmapSlider::Axis() const {
    // Without a channel bitmap the client area is the channel.
    const QSize channel = m_channel.Size().isValid() ? m_channel.Size() : size();
    const QSize thumb = m_thumb.Size().isValid() ? m_thumb.Size() : QSize(0, 0);
    if (m_vertical) return SliderAxis{channel.height(), thumb.height(), m_marginTop, m_marginBottom, m_min, m_max};
    return SliderAxis{channel.width(), thumb.width(), m_marginLeft, m_marginRight, m_min, m_max};
}

void CBitmapSlider::EnsureResolution() {
    const qreal ratio = devicePixelRatioF();
    if (m_channel.loadedRatio != ratio) m_channel.Load(ratio);
    if (m_thumb.loadedRatio != ratio) m_thumb.Load(ratio);
}

void CBitmapSlider::Post(void (CBitmapSlider::*signal)(int)) {
    const int pos = m_pos;
    // Queued on this object: emitted from the event loop, whatever the
    // receivers' connection type, and dropped if the slider is gone by then.
    QMetaObject::invokeMethod(
        this,
        [this, signal, pos] {
            Q_EMIT(this->*signal)
            (pos);
        },
        Qt::QueuedConnection);
}

void CBitmapSlider::paintEvent(QPaintEvent*) {
    EnsureResolution();
    QPainter p(this);
    const bool enabled = isEnabled();
    const int centre = ThumbCentre();

    if (m_channel.normal.isNull()) {
        p.fillRect(rect(), palette().window());
    } else if (m_channel.active.isNull() || !enabled) {
        p.drawImage(QPoint(0, 0), m_channel.normal);
    } else {
        // Active image from the min end up to the thumb centre, normal beyond.
        const qreal r = m_channel.normal.devicePixelRatio();
        const QSize size = m_channel.Size();
        const QRect activePart = m_vertical ? QRect(0, 0, size.width(), centre) : QRect(0, 0, centre, size.height());
        const QRect normalPart = m_vertical ? QRect(0, centre, size.width(), size.height() - centre)
                                            : QRect(centre, 0, size.width() - centre, size.height());
        auto source = [r](const QRect& logical) {
            return QRect(qRound(logical.x() * r), qRound(logical.y() * r), qRound(logical.width() * r),
                         qRound(logical.height() * r));
        };
        p.drawImage(activePart, m_channel.active, source(activePart));
        p.drawImage(normalPart, m_channel.normal, source(normalPart));
    }

    if (!m_thumb.normal.isNull() && enabled) {
        const bool useActive = !m_thumb.active.isNull() && (m_dragging || m_focusLook);
        const QImage& thumb = useActive ? m_thumb.active : m_thumb.normal;
        const QSize size = m_thumb.Size();
        const QPoint at = m_vertical ? QPoint(m_marginLeft, centre - size.height() / 2)
                                     : QPoint(centre - size.width() / 2, m_marginTop);
        p.drawImage(at, thumb);
    }
}

void CBitmapSlider::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !isEnabled()) return QWidget::mousePressEvent(event);
    setFocus(Qt::MouseFocusReason);
    m_pressed = true;
    m_dragging = true;
    const SliderAxis axis = Axis();
    const int pointer = AlongAxis(event->position().toPoint());
    m_grabOffset = GrabOffset(axis, m_pos, pointer);
    if (const auto stepped = ClickStep(axis, m_pos, pointer, m_grabOffset)) {
        SetPos(*stepped);
        m_dragging = false;
        m_moved = true;
    }
    m_changingTimer->start();
    update();
}

void CBitmapSlider::mouseMoveEvent(QMouseEvent* event) {
    // The release went elsewhere (a menu, another window, a grab of the
    // window manager): the press ended where the last held move left it, and
    // this move is the pointer's own.
    if (m_pressed && !(event->buttons() & Qt::LeftButton)) return FinishPress();
    if (!m_dragging || !isEnabled()) return;
    if (const auto dragged = DragPos(Axis(), m_pos, AlongAxis(event->position().toPoint()), m_grabOffset)) {
        SetPos(*dragged);
        m_moved = true;
    }
}

void CBitmapSlider::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !m_pressed) return QWidget::mouseReleaseEvent(event);
    FinishPress();
}

void CBitmapSlider::FinishPress() {
    // A click beside the thumb that was let go before the first timer tick
    // has moved the slider without telling anyone; report it as final too.
    if (m_dragging || m_moved) Post(&CBitmapSlider::valueChanged);
    EndPress();
}

void CBitmapSlider::EndPress() {
    m_pressed = false;
    m_dragging = false;
    m_moved = false;
    m_changingTimer->stop();
    update();
}

void CBitmapSlider::keyPressEvent(QKeyEvent* event) {
    const auto key = SliderKeyOf(event->key());
    if (!key || !isEnabled()) return QWidget::keyPressEvent(event);
    SetPos(KeyTargetPos(*key, m_pos, kPageStep, m_min, m_max, m_vertical));
    Post(&CBitmapSlider::valueChanged);
}

void CBitmapSlider::wheelEvent(QWheelEvent* event) {
    if (!isEnabled()) return QWidget::wheelEvent(event);
    const int step = m_wheel.Feed(event->angleDelta().y());
    if (m_vertical) {
        // The top is the largest value: wheel away from the user moves up.
        if (step != 0) SetPos(m_pos - step);
        Post(&CBitmapSlider::valueChanged);
    } else if (step != 0) {
        SetPos(m_pos + step);
        Post(&CBitmapSlider::valueChanged);
    }
    event->accept();
}

void CBitmapSlider::focusInEvent(QFocusEvent* event) {
    SetFocusLook(true);
    QWidget::focusInEvent(event);
}

void CBitmapSlider::focusOutEvent(QFocusEvent* event) {
    // A popup or another window taking the focus takes the mouse as well;
    // the paired edit taking it during a drag (band strips) does not.
    if (m_pressed && (event->reason() == Qt::PopupFocusReason || event->reason() == Qt::ActiveWindowFocusReason))
        FinishPress();
    SetFocusLook(false);
    QWidget::focusOutEvent(event);
}

void CBitmapSlider::changeEvent(QEvent* event) {
    // Disabling in the middle of a drag ends it; nothing is reported.
    if (event->type() == QEvent::EnabledChange && !isEnabled() && m_pressed) EndPress();
    QWidget::changeEvent(event);
}

bool CBitmapSlider::event(QEvent* event) {
    if (m_pressed && WindowLostTheUser(*this, *event)) FinishPress();
    return QWidget::event(event);
}

void CBitmapSlider::hideEvent(QHideEvent* event) {
    if (m_pressed) FinishPress();
    QWidget::hideEvent(event);
}

}  // namespace t6::controls
