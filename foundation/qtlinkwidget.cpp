/*
 * Paints the label and link itself and stores the link's area from each paint in m_linkRect, which
 * mouseMoveEvent uses for hovering and mousePressEvent for clicks; the hover state in turn drives
 * the next paint. The link starts as the deployment's web host with an http scheme until setLink
 * replaces it.
 */
#include "qtlinkwidget.h"

#include "appenvironment.h"
#include "deployment.h"
#include "weburl.h"

#include <QDesktopServices>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>

namespace {
constexpr char kDefaultLabel[] = "超链接";
constexpr char kDefaultScheme[] = "http://";
constexpr int kSideMargin = 10;
constexpr int kTextPadding = 10;
} // namespace

QtLinkWidget::QtLinkWidget(QWidget *parent)
    : QWidget(parent)
    , m_label(QString::fromUtf8(kDefaultLabel))
    , m_link(deployment().webHost)
    , m_scheme(QLatin1String(kDefaultScheme))
{
    // Tracking delivers mouse moves without a button held, which hover detection needs.
    setAttribute(Qt::WA_MouseTracking);
}

QtLinkWidget::~QtLinkWidget() = default;

void QtLinkWidget::setLink(const QString &label, const QString &link, const QString &scheme)
{
    if (link.isEmpty())
        return;
    m_label = label;
    m_link = link;
    m_scheme = scheme;
    update();
}

QSize QtLinkWidget::sizeHint() const
{
    return QSize(60, 22);
}

void QtLinkWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QFont font = this->font();
    font.setPixelSize(kFontPixelSize);
    painter.setFont(font);
    const QFontMetrics metrics(font);

    // Without a label the reacting area spans the whole width less both margins, not just the link
    // text.
    QRect linkRect(kSideMargin, 0, width() - 2 * kSideMargin, height());
    if (!m_label.isEmpty()) {
        const QRect labelRect(kSideMargin, 0, metrics.horizontalAdvance(m_label) + kTextPadding, height());
        painter.setPen(QColor(g_textColor));
        painter.drawText(labelRect, Qt::AlignLeft | Qt::AlignVCenter, m_label);
        // right() is the last pixel inside, so the link starts one pixel before the label's area
        // ends: a label advance of 40 gives a label area from 10 to 59 and a link from 59.
        linkRect = QRect(labelRect.right(), labelRect.top(), metrics.horizontalAdvance(m_link) + kTextPadding,
                         height());
    }
    m_linkRect = linkRect;

    font.setUnderline(m_hovered);
    painter.setFont(font);
    painter.setPen(QColor(m_hovered ? g_highlightColor : g_textColor));
    painter.drawText(m_linkRect, Qt::AlignLeft | Qt::AlignVCenter, m_link);
}

void QtLinkWidget::mouseMoveEvent(QMouseEvent *event)
{
    m_hovered = m_linkRect.contains(event->pos());
    setCursor(m_hovered ? Qt::PointingHandCursor : Qt::ArrowCursor);
    // Repaints on every move, not only when the hover state changes.
    update();
}

void QtLinkWidget::leaveEvent(QEvent *)
{
    m_hovered = false;
    update();
}

void QtLinkWidget::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !m_linkRect.contains(event->pos()))
        return;
    const QUrl url = webUrlFrom(m_scheme + m_link);
    if (url.isValid())
        QDesktopServices::openUrl(url);
}
