/*
 * Paints the breadcrumb from a map of segment records keyed by index, with rectangles computed by
 * AddressPath from text widths and the widget height. setAddressList rebuilds and lays out the
 * records, and resizeEvent lays them out again. A mouse press hit-tests the rectangles to change
 * the current index and emit the path up to it.
 */
#include "addresslineedit.h"

#include "addresspath.h"
#include "appenvironment.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>

namespace {
constexpr int kSeparatorOverlap = 5; // the ">" starts inside the segment's last pixels
} // namespace

AddressLineEdit::AddressLineEdit(QWidget *parent)
    : QWidget(parent)
{
    m_font.setFamily(g_appFontFamily);
    m_font.setPixelSize(kFontPixelSize);
    // Measured once with the fixed font; every segment's rectangle includes this width.
    m_separatorWidth = QFontMetrics(m_font).horizontalAdvance(AddressPath::kSeparator);
}

AddressLineEdit::~AddressLineEdit() = default;

void AddressLineEdit::setAddressList(const QStringList &list)
{
    m_items.clear();
    for (int i = 0; i < list.size(); ++i) {
        auto item = std::make_unique<AddressItem>();
        item->index = i;
        item->text = list.at(i);
        // Keying by index makes map iteration run 0, 1, 2 …, the same order that layoutSegments
        // uses to pair widths with rectangles.
        m_items.emplace(i, std::move(item));
    }
    layoutSegments();
    update();
}

void AddressLineEdit::layoutSegments()
{
    const QFontMetrics metrics(m_font);
    QVector<int> widths;
    widths.reserve(int(m_items.size()));
    for (const auto &entry : m_items)
        widths.append(metrics.horizontalAdvance(entry.second->text));
    // One rectangle comes back per width, so rects.at(i++) stays in range.
    const QVector<QRect> rects = AddressPath::segmentRects(widths, m_separatorWidth, height());
    int i = 0;
    for (auto &entry : m_items)
        entry.second->rect = rects.at(i++);
}

QString AddressLineEdit::currentPath() const
{
    return AddressPath::pathUpTo(segmentTexts(), m_currentIndex);
}

const AddressItem *AddressLineEdit::segment(int index) const
{
    const auto it = m_items.find(index);
    return it == m_items.end() ? nullptr : it->second.get();
}

QStringList AddressLineEdit::segmentTexts() const
{
    QStringList texts;
    for (const auto &entry : m_items)
        texts.append(entry.second->text);
    return texts;
}

void AddressLineEdit::mousePressEvent(QMouseEvent *event)
{
    for (const auto &entry : m_items) {
        const AddressItem &item = *entry.second;
        if (!item.rect.contains(event->pos()))
            continue;
        // Clicking the segment that is already current emits nothing.
        if (item.index != m_currentIndex) {
            m_currentIndex = item.index;
            update();
            // The path uses the new index: clicking segment 1 of A, B, C emits "A/B/".
            emit signalAddress(currentPath());
        }
        update();
        return;
    }
}

void AddressLineEdit::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setFont(m_font);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QColor(g_textColor));
    for (const auto &entry : m_items) {
        const AddressItem &item = *entry.second;
        painter.drawText(item.rect, Qt::AlignCenter, item.text);
        // The ">" is also drawn after the last segment, in a full-height box starting 5 px before
        // the segment's right edge.
        painter.drawText(QRect(item.rect.right() - kSeparatorOverlap, item.rect.top(), m_separatorWidth, height()),
                         Qt::AlignCenter, QString(AddressPath::kSeparator));
    }
}

void AddressLineEdit::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutSegments();
}
