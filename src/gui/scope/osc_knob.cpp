#include "gui/scope/osc_knob.h"

#include "gui/scope/osc_knob_drawing.h"

#include <QApplication>
#include <QComboBox>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPalette>
#include <QWheelEvent>
#include <cmath>

namespace {

// The scale a knob starts with: eleven positions 0..10, every other one a short unlabelled
// mark, labels nudged clear of the body.
const char* const defaultScaleCode[] = {
    "#v=0  #h=set 0  #y=-4 #x=-1", "#v=1  #h=set 1  #s #p",       "#v=2  #h=set 2  #y=+4 #x=-1",
    "#v=3  #h=set 3  #s #p",       "#v=4  #h=set 4  #y=+6 #x=-1", "#v=5  #h=set 5  #s #p",
    "#v=6  #h=set 6  #y=+6 #x=+2", "#v=7  #h=set 7  #s #p",       "#v=8  #h=set 8  #y=+4 #x=+3",
    "#v=9  #h=set 9  #s #p",       "#v=10 #h=set 10 #y=-4 #x=+3",
};

// Marks of positions that cannot be selected.
const QColor disabledMarkColor(0xA0, 0xA0, 0xA4);

int fontSizeOf(const QFont& font) {
    return font.pointSize() > 0 ? font.pointSize() : font.pixelSize();
}

} // namespace

OscKnobLabel::OscKnobLabel(OscKnob* knob) : QLabel(knob), m_knob(knob) {
    setObjectName(QStringLiteral("OscKnobLabel"));
    QFont f = font();
    f.setPointSize(7);
    setFont(f);
    setAutoFillBackground(false); // transparent over the knob
    resize(width(), fontMetrics().height());
}

void OscKnobLabel::mousePressEvent(QMouseEvent* event) {
    m_knob->setFocus(Qt::MouseFocusReason);
    QLabel::mousePressEvent(event);
}

OscKnob::OscKnob(QWidget* parent) : QWidget(parent) {
    const QPalette palette = QApplication::palette();
    // Button face is the colour forms are painted in: the knob blends with its form.
    m_color = palette.color(QPalette::Window);
    m_color1CirUp = m_color;
    m_color2CirUp = m_color;
    m_colorScaleSm = palette.color(QPalette::Dark);
    m_font = QFont(QStringLiteral("Arial"));
    m_font.setPointSize(12);
    for (const char* line : defaultScaleCode)
        m_scaleCode << QString::fromUtf8(line);

    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    m_caption = new OscKnobLabel(this);
    resize(90, 60);
    rebuild();
    refresh();
}

OscKnob::~OscKnob() = default;

// Geometry, colour, fill and font changes redraw the prepared background; the pointer and
// caption settings only repaint.

void OscKnob::setCenterX(int value) {
    m_x = value;
    rebuild();
    refresh();
}

void OscKnob::setCenterY(int value) {
    m_y = value;
    rebuild();
    refresh();
}

void OscKnob::setRCirDown(int value) {
    m_rCirDown = value;
    rebuild();
    refresh();
}

void OscKnob::setRCirUp(int value) {
    m_rCirUp = value;
    rebuild();
    refresh();
}

void OscKnob::setRScaleIn(int value) {
    m_rScaleIn = value;
    rebuild();
    refresh();
}

void OscKnob::setRScaleOut(int value) {
    m_rScaleOut = value;
    rebuild();
    refresh();
}

void OscKnob::setRScaleOutSm(int value) {
    m_rScaleOutSm = value;
    rebuild();
    refresh();
}

void OscKnob::setRCursorIn(int value) {
    m_rCursorIn = value;
    rebuild();
    refresh();
}

void OscKnob::setHCursor(int value) {
    m_hCursor = value;
    refresh();
}

void OscKnob::setColor(const QColor& value) {
    m_color = value;
    rebuild();
    refresh();
}

void OscKnob::setColorSelect(const QColor& value) {
    m_colorSelect = value;
    refresh();
}

void OscKnob::setColor1CirDown(const QColor& value) {
    m_color1CirDown = value;
    rebuild();
    refresh();
}

void OscKnob::setColor2CirDown(const QColor& value) {
    m_color2CirDown = value;
    rebuild();
    refresh();
}

void OscKnob::setColor1CirUp(const QColor& value) {
    m_color1CirUp = value;
    rebuild();
    refresh();
}

void OscKnob::setColor2CirUp(const QColor& value) {
    m_color2CirUp = value;
    rebuild();
    refresh();
}

void OscKnob::setColorScale(const QColor& value) {
    m_colorScale = value;
    rebuild();
    refresh();
}

void OscKnob::setColorScaleSm(const QColor& value) {
    m_colorScaleSm = value;
    rebuild();
    refresh();
}

void OscKnob::setColorCursor(const QColor& value) {
    m_colorCursor = value;
    refresh();
}

void OscKnob::setColorCursorMove(const QColor& value) {
    m_colorCursorMove = value;
    refresh();
}

void OscKnob::setAngleStartScale(double value) {
    m_angleStartScale = value;
    rebuild();
}

void OscKnob::setAngleStopScale(double value) {
    m_angleStopScale = value;
    rebuild();
}

void OscKnob::setAngleCursor(double value) {
    m_angleCursor = value;
    refresh();
}

void OscKnob::setAngleFillCirDown(double value) {
    m_angleFillCirDown = value;
    rebuild();
    refresh();
}

void OscKnob::setAngleFillCirUp(double value) {
    m_angleFillCirUp = value;
    rebuild();
    refresh();
}

void OscKnob::setCaptionDimHide(bool value) {
    m_captionDimHide = value;
    refresh();
}

void OscKnob::setCaptionAutoCenter(bool value) {
    m_captionAutoCenter = value;
    refresh();
}

void OscKnob::setHintAutoSet(bool value) {
    m_hintAutoSet = value;
    refresh();
}

void OscKnob::setScaleFont(const QFont& value) {
    m_font = value;
    rebuild();
    refresh();
}

void OscKnob::setAngle(double value) {
    selectByAngle(std::max(m_angleStopScale, std::min(m_angleStartScale, value)));
}

void OscKnob::setScaleCode(const QStringList& lines) {
    m_scaleCode = lines;
    rebuild();
    selectByAngle(m_angle);
    refresh();
}

void OscKnob::setComboBoxSelect(QComboBox* box) {
    if (m_combo)
        disconnect(m_combo, nullptr, this, nullptr);
    m_combo = box;
    if (!box)
        return;
    box->setEditable(false);
    connect(box, &QComboBox::activated, this, &OscKnob::comboActivated);
    box->setEnabled(isEnabled());
    box->setVisible(!isHidden());
    fillComboBox();
    refresh();
}

void OscKnob::setSelectedIndex(int index) {
    if (index < 0 || index >= m_positions.size() || index == m_index)
        return;
    select(index);
}

void OscKnob::setIndexMaxEnable(int index) {
    m_indexMaxEnable = index >= 1 && index <= m_positions.size() - 1 ? index : -1;
    rebuild();
    selectByAngle(m_angle);
    refresh();
}

const OscKnobPosition& OscKnob::current() const {
    static const OscKnobPosition none;
    return m_index >= 0 && m_index < m_positions.size() ? m_positions[m_index] : none;
}

int OscKnob::enabledCount() const {
    return m_indexMaxEnable == -1 ? static_cast<int>(m_positions.size()) : m_indexMaxEnable;
}

void OscKnob::rebuild() {
    m_background = QImage(size(), QImage::Format_RGB32);
    if (m_background.isNull())
        m_background = QImage(1, 1, QImage::Format_RGB32);
    m_background.fill(m_color);
    OscKnobDrawing::gradientDisc(m_background, m_x, m_y, m_rCirDown, m_color1CirDown,
                                 m_color2CirDown, m_angleFillCirDown);
    // Equal colours make a plain disc; the gradient is written pixel by pixel before any
    // painter holds the picture.
    const bool plainInnerDisc = m_color1CirUp == m_color2CirUp;
    if (!plainInnerDisc)
        OscKnobDrawing::gradientDisc(m_background, m_x, m_y, m_rCirUp, m_color1CirUp, m_color2CirUp,
                                     m_angleFillCirUp);
    QPainter painter(&m_background);
    if (plainInnerDisc) {
        painter.setPen(m_color1CirUp);
        painter.setBrush(m_color1CirUp);
        painter.drawEllipse(QRect(m_x - m_rCirUp, m_y - m_rCirUp, 2 * m_rCirUp, 2 * m_rCirUp));
        painter.setBrush(Qt::NoBrush);
    }

    const int n = static_cast<int>(m_scaleCode.size());
    const double step = n > 1 ? (m_angleStartScale - m_angleStopScale) / (n - 1) : 0.0;
    const int baseSize = fontSizeOf(m_font);
    m_positions.clear();
    for (int i = 0; i < n; ++i) {
        OscKnobScaleLine line = OscKnobScale::parse(m_scaleCode[i], baseSize);
        const double angle = m_angleStartScale - i * step;
        const int radius = line.shortMark ? m_rScaleOutSm : m_rScaleOut;
        QColor color = line.shortMark ? m_colorScaleSm : m_colorScale;
        if (m_indexMaxEnable != -1 && i >= m_indexMaxEnable)
            color = disabledMarkColor;
        painter.setPen(color);
        painter.drawLine(OscKnobDrawing::polarPixel(m_x, m_y, angle, m_rScaleIn),
                         OscKnobDrawing::polarPixel(m_x, m_y, angle, radius));
        line.record.angle = angle;
        m_positions.push_back(line.record);
        if (line.noLabel)
            continue;

        QFont font(m_font);
        font.setPixelSize(std::max(line.fontSize, 1));
        painter.setFont(font);
        const QFontMetrics metrics(font);
        const QString text = OscKnobScale::valueText(line.record.value) + line.record.dimension;
        const QSize textSize(metrics.horizontalAdvance(text), metrics.height());
        const QPoint offset(line.offsetX, line.offsetY);
        const int flags = Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip;
        if (line.rotated) {
            const QPoint corner =
                OscKnobDrawing::rotatedLabelCorner(m_x, m_y, angle, radius, textSize) + offset;
            painter.save();
            painter.translate(corner);
            painter.rotate(-angle);
            painter.drawText(QRect(QPoint(0, 0), textSize), flags, text);
            painter.restore();
        } else {
            const QPoint corner =
                OscKnobDrawing::uprightLabelCorner(m_x, m_y, angle, radius, textSize) + offset;
            painter.drawText(QRect(corner, textSize), flags, text);
        }
    }
    painter.end();
    if (m_combo)
        fillComboBox();
    update();
}

void OscKnob::fillComboBox() {
    const QSignalBlocker block(m_combo);
    m_combo->clear();
    for (const OscKnobPosition& p : m_positions)
        m_combo->addItem(OscKnobScale::valueText(p.value) + p.dimension);
    m_combo->setCurrentIndex(m_index);
}

void OscKnob::refresh() {
    const OscKnobPosition& p = current();
    QString text = OscKnobScale::valueText(p.value);
    if (!m_captionDimHide)
        text += p.dimension;
    m_caption->setText(text);
    const int w = m_caption->fontMetrics().horizontalAdvance(text) + 1;
    m_caption->resize(w, m_caption->height());
    if (m_captionAutoCenter)
        m_caption->move(m_x - w / 2 + 1, m_y - m_caption->height() / 2);
    if (m_hintAutoSet) {
        setToolTip(p.hint);
        m_caption->setToolTip(p.hint);
        if (m_combo)
            m_combo->setToolTip(p.hint);
    }
    if (m_combo) {
        const QSignalBlocker block(m_combo);
        m_combo->setCurrentIndex(m_index);
    }
    update();
}

void OscKnob::select(int index) {
    m_index = index;
    m_angle = m_positions[index].angle;
    refresh();
    emit changed();
}

void OscKnob::selectByAngle(double angle) {
    const int n = static_cast<int>(m_positions.size());
    if (n == 0)
        return;
    int i = 0;
    if (n >= 2) {
        // Angles fall with the index: stop at the first position at or clockwise of the
        // angle; only between the last two is the nearer one taken.
        while (i < n - 2 && angle < m_positions[i].angle)
            ++i;
        if (std::fabs(angle - m_positions[i].angle) > std::fabs(angle - m_positions[i + 1].angle))
            ++i;
    }
    if (m_indexMaxEnable != -1 && i >= m_indexMaxEnable)
        i = m_indexMaxEnable - 1;
    if (i == m_index && angle == m_positions[i].angle)
        return;
    select(i);
}

void OscKnob::selectByPointer(const QPoint& pos) {
    const double dx = m_x - pos.x();
    const double dy = m_y - pos.y();
    const double d = std::sqrt(dx * dx + dy * dy);
    if (d == 0)
        return;
    constexpr double toDegrees = 180.0 / 3.14159265358979323846;
    double a = 0.0;
    if (dy < 0) {
        const double side = dx > 0 ? 1.0 : (dx < 0 ? -1.0 : 0.0);
        a = std::asin(-dx / d) * toDegrees + side * 180.0;
    } else {
        a = std::asin(dx / d) * toDegrees;
    }
    if (a > 180)
        a -= 360;
    a = std::max(m_angleStopScale, std::min(m_angleStartScale, a));
    if (dx == 0 && dy < 0) {
        // Straight below: the end of the scale with the longer reach.
        a = std::fabs(m_angleStopScale) > m_angleStartScale ? m_angleStopScale : m_angleStartScale;
    }
    selectByAngle(a);
}

void OscKnob::stepTo(int index) {
    const int limit = enabledCount();
    if (limit <= 0)
        return;
    index = std::clamp(index, 0, limit - 1);
    if (index != m_index)
        select(index);
}

void OscKnob::comboActivated(int index) {
    if (index < 0 || index >= m_positions.size())
        return;
    if (m_indexMaxEnable != -1 && index >= m_indexMaxEnable)
        index = m_indexMaxEnable - 1;
    select(index);
}

void OscKnob::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.drawImage(0, 0, m_background);

    QColor pointer = isEnabled() ? m_colorCursor : m_color;
    if (m_dragging)
        pointer = m_colorCursorMove;
    const QPoint corners[] = {
        OscKnobDrawing::polarPixel(m_x, m_y, m_angle + m_angleCursor, m_rCursorIn),
        OscKnobDrawing::polarPixel(m_x, m_y, m_angle, m_rCursorIn + m_hCursor),
        OscKnobDrawing::polarPixel(m_x, m_y, m_angle - m_angleCursor, m_rCursorIn),
    };
    painter.setPen(pointer);
    painter.setBrush(pointer);
    painter.drawPolygon(corners, 3);

    const bool marked = m_hovered || m_dragging || hasFocus();
    painter.setPen(marked ? m_colorSelect : m_color);
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(QRect(m_x - m_rCirDown, m_y - m_rCirDown, 2 * m_rCirDown, 2 * m_rCirDown));
}

void OscKnob::mousePressEvent(QMouseEvent* event) {
    if (!m_dragging)
        setFocus(Qt::MouseFocusReason);
    m_dragging = true;
    selectByPointer(event->position().toPoint());
    update();
}

void OscKnob::mouseMoveEvent(QMouseEvent* event) {
    if (m_dragging)
        selectByPointer(event->position().toPoint());
}

void OscKnob::mouseReleaseEvent(QMouseEvent* event) {
    if (!m_dragging)
        return;
    m_dragging = false;
    const QPoint pos = event->position().toPoint();
    if (!rect().contains(pos))
        m_hovered = false;
    selectByPointer(pos);
    refresh();
}

void OscKnob::enterEvent(QEnterEvent*) {
    m_hovered = true;
    update();
}

void OscKnob::leaveEvent(QEvent*) {
    if (m_dragging)
        return;
    m_hovered = false;
    update();
}

void OscKnob::wheelEvent(QWheelEvent* event) {
    const int notches = static_cast<int>(std::nearbyint(event->angleDelta().y() / 120.0));
    stepTo(m_index + notches);
    event->accept();
}

void OscKnob::keyPressEvent(QKeyEvent* event) {
    int index = m_index;
    switch (event->key()) {
    case Qt::Key_PageDown:
    case Qt::Key_Left:
    case Qt::Key_Down:
        index = m_index - 1;
        break;
    case Qt::Key_PageUp:
    case Qt::Key_Up:
    case Qt::Key_Right:
        index = m_index + 1;
        break;
    case Qt::Key_Home:
        index = 0;
        break;
    case Qt::Key_End:
        index = static_cast<int>(m_positions.size()) - 1;
        break;
    default:
        QWidget::keyPressEvent(event);
        return;
    }
    stepTo(index);
    // The key goes on to whoever else listens for it.
    QWidget::keyPressEvent(event);
}

void OscKnob::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    update();
}

void OscKnob::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    update();
}

void OscKnob::changeEvent(QEvent* event) {
    if (event->type() == QEvent::EnabledChange) {
        m_caption->setEnabled(isEnabled());
        if (m_combo)
            m_combo->setEnabled(isEnabled());
        update();
    }
    QWidget::changeEvent(event);
}

void OscKnob::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    rebuild();
}

bool OscKnob::event(QEvent* event) {
    if (m_combo && event->type() == QEvent::ShowToParent)
        m_combo->setVisible(true);
    else if (m_combo && event->type() == QEvent::HideToParent)
        m_combo->setVisible(false);
    return QWidget::event(event);
}
