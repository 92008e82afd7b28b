/*
 * Keeps, lays out, paints and handles the mouse for the rows of a painted list in one of three
 * styles: link rows, cloud-link rows with an extraction code, and task rows with a log area. Rows
 * live in a QMap by id; a geometry object, pointed to by every stored row, holds where each id is
 * placed. layOut rebuilds it from the ids and open log areas, then placesChanged resizes the view,
 * finds the hovered row again, repaints and reports open log areas. Painting walks only rows
 * reaching the dirty band, recording link and code rects on rows and hot zones on the hovered row,
 * which presses then test.
 */
#include "qtlistwidgetprivate.h"

#include "appglobals.h"
#include "downloadtask.h"
#include "iconglyphs.h"
#include "iconhelper.h"
#include "liststyle.h"
#include "palette.h"
#include "qtmessagetip.h"
#include "sharetext.h"
#include "tasklogpainter.h"

#include <QApplication>
#include <QClipboard>
#include <QDebug>
#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QToolTip>

namespace {

// Hex colour names, turned into colours through QLatin1String when painting; the current-row fill
// also backs every downloading task row.
constexpr char kCurrentRowFill[] = "#2a2a2a";
constexpr char kHoverRowFill[] = "#2d2d2d";
constexpr char kLinkColour[] = "#646464";
constexpr char kCodeCopiedFill[] = "#49a2fb";

constexpr int kRowRadius = 5;
constexpr int kTextPixelSize = 13;
constexpr int kLinkPixelSize = 11;
constexpr int kStatePixelSize = 14;
constexpr int kLogPixelSize = 11;
constexpr int kTaskGlyphPixelSize = 18;
constexpr int kTaskGlyphBox = 30;
constexpr int kLinkButtonGlyphPixelSize = 16;
constexpr int kLinkButtonWidth = 40;
constexpr int kLinkButtonHeight = 30;
// The open button sits left of the share button, overlapping it by 10 pixels.
constexpr int kOpenButtonOffset = 70;
constexpr int kShareButtonOffset = 40;
constexpr int kTextIndent = 10;
constexpr int kTaskTitleReserve = 120;
constexpr int kStateTextWidth = 60;
constexpr int kStateTextOffset = 130;
constexpr int kFailedStateTextOffset = 160;
constexpr int kCopyHintGap = 10;
constexpr int kShareTipMs = 1000;
constexpr int kSizeHintWidth = 140;

// Shown as they stand; the address and code labels are also measured, to place the link and code
// rects after them.
const QString kAddressLabel = QStringLiteral("地址：");
const QString kCodeLabel = QStringLiteral("提取码：");
const QString kCopyCodeHint = QStringLiteral("(双击提取码复制)");
const QString kShareCopiedTip = QStringLiteral("分享内容已复制到粘贴板！...");

// Any value other than the three named states gets the last text.
QString stateText(int state)
{
    switch (state) {
    case DownloadState::Downloading:
        return QStringLiteral("正在下载");
    case DownloadState::Finished:
        return QStringLiteral("下载完成");
    case DownloadState::Failed:
        return QStringLiteral("下载失败");
    default:
        return QStringLiteral("等待下载");
    }
}

// Normal and active pictures are one and the same pixmap, drawn from g_highlightColor as it stands
// at the call, at 16 pixels in a 40 by 30 box.
std::unique_ptr<QtItemButton> glyphButton(char16_t glyph)
{
    auto button = std::make_unique<QtItemButton>();
    const QPixmap pixmap = IconHelper::instance()->glyphPixmap(g_highlightColor, glyph, kLinkButtonGlyphPixelSize,
                                                               kLinkButtonWidth, kLinkButtonHeight);
    button->setPixmaps(pixmap, pixmap);
    return button;
}

// Draws text left-aligned in rect, cut with "…" where it would pass maxRight.
// Returns the advance of what was drawn.
int drawClipped(QPainter &painter, const QRect &rect, int flags, const QString &text, int maxRight)
{
    const QFontMetrics metrics = painter.fontMetrics();
    // Inclusive count: left 10 and maxRight 99 give 90 pixels; a maxRight left of the rect gives
    // 0.
    const int room = qMax(0, maxRight - rect.left() + 1);
    const QString shown = metrics.horizontalAdvance(text) > room ? metrics.elidedText(text, Qt::ElideRight, room) : text;
    painter.drawText(rect, flags, shown);
    // Capped at room, so callers can build a hit rect from it that never passes maxRight.
    return qMin(metrics.horizontalAdvance(shown), room);
}

} // namespace

QtListWidgetPrivate::QtListWidgetPrivate(QWidget *parent)
    : PaintedRowView(parent)
    , m_font(QApplication::font())
{
    // m_font serves only the log areas (11 pixels) and is handed to each TaskLogPainter; row text
    // takes fontOfSize instead.
    m_font.setPixelSize(kLogPixelSize);
    setCursor(Qt::PointingHandCursor);
    // The owner's style sheet paints the background.
    setAttribute(Qt::WA_StyledBackground);
}

QtListWidgetPrivate::~QtListWidgetPrivate()
{
    // The view owns each stored row; the log painters are held by the map and go with it.
    qDeleteAll(m_items);
}

QSize QtListWidgetPrivate::sizeHint() const
{
    return QSize(kSizeHintWidth, m_metrics.itemHeight);
}

void QtListWidgetPrivate::setListStyle(int style)
{
    // Zones of the old style are dropped until the next paint records the new buttons; the
    // geometry is not rebuilt, so log areas follow the new style only at the next layOut.
    m_metrics.listStyle = style;
    clearHotZones();
    update();
}

void QtListWidgetPrivate::setItemHeight(int height)
{
    m_metrics.itemHeight = height;
    layOut();
}

void QtListWidgetPrivate::setMargin(int margin)
{
    m_metrics.margin = margin;
    layOut();
}

void QtListWidgetPrivate::setSpacing(int spacing)
{
    m_metrics.spacing = spacing;
    layOut();
}

void QtListWidgetPrivate::setOpenButtonVisible(bool on)
{
    m_openEnabled = on;
    if (on && !m_openButton)
        m_openButton = glyphButton(Glyph::Url1);
    // Zones are dropped so a press cannot reach a button the next paint may no longer draw.
    clearHotZones();
    update();
}

void QtListWidgetPrivate::setShareEnabled(bool on, const QString &pageTitle)
{
    m_shareEnabled = on;
    // The page title is kept even when share is off: openLink sends it with every address.
    m_pageTitle = pageTitle;
    if (on && !m_shareButton)
        m_shareButton = glyphButton(Glyph::ShareArrow);
    clearHotZones();
    update();
}

// ---- rows

void QtListWidgetPrivate::store(int id, QtListWidgetItem *row)
{
    if (!row)
        return;
    // The flag stays set while a row is in a list, so storing it a second time is refused and
    // logged.
    if (row->m_inList) {
        qDebug() << "QtListWidget: a row can be stored once only; refused under" << id;
        return;
    }
    // The earlier row under id is fetched before insert overwrites it and deleted only after the
    // new row is in place.
    QtListWidgetItem *old = m_items.value(id);
    row->m_id = id;
    row->m_inList = true;
    // Each row gets a pointer to this view's shared geometry.
    row->m_geometry = &m_geometry;
    m_items.insert(id, row);
    // The geometry learns the id but nothing is laid out here; the owner's relayout places it.
    m_geometry.insert(id);
    if (old) {
        // Its log painter is erased first, being keyed by the old pointer.
        m_logPainters.erase(old);
        delete old;
    }
}

void QtListWidgetPrivate::deleteRow(QtListWidgetItem *row)
{
    // The caller has already taken the row out of m_items; this drops it from current, geometry
    // and log painters before deleting it.
    if (row->id() == m_currentId)
        m_currentId = -1;
    m_geometry.remove(row->id());
    m_logPainters.erase(row);
    delete row;
}

void QtListWidgetPrivate::appendItem(QtListWidgetItem *row)
{
    // The id is the row count so far: 0 for the first row, 1 for the next, as long as nothing was
    // removed.
    store(m_items.size(), row);
}

void QtListWidgetPrivate::insertItem(QtListWidgetItem *row)
{
    if (row)
        store(row->id(), row);
}

void QtListWidgetPrivate::removeItem(int id)
{
    // take removes the entry first, as deleteRow expects.
    QtListWidgetItem *row = m_items.take(id);
    if (!row)
        return;
    deleteRow(row);
    layOut();
}

void QtListWidgetPrivate::removeWaiting()
{
    // erase returns the next entry, so the iterator advances only in the else branch; the row is
    // deleted after leaving the map.
    for (auto it = m_items.begin(); it != m_items.end();) {
        QtListWidgetItem *row = it.value();
        // A row re-keyed by moveFirstToFinished is kept even while still waiting.
        if (row->state() == DownloadState::Waiting && !row->hasDisplayText()
            && !DownloadTaskId::isFinished(it.key())) {
            it = m_items.erase(it);
            deleteRow(row);
        } else {
            ++it;
        }
    }
    layOut();
}

void QtListWidgetPrivate::clear()
{
    // Rows are deleted before the map is emptied; the painters are dropped all at once since every
    // key goes.
    qDeleteAll(m_items);
    m_items.clear();
    m_logPainters.clear();
    m_geometry.clear();
    m_currentId = -1;
    // No layOut here, so no signalItemClicked; the least height returns to the empty value so the
    // empty text centres in sight.
    setHoverId(-1);
    clearHotZones();
    setMinimumHeight(kMinimumHeight);
    update();
}

bool QtListWidgetPrivate::moveFirstToFinished()
{
    if (m_items.isEmpty())
        return false;
    // QMap orders keys ascending, so firstKey is the lowest id.
    const int id = m_items.firstKey();
    QtListWidgetItem *row = m_items.first();
    // The log closes before the finished test, so a row already finished still has its log closed
    // though false is returned.
    if (m_metrics.listStyle == ListStyle::Tasks)
        row->setLogVisible(false);
    if (DownloadTaskId::isFinished(id))
        return false;
    // Unhooked by hand instead of through deleteRow, so it survives; clearing m_inList is what
    // lets store accept it again.
    m_items.remove(id);
    m_geometry.remove(id);
    row->m_inList = false;
    const bool wasCurrent = id == m_currentId;
    // Should a row already sit under the finished id, store deletes it.
    store(DownloadTaskId::finished(id), row);
    // store leaves m_currentId alone, so the current mark follows the row to its new key here.
    if (wasCurrent)
        m_currentId = row->id();
    // Only this row moved and lost its area: the rest follows from the geometry.
    m_geometry.setLogShown(row->id(), m_metrics.listStyle == ListStyle::Tasks && row->isLogShown());
    // Nor does it keep the laid-out lines of an area no longer painted: a
    // long queue would hold those of every task it ran.
    if (!m_geometry.hasLogArea(row->id()))
        m_logPainters.erase(row);
    // The geometry was patched in place above, so placesChanged suffices without a full rebuild.
    placesChanged();
    return true;
}

void QtListWidgetPrivate::setCurrentId(int id)
{
    // An unknown id leaves the current row as it was.
    if (!m_items.contains(id))
        return;
    m_currentId = id;
    update();
}

void QtListWidgetPrivate::relayout()
{
    layOut();
}

void QtListWidgetPrivate::updateItem(int id)
{
    const QtListWidgetItem *row = m_items.value(id);
    if (!row)
        return;
    // What the layout would give the row now; the rows below it move when
    // that differs from where it was placed.
    const bool hasLogArea = m_metrics.listStyle == ListStyle::Tasks && row->isLogShown();
    // A row with no placed rect cannot be repainted by area; a full layOut places it.
    if (row->rowRect().isEmpty()) {
        layOut();
        return;
    }
    // setLogShown returns true when the row's area appeared or went, and only then do the rows
    // below move.
    if (m_geometry.setLogShown(id, hasLogArea)) {
        placesChanged();
        return;
    }
    // Otherwise just the row and its area are repainted; united with a null log rect gives the row
    // rect alone.
    update(row->rowRect().united(row->logRect()));
}

void QtListWidgetPrivate::adoptWidget(QWidget *widget)
{
    // A widget given a new parent is hidden by Qt until shown again.
    if (widget)
        widget->setParent(this);
}

QString QtListWidgetPrivate::shareTextOf(const QtListWidgetItem *row) const
{
    return listShareText(m_pageTitle, row->title(), row->link(), m_metrics.listStyle);
}

// ---- layout and hover

void QtListWidgetPrivate::layOut()
{
    // Ids come in ascending key order, so the geometry places rows in id order; only task lists
    // contribute open log areas.
    QVector<int> ids;
    QVector<int> logShown;
    ids.reserve(m_items.size());
    for (auto it = m_items.cbegin(); it != m_items.cend(); ++it) {
        ids.append(it.key());
        if (m_metrics.listStyle == ListStyle::Tasks && it.value()->isLogShown())
            logShown.append(it.key());
    }
    // Metrics and width are set before reset, so the placing uses the current values.
    m_geometry.setMetrics(m_metrics);
    m_geometry.setViewWidth(width());
    m_geometry.reset(ids, logShown);
    placesChanged();
}

void QtListWidgetPrivate::placesChanged()
{
    // Zones of the old places are dropped; the next paint records them anew.
    clearHotZones();
    if (m_items.isEmpty()) {
        // As after clear(): a view left as tall as its last rows would
        // centre the empty text out of sight.
        setMinimumHeight(kMinimumHeight);
        update();
        return;
    }
    // The view's least height becomes the rows' total height, which makes the scroll area scroll.
    setMinimumHeight(m_geometry.height());
    // After rows move, a different row may lie under a still pointer, so hover is taken from the
    // cursor now rather than at the next move.
    if (underMouse())
        setHoverId([this] {
            const QtListWidgetItem *row = rowAt(mapFromGlobal(QCursor::pos()));
            return row ? row->id() : -1;
        }());
    update();
    // The owner follows the open log areas (the download window lays its
    // log view over a finished task's area); its slot may change the list.
    const QVector<int> shown = m_geometry.logShownIds();
    for (int id : shown) {
        if (QtListWidgetItem *row = m_items.value(id))
            emit signalItemClicked(row);
    }
}

QtListWidgetItem *QtListWidgetPrivate::rowAt(const QPoint &pos) const
{
    // Starts at the first row reaching pos.y and stops at the first row starting below it; a point
    // in the spacing between rows gives null.
    for (int i = m_geometry.firstRowReaching(pos.y()); i < m_geometry.count(); ++i) {
        const QRect rect = m_geometry.rowRectAt(i);
        if (rect.top() > pos.y())
            break;
        if (rect.contains(pos))
            return m_items.value(m_geometry.idAt(i));
    }
    return nullptr;
}

// ---- mouse

void QtListWidgetPrivate::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint pos = event->pos();
    // Arrow first; the pointing hand is set again only over a row or a tooltip zone.
    setCursor(Qt::ArrowCursor);
    const QtListWidgetItem *row = rowAt(pos);
    const int id = row ? row->id() : -1;
    // Zones are tested only when the pointer is over the row already hovered, the only one whose
    // buttons are recorded.
    if (id == hoverId()) {
        // The again button has no tooltip: over it the row is simply hovered.
        static const QMap<int, QString> toolTips{
            {OpenZone, QStringLiteral("打开超链接")},
            {ShareZone, QStringLiteral("点击分享资料给其他人！")},
            {FolderZone, QStringLiteral("打开本地目录")},
            {DeleteZone, QStringLiteral("删除")},
        };
        const int zone = hotZoneAt(pos);
        // Over a zone the method returns before setHoverId, so the hover and its zones stay.
        if (toolTips.contains(zone)) {
            setCursor(Qt::PointingHandCursor);
            QToolTip::showText(event->globalPos(), toolTips.value(zone), this);
            return;
        }
    }
    if (QToolTip::isVisible())
        QToolTip::hideText();
    setHoverId(id);
    if (row)
        setCursor(Qt::PointingHandCursor);
}

void QtListWidgetPrivate::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // Any left press ends the copied highlight of a cloud code.
    if (m_codeCopied) {
        m_codeCopied = false;
        update();
    }
    const QPoint pos = event->pos();

    // Hot zones lie only on the row under the pointer, where they were painted.
    if (QtListWidgetItem *hovered = m_items.value(hoverId())) {
        switch (hotZoneAt(pos)) {
        case DeleteZone:
            emit signalToolBtnClicked(ListItemButtonType::Delete, hovered);
            return;
        case FolderZone:
            emit signalToolBtnClicked(ListItemButtonType::OpenFolder, hovered);
            return;
        case AgainZone:
            emit signalToolBtnClicked(ListItemButtonType::DownloadAgain, hovered);
            return;
        case OpenZone:
            openLink(hovered);
            return;
        case ShareZone:
            // Share copies the row's share text to the clipboard and shows a one-second tip;
            // nothing is emitted.
            QApplication::clipboard()->setText(shareTextOf(hovered));
            QtMessageTip::instance()->showMessage(kShareCopiedTip, kShareTipMs);
            return;
        default:
            break;
        }
    }

    QtListWidgetItem *row = rowAt(pos);
    // A press in the empty space between or below rows goes to QWidget.
    if (!row) {
        QWidget::mousePressEvent(event);
        return;
    }
    // The pressed row becomes current in every style.
    m_currentId = row->id();
    update();
    if (m_metrics.listStyle == ListStyle::Links || m_metrics.listStyle == ListStyle::CloudLinks) {
        // Only a press inside the link as last drawn opens it; linkRect comes from the last paint.
        if (row->linkRect().contains(pos))
            openLink(row);
        return;
    }
    if (m_metrics.listStyle != ListStyle::Tasks)
        return;
    // One finished task's log is open at a time; the downloading one keeps its own.
    bool closedOther = false;
    // Every other row not downloading closes its log, waiting ones included.
    for (QtListWidgetItem *other : qAsConst(m_items)) {
        if (other != row && other->state() != DownloadState::Downloading && other->isLogVisible()) {
            other->setLogVisible(false);
            closedOther = true;
        }
    }
    // Only waiting or downloading rows skip the toggle.
    const bool toggled = DownloadState::hasEnded(row->state());
    // A row without output always opens, so a click shows that it has none.
    if (toggled)
        row->setLogVisible(!(row->isLogVisible() && row->hasLog()));
    // Nothing visible changed, so no layout and no signal.
    if (!toggled && !closedOther)
        return;
    // layOut reports each open area first; the pressed row's own report comes after it.
    layOut();
    // The pressed row is reported also when only another row's area closed,
    // so the owner hears of that even when no area is left to lay out.
    // layOut may have let the owner remove the row.
    if (m_items.value(m_currentId) == row)
        emit signalItemClicked(row);
}

// Link, page title and share text go out together; the row is not touched after emitting.
void QtListWidgetPrivate::openLink(const QtListWidgetItem *row)
{
    emit signalOpenUrl(row->link(), m_pageTitle, shareTextOf(row));
}

void QtListWidgetPrivate::mouseReleaseEvent(QMouseEvent *event)
{
    QWidget::mouseReleaseEvent(event);
}

void QtListWidgetPrivate::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (m_metrics.listStyle == ListStyle::CloudLinks) {
        const QtListWidgetItem *row = rowAt(event->pos());
        if (row && row->codeRect().contains(event->pos())) {
            // The double click's first press made this row current, which is the row whose code
            // the paint fills; the next left press clears the flag.
            m_codeCopied = true;
            update();
            QApplication::clipboard()->setText(parseCloudLink(row->link()).code);
            return;
        }
    }
    QWidget::mouseDoubleClickEvent(event);
}

void QtListWidgetPrivate::resizeEvent(QResizeEvent *event)
{
    // The rows follow the width alone; the height is the layout's own
    // (setMinimumHeight), and laying out again for it would only repeat it.
    if (event->size().width() != event->oldSize().width())
        layOut();
    QWidget::resizeEvent(event);
}

// ---- painting

QFont QtListWidgetPrivate::fontOfSize(int pixelSize) const
{
    // Each call starts from the application font as it stands, unlike m_font, which is fixed at
    // construction.
    QFont font = QApplication::font();
    font.setPixelSize(pixelSize);
    return font;
}

int QtListWidgetPrivate::linkButtonsWidth() const
{
    // 70 covers both buttons, as the open button sits furthest left; share alone needs 40. With
    // row right 399 and open on, text stops at 329.
    if (m_openEnabled)
        return kOpenButtonOffset;
    return m_shareEnabled ? kShareButtonOffset : 0;
}

void QtListWidgetPrivate::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Row painters set their own fonts; this one serves the empty text.
    painter.setFont(fontOfSize(kTextPixelSize));
    if (m_items.isEmpty()) {
        paintEmptyText(painter);
        return;
    }
    // Only rows from the first reaching the dirty band's top to the last starting above its bottom
    // are painted.
    const QRect band = event->rect();
    for (int i = m_geometry.firstRowReaching(band.top()); i < m_geometry.count(); ++i) {
        if (m_geometry.rowRectAt(i).top() > band.bottom())
            break;
        QtListWidgetItem *row = m_items.value(m_geometry.idAt(i));
        // An id placed in the geometry without a stored row is skipped.
        if (!row)
            continue;
        // save and restore keep one row's pen, brush and font from reaching the next.
        painter.save();
        switch (m_metrics.listStyle) {
        case ListStyle::Links:
            paintLinkRow(painter, row);
            break;
        case ListStyle::CloudLinks:
            paintCloudLinkRow(painter, row);
            break;
        case ListStyle::Tasks:
            paintTaskRow(painter, row);
            break;
        default:
            paintRowBackground(painter, row);
            break;
        }
        painter.restore();
    }
}

void QtListWidgetPrivate::paintRowBackground(QPainter &painter, const QtListWidgetItem *row) const
{
    // Current wins over hover; a row that is neither keeps the styled background.
    const char *fill = row->id() == m_currentId ? kCurrentRowFill : row->id() == hoverId() ? kHoverRowFill : nullptr;
    if (!fill)
        return;
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(QLatin1String(fill)));
    painter.drawRoundedRect(row->rowRect(), kRowRadius, kRowRadius);
}

void QtListWidgetPrivate::paintLinkRow(QPainter &painter, QtListWidgetItem *row)
{
    paintRowBackground(painter, row);
    const QRect r = row->rowRect();
    // Upper half of the row for the title, drawn against its bottom; the link box starts at the
    // title's bottom edge. A 40-tall row gives a 20-tall title box.
    const QRect title(r.left() + kTextIndent, r.top(), r.width() - kTextIndent, r.height() / 2);
    const int textRight = r.right() - linkButtonsWidth();
    painter.setFont(fontOfSize(kTextPixelSize));
    painter.setPen(QColor(g_textColor));
    drawClipped(painter, title, Qt::AlignLeft | Qt::AlignBottom, row->title(), textRight);

    QFont linkFont = fontOfSize(kLinkPixelSize);
    linkFont.setUnderline(row->id() == hoverId());
    painter.setFont(linkFont);
    painter.setPen(QColor(QLatin1String(kLinkColour)));
    // The box is as wide as the whole link; drawClipped cuts it at textRight, left of the buttons.
    const QRect linkArea(title.left(), title.bottom(), painter.fontMetrics().horizontalAdvance(row->link()),
                         title.height());
    const int drawn = drawClipped(painter, linkArea, Qt::AlignLeft | Qt::AlignVCenter, row->link(), textRight);
    // Sized to what was drawn, so a press right of a cut link misses it.
    row->setLinkRect(QRect(linkArea.left(), linkArea.top(), drawn, linkArea.height()));
    paintLinkButtons(painter, row);
}

void QtListWidgetPrivate::paintCloudLinkRow(QPainter &painter, QtListWidgetItem *row)
{
    paintRowBackground(painter, row);
    const QRect r = row->rowRect();
    // The row is split in thirds: title, address, then code.
    const QRect title(r.left() + kTextIndent, r.top(), r.width() - kTextIndent, r.height() / 3);
    const int textRight = r.right() - linkButtonsWidth();
    QFont font = fontOfSize(kTextPixelSize);
    painter.setFont(font);
    painter.setPen(QColor(g_textColor));
    drawClipped(painter, title, Qt::AlignLeft | Qt::AlignVCenter, row->title(), textRight);

    const CloudLink cloud = parseCloudLink(row->link());
    // An unparsed link gets empty link and code rects, so presses and double clicks hit nothing,
    // but its buttons still paint.
    if (!cloud.valid) {
        row->setLinkRect(QRect());
        row->setCodeRect(QRect());
        paintLinkButtons(painter, row);
        return;
    }
    const bool hovered = row->id() == hoverId();
    font.setUnderline(hovered);
    painter.setFont(font);
    const QFontMetrics metrics(font);
    const QRect address(title.left() + kTextIndent, title.bottom(), title.width() - kTextIndent, title.height());
    const int labelWidth = metrics.horizontalAdvance(kAddressLabel);
    const int drawn = drawClipped(painter, address, Qt::AlignLeft | Qt::AlignBottom, kAddressLabel + cloud.url, textRight);
    // The link rect starts after the label: label 40 wide, address 200 and 150 drawn give a rect
    // 110 wide; a cut inside the label gives 0.
    row->setLinkRect(QRect(address.left() + labelWidth, address.top(),
                           qMax(0, qMin(metrics.horizontalAdvance(cloud.url), drawn - labelWidth)), address.height()));
    font.setUnderline(false);
    painter.setFont(font);

    const QRect label(address.left(), address.bottom(), metrics.horizontalAdvance(kCodeLabel), address.height());
    painter.drawText(label, Qt::AlignLeft | Qt::AlignTop, kCodeLabel);
    const int codeWidth = metrics.horizontalAdvance(cloud.code);
    const QRect code(label.right(), label.top(), codeWidth, label.height());
    // The double-click target is one text line tall, not the whole band.
    row->setCodeRect(QRect(code.left(), code.top(), codeWidth, metrics.height()));
    if (m_codeCopied && row->id() == m_currentId) {
        painter.fillRect(row->codeRect(), QColor(QLatin1String(kCodeCopiedFill)));
        painter.setPen(QColor(QLatin1String(Palette::kWhite)));
    }
    painter.drawText(code, Qt::AlignLeft | Qt::AlignTop, cloud.code);
    // The hint hides once the code was copied and shows only on the hovered row.
    if (hovered && !m_codeCopied) {
        painter.setPen(QColor(QLatin1String(Palette::kMutedText)));
        painter.drawText(QRect(code.right() + kCopyHintGap, code.top(), metrics.horizontalAdvance(kCopyCodeHint),
                               code.height()),
                         Qt::AlignLeft | Qt::AlignTop, kCopyCodeHint);
    }
    paintLinkButtons(painter, row);
}

void QtListWidgetPrivate::paintLinkButtons(QPainter &painter, const QtListWidgetItem *row)
{
    // Only the hovered row paints buttons, and the zones recorded here are the ones presses test.
    if (row->id() != hoverId())
        return;
    const QRect r = row->rowRect();
    // A row at top 0 and 40 tall has centre y 19, so the buttons start at 4.
    const int top = r.center().y() - kLinkButtonHeight / 2;
    if (m_openEnabled && m_openButton) {
        const QRect zone(r.right() - kOpenButtonOffset, top, kLinkButtonWidth, kLinkButtonHeight);
        painter.drawPixmap(zone, m_openButton->pixmap());
        setHotZone(OpenZone, zone);
    }
    if (m_shareEnabled && m_shareButton) {
        const QRect zone(r.right() - kShareButtonOffset, top, kLinkButtonWidth, kLinkButtonHeight);
        painter.drawPixmap(zone, m_shareButton->pixmap());
        setHotZone(ShareZone, zone);
    }
}

void QtListWidgetPrivate::paintTaskRow(QPainter &painter, QtListWidgetItem *row)
{
    const QRect r = row->rowRect();
    const int state = row->state();
    if (state == DownloadState::Downloading) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(QLatin1String(kCurrentRowFill)));
        painter.drawRoundedRect(r, kRowRadius, kRowRadius);
        if (row->progress() > 0 && row->progress() < row->progressMax()) {
            // Width 400 with progress 30 of 120 gives a 100-pixel bar; qint64 keeps the product
            // from overflowing. No bar at 0 or at the maximum.
            const int bar = int(qint64(r.width()) * row->progress() / row->progressMax());
            painter.fillRect(QRect(r.left(), r.top(), bar, r.height()), QColor(g_highlightColor));
        }
    } else {
        paintRowBackground(painter, row);
    }

    const bool hovered = row->id() == hoverId();
    // With row x 0 and width 400, the title box runs from 10 to 289, the clip limit for title and
    // link.
    const QRect title(r.left() + kTextIndent, r.top(), r.width() - kTaskTitleReserve, r.height() / 2);
    painter.setFont(fontOfSize(kTextPixelSize));
    painter.setPen(QColor(QLatin1String(Palette::kWhite)));
    drawClipped(painter, title, Qt::AlignLeft | Qt::AlignVCenter, row->title(), title.right());

    QFont linkFont = fontOfSize(kLinkPixelSize);
    linkFont.setUnderline(hovered);
    painter.setFont(linkFont);
    painter.setPen(QColor(QLatin1String(kLinkColour)));
    const QRect linkArea(title.left(), title.bottom(), painter.fontMetrics().horizontalAdvance(row->link()),
                         title.height());
    const int drawn = drawClipped(painter, linkArea, Qt::AlignLeft | Qt::AlignVCenter, row->link(), title.right());
    row->setLinkRect(QRect(linkArea.left(), linkArea.top(), drawn, linkArea.height()));

    painter.setFont(fontOfSize(kStatePixelSize));
    const QString stateColour = state == DownloadState::Finished ? g_highlightColor
                                : state == DownloadState::Failed ? QString::fromLatin1(Palette::kAlertRed)
                                                                 : g_textColor;
    painter.setPen(QColor(stateColour));
    // Failed rows move their state text 30 further left, making room for the again button.
    const int stateLeft = r.right() - (state == DownloadState::Failed ? kFailedStateTextOffset : kStateTextOffset);
    painter.drawText(QRect(stateLeft, r.top(), kStateTextWidth, r.height()), Qt::AlignLeft | Qt::AlignVCenter,
                     stateText(state));

    const int cy = r.center().y();
    // Glyph boxes are 30 square, right to left: delete, folder, then again on failed rows. With
    // right 399, delete spans 369 to 398.
    const QRect deleteRect(r.right() - kTaskGlyphBox, cy - kTaskGlyphBox / 2, kTaskGlyphBox, kTaskGlyphBox);
    const QRect folderRect = deleteRect.translated(-kTaskGlyphBox, 0);
    const QRect againRect = state == DownloadState::Failed ? folderRect.translated(-kTaskGlyphBox, 0) : QRect();
    IconHelper *icons = IconHelper::instance();
    icons->drawGlyph(&painter, g_textColor, Glyph::Close, kTaskGlyphPixelSize, deleteRect);
    icons->drawGlyph(&painter,
                     state == DownloadState::Finished ? g_textColor : QString::fromLatin1(Palette::kDimText),
                     Glyph::Folder, kTaskGlyphPixelSize, folderRect);
    if (againRect.isValid())
        icons->drawGlyph(&painter, g_textColor, Glyph::Retry, kTaskGlyphPixelSize, againRect);
    // Glyphs paint on every row, but only the hovered row records zones.
    if (hovered) {
        setHotZone(DeleteZone, deleteRect);
        setHotZone(FolderZone, folderRect);
        if (againRect.isValid())
            setHotZone(AgainZone, againRect);
    }

    // A downloading row always paints its area; an ended one only when open and holding a log.
    const bool logPainted = state == DownloadState::Downloading
                            || (DownloadState::hasEnded(state) && row->isLogVisible() && row->hasLog());
    // An invalid log rect means the geometry gave the row no area.
    if (logPainted && row->logRect().isValid())
        paintTaskLog(painter, row);
}

void QtListWidgetPrivate::paintTaskLog(QPainter &painter, const QtListWidgetItem *row)
{
    painter.fillRect(row->logRect(), QColor(QLatin1String(Palette::kLogFill)));
    // Made on the first paint of the row's area and kept, so later paints reuse it until the row
    // or its area goes.
    std::unique_ptr<TaskLogPainter> &logPainter = m_logPainters[row];
    if (!logPainter)
        logPainter = std::make_unique<TaskLogPainter>();
    logPainter->paint(&painter, row->taskLog(), row->logRect(), m_metrics.margin, m_font, QColor(g_textColor));
}
