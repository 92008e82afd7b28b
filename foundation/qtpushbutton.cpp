#include "qtpushbutton.h"

#include "appenvironment.h"
#include "iconglyphs.h"
#include "iconhelper.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>

namespace {
constexpr int kInset = 5;           // glyph distance from the left edge
constexpr int kGlyphPixelSize = 18; // types 1 and 2
constexpr int kCheckBoxBox = 24;
constexpr int kCheckBoxPixelSize = 12;
} // namespace

QtPushButton::QtPushButton(QWidget *parent)
    : QWidget(parent)
    , m_glyph(Glyph::CheckBoxChecked)
    , m_blockColour(QLatin1String(kBlockColour))
{
    setCursor(Qt::PointingHandCursor);
}

QtPushButton::~QtPushButton() = default;

void QtPushButton::setButtonType(quint8 type)
{
    m_type = type;
    m_checkable = type == Radio || type == CheckBox;
    update();
}

void QtPushButton::setChecked(bool checked)
{
    if (!m_checkable || checked == m_checked)
        return;
    m_checked = checked;
    update();
}

void QtPushButton::setGlyph(QChar glyph)
{
    m_glyph = glyph;
    update();
}

void QtPushButton::setText(const QString &text)
{
    if (text.isEmpty())
        return;
    QFont font(g_appFontFamily);
    font.setPixelSize(kFontPixelSize);
    const QFontMetrics metrics(font);
    setMinimumSize(metrics.horizontalAdvance(text) + 40, metrics.height() + 10);
    m_text = text;
    update();
}

QSize QtPushButton::sizeHint() const
{
    return QSize(100, 30);
}

QSize QtPushButton::minimumSizeHint() const
{
    return QSize(100, 22);
}

void QtPushButton::mousePressEvent(QMouseEvent *event)
{
    // A slot may delete this button (a page rebuilt on a click): after each
    // emission, touch nothing of it unless it still exists.
    QPointer<QtPushButton> self(this);
    if (m_checkable) {
        m_checked = m_type == Radio ? true : !m_checked;
        update();
        emit signalClicked(m_checked);
        if (!self)
            return;
    }
    emit signalClicked();
    if (!self)
        return;
    QWidget::mousePressEvent(event);
}

void QtPushButton::enterEvent(QEvent *event)
{
    m_hovered = true;
    update();
    QWidget::enterEvent(event);
}

void QtPushButton::leaveEvent(QEvent *event)
{
    m_hovered = false;
    update();
    QWidget::leaveEvent(event);
}

void QtPushButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    QFont textFont = font();
    textFont.setPixelSize(kFontPixelSize);
    painter.setFont(textFont);

    const QRect r = rect();
    const int h = r.height();
    const QString textColour = m_hovered ? g_highlightColor : g_textColor;
    IconHelper *icons = IconHelper::instance();

    switch (m_type) {
    case Block:
    case TextBlock:
        painter.fillRect(r, m_blockColour);
        if (m_type == TextBlock) {
            painter.setPen(QColor(textColour));
            painter.drawText(r, Qt::AlignCenter, m_text);
        }
        break;
    case IconText:
    case Radio: {
        const QRect glyphRect(r.left() + kInset, r.top(), h, h);
        const QChar glyph = m_type == IconText ? m_glyph
                                               : QChar(m_checked ? Glyph::RadioChecked : Glyph::RadioUnchecked);
        icons->drawGlyph(&painter, g_textColor, glyph, kGlyphPixelSize, glyphRect);
        const QRect textRect(glyphRect.right(), r.top(), r.width() - h - 10, h);
        painter.setPen(QColor(textColour));
        painter.drawText(textRect, m_type == IconText ? Qt::AlignCenter : (Qt::AlignLeft | Qt::AlignVCenter), m_text);
        break;
    }
    case CheckBox: {
        const QString colour = m_hovered || m_checked ? g_highlightColor : g_textColor;
        const QRect glyphRect(r.left() + kInset, r.top() + (h - kCheckBoxBox) / 2, kCheckBoxBox, kCheckBoxBox);
        icons->drawGlyph(&painter, colour, m_checked ? Glyph::CheckBoxChecked : Glyph::CheckBoxUnchecked,
                         kCheckBoxPixelSize, glyphRect);
        const QRect textRect(glyphRect.right() + 5, r.top(), r.width() - 30, h);
        painter.setPen(QColor(colour));
        painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter, m_text);
        break;
    }
    default:
        break;
    }
}
