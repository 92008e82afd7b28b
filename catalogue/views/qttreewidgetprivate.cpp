/*
 * Keeps the tree's rows in a TreeRowStore and lays them out into m_layout, a list of visible
 * entries with rectangles. It paints only the entries crossing the dirty band and turns mouse
 * moves and presses into hover, expand, tick, select and tool-button actions. addItem only marks
 * the layout dirty and posts one LayoutRequest; ensureLayout runs any pending layout before a
 * paint or mouse event is handled. The hovered row's tool buttons become hot zones as they are
 * painted, so only what was last painted can be pressed. Clicks go out through emitClicked, which
 * checks that the view still exists before doing more.
 */
#include "qttreewidgetprivate.h"

#include "appglobals.h"
#include "iconglyphs.h"
#include "iconhelper.h"
#include "qtmessagetip.h"
#include "qttreewidget.h"
#include "qttreewidgetitem.h"
#include "treeitemid.h"
#include "treetoolbutton.h"

#include "palette.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QToolTip>

namespace {

constexpr char kDefaultHoverRow[] = "#414141";

constexpr int kDefaultFontPixelSize = 13;
constexpr int kCheckGlyphPixelSize = 16;
constexpr int kArrowGlyphPixelSize = 16;
constexpr int kProductListStyle = 1;
// setTreeStyle keeps a style only below this, so 5 and up are dropped while lower values,
// negatives included, are stored.
constexpr int kStyleLimit = 5;
constexpr int kBusyTipMs = 2000;

struct ButtonLook
{
    char16_t glyph;
    int pixelSize;
    // When set, the glyph is drawn in the dim text colour on a row that is not downloaded.
    bool dimmedUntilDownloaded;
    const char16_t *toolTip;
};

// By TreeToolButton key. Sync has no button; its text is Download's tooltip
// on a project that is downloaded already (synced again rather than fetched).
constexpr ButtonLook kButtonLooks[TreeToolButton::kKeyCount] = {
    {0, 0, false, u"同步资源到仓库"},
    {Glyph::Download, 19, false, u"下载资源到本地"},
    {Glyph::Delete, 20, true, u"清除本地仓库数据"},
    {Glyph::Folder, 18, true, u"打开本地资源目录"},
    {Glyph::Gitee, 19, false, u"打开Gitee链接"},
    {Glyph::GitHub, 19, false, u"打开Github链接"},
    {Glyph::Url1, 19, false, u"打开仓库链接"},
    {Glyph::ShareArrow, 19, false, u"分享资源给好友"},
};
// Download's glyph on a project that is downloaded already.
constexpr char16_t kDownloadedGlyph = Glyph::UpdatedAt;

QString busyTip()
{
    return QStringLiteral("当前正在加载数据，请稍后...");
}

} // namespace

QtTreeWidgetPrivate::QtTreeWidgetPrivate(QWidget *parent)
    : PaintedRowView(parent)
    , m_font(g_appFontFamily)
    , m_fontPixelSize(kDefaultFontPixelSize)
    , m_background(QLatin1String(Palette::kSurface))
    , m_text(QLatin1String(Palette::kText))
    , m_descriptText(QLatin1String(Palette::kDimText))
    , m_row(QLatin1String(Palette::kPanel))
    , m_hoverRow(QLatin1String(kDefaultHoverRow))
    // Fixed here: the product view reads the setting once, as the tree is made.
    , m_buttonAreaWidth(TreeRowLayout::buttonAreaWidth(g_customGitUrl))
{
    // Only the base font: each paint copies m_font and sets its own pixel size, m_fontPixelSize
    // for names and kEmptyTextPixelSize for the empty text.
    m_font.setPixelSize(kDefaultFontPixelSize);
    for (int key = 0; key < TreeToolButton::kKeyCount; ++key)
        m_toolTips.insert(key, QString::fromUtf16(kButtonLooks[key].toolTip));
    // Allowed because paintEvent fills its whole rect with m_background before drawing, so Qt need
    // not clear the area first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

QtTreeWidgetPrivate::~QtTreeWidgetPrivate() = default;

void QtTreeWidgetPrivate::addItem(int id, QtTreeWidgetItem *row)
{
    m_rows.addItem(id, row);
    // Deferred, so a builder adding many rows causes one layout rather than one per row.
    scheduleLayout();
}

void QtTreeWidgetPrivate::clear()
{
    m_rows.clear();
    // Emptied, not dropped: the tree is usually filled again at once.
    m_layout.rows.clear();
    m_layout.height = 0;
    // The emptied layout is already correct, so a pending LayoutRequest finds nothing to do.
    m_layoutDirty = false;
    // The hot zones belonged to a destroyed row, so they are dropped before a press can hit one.
    clearHotZones();
    // relayout only raises the minimum height, so clear is what brings it back down.
    setMinimumHeight(kMinimumHeight);
    update();
}

// Only stores: the colour shows at the next paint. Roles 4 to 6 and unknown roles fall to default.
void QtTreeWidgetPrivate::setColor(int role, const QColor &colour)
{
    switch (role) {
    case TreeColorRole::Background:
        m_background = colour;
        break;
    case TreeColorRole::Text:
        m_text = colour;
        break;
    case TreeColorRole::DescriptText:
        m_descriptText = colour;
        break;
    case TreeColorRole::Row:
        m_row = colour;
        break;
    case TreeColorRole::HoverRow:
        m_hoverRow = colour;
        break;
    default:
        break;
    }
}

void QtTreeWidgetPrivate::setTreeStyle(int style)
{
    if (style >= kStyleLimit)
        return;
    m_style = style;
    update();
}

void QtTreeWidgetPrivate::setDownloadedOnly(bool on)
{
    // The filter changes which rows are laid out, so the layout runs now instead of at the next
    // paint.
    m_downloadedOnly = on;
    relayout();
}

void QtTreeWidgetPrivate::setGroupHighlight(bool on, const QColor &colour)
{
    // The colour only gates the flag and is not stored; an invalid colour leaves the previous
    // setting in force.
    if (colour.isValid())
        m_highlightGroups = on;
}

void QtTreeWidgetPrivate::relayout()
{
    TreeRowLayout::layoutInto(&m_layout, m_rows.items(), width(), m_metrics, m_downloadedOnly);
    m_layoutDirty = false;
    clearHotZones();
    // A layout no taller than kMinimumHeight leaves the current minimum height as it is.
    if (m_layout.height > kMinimumHeight)
        setMinimumHeight(m_layout.height);
    update();
}

void QtTreeWidgetPrivate::scheduleLayout()
{
    m_layoutDirty = true;
    // At most one LayoutRequest is queued however many rows are added; event() clears the flag
    // when it arrives.
    if (!m_layoutPosted) {
        m_layoutPosted = true;
        QCoreApplication::postEvent(this, new QEvent(QEvent::LayoutRequest));
    }
    update();
}

void QtTreeWidgetPrivate::ensureLayout()
{
    if (m_layoutDirty)
        relayout();
}

bool QtTreeWidgetPrivate::event(QEvent *event)
{
    if (event->type() == QEvent::LayoutRequest) {
        // Reset first so a later addItem can post again; if a paint already ran the layout,
        // ensureLayout does nothing.
        m_layoutPosted = false;
        ensureLayout();
        return true;
    }
    return QWidget::event(event);
}

QtTreeWidgetItem *QtTreeWidgetPrivate::rowOf(const TreeVisibleRow &entry) const
{
    QtTreeWidgetItem *top = m_rows.itemById(entry.topKey);
    // A childKey of 0 marks a top-level entry; otherwise the child is looked up among its parent's
    // children, and null comes back when either is no longer stored.
    if (!top || entry.childKey == 0)
        return top;
    return top->children().value(entry.childKey);
}

QPair<int, int> QtTreeWidgetPrivate::rowsTouching(int top, int bottom) const
{
    // A check box taller than its row reaches beyond it.
    const int reach = TreeRowLayout::kCheckBoxSize;
    const QVector<TreeVisibleRow> &rows = m_layout.rows;
    const int first = TreeRowLayout::firstRowReaching(rows, top - reach);
    int last = first;
    // The range is half-open. Example: for a pointer at y 100, the scan keeps every row whose top
    // is at most 100 plus reach, so a row whose check box pokes into the band is included.
    while (last < rows.size() && rows.at(last).rect.top() - reach <= bottom)
        ++last;
    return {first, last};
}

void QtTreeWidgetPrivate::updateRow(int id)
{
    if (const QtTreeWidgetItem *row = m_rows.rowById(id))
        update(row->rowRect);
}

void QtTreeWidgetPrivate::hoverChanged(int previousId, int currentId)
{
    updateRow(previousId);
    updateRow(currentId);
}

void QtTreeWidgetPrivate::paintEvent(QPaintEvent *event)
{
    // A paint can arrive before the posted LayoutRequest, so the pending layout runs here first.
    ensureLayout();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.fillRect(rect(), m_background);
    QFont font = m_font;
    font.setPixelSize(kEmptyTextPixelSize);
    painter.setFont(font);

    // With the downloaded-only filter this can hold while rows are stored, so the empty text also
    // shows when nothing passes the filter.
    if (m_layout.rows.isEmpty()) {
        paintEmptyText(painter);
        return;
    }
    const QRect band = event->rect();
    const QPair<int, int> range = rowsTouching(band.top(), band.bottom());
    for (int i = range.first; i < range.second; ++i) {
        if (QtTreeWidgetItem *row = rowOf(m_layout.rows.at(i)))
            paintRow(painter, row);
    }
}

void QtTreeWidgetPrivate::paintRow(QPainter &painter, QtTreeWidgetItem *row)
{
    const bool hovered = row->id == hoverId();
    const bool groupRow = row->isGroupRow();
    const bool twoLines = !row->descript.isEmpty();
    painter.fillRect(row->rowRect, hovered ? m_hoverRow : m_row);

    // The button area is reserved only on the hovered row, so its name rect narrows while the
    // pointer is over it.
    const TreeRowPlacement place = TreeRowLayout::placeRow(row->rowRect, groupRow, twoLines,
                                                           hovered ? m_buttonAreaWidth : 0, m_metrics);
    // Stored on the row: mousePressEvent tests check boxes against the rectangle from the last
    // paint.
    row->checkRect = place.checkRect;
    IconHelper *icons = IconHelper::instance();
    if (m_metrics.checkable) {
        icons->drawGlyph(&painter, g_textColor, row->isChecked() ? Glyph::CheckBoxChecked : Glyph::CheckBoxUnchecked,
                         kCheckGlyphPixelSize, place.checkRect);
    }
    if (groupRow) {
        icons->drawGlyph(&painter, g_textColor, row->expanded ? Glyph::ArrowDownRounded : Glyph::ArrowDown,
                         kArrowGlyphPixelSize, place.arrowRect);
    }

    QFont font = m_font;
    font.setPixelSize(m_fontPixelSize);
    painter.setFont(font);
    if (!twoLines) {
        // In the product list the selected product and its category stand out.
        const bool selected = m_style == kProductListStyle
            && (m_selectedId == row->id || TreeItemId::parentOf(m_selectedId) == row->id);
        // One-line rows take g_highlightColor or g_textColor; m_text and m_descriptText serve
        // two-line rows only.
        painter.setPen(QColor(selected ? g_highlightColor : g_textColor));
        painter.drawText(place.nameRect, Qt::AlignLeft | Qt::AlignVCenter, row->name);
    } else {
        painter.setPen(m_highlightGroups && groupRow ? QColor(g_highlightColor) : m_text);
        painter.drawText(place.nameRect, Qt::AlignLeft | Qt::AlignBottom, row->name);
        // The description is two pixels smaller: at the default 13 it is drawn at 11.
        font.setPixelSize(m_fontPixelSize - 2);
        painter.setFont(font);
        painter.setPen(m_descriptText);
        painter.drawText(place.descriptRect, Qt::AlignLeft | Qt::AlignTop, row->descript);
    }

    if (hovered) {
        // Only what is painted now can be pressed.
        clearHotZones();
        // A group whose projects are not listed yet has nothing to download.
        if (m_showToolButtons && (!groupRow || !row->children().isEmpty()))
            paintToolButtons(painter, row);
    }
}

void QtTreeWidgetPrivate::paintToolButtons(QPainter &painter, QtTreeWidgetItem *row)
{
    const bool downloaded = row->isDownloaded();
    const QVector<TreeButtonSlot> buttons = TreeRowLayout::toolButtons(
        row->rowRect, row->isGroupRow(), m_metrics.rowHeight, m_buttonAreaWidth, g_customGitUrl);
    IconHelper *icons = IconHelper::instance();
    for (const TreeButtonSlot &button : buttons) {
        const ButtonLook &look = kButtonLooks[button.key];
        const QChar glyph = button.key == TreeToolButton::Download && downloaded ? kDownloadedGlyph : look.glyph;
        // ClearLocal and OpenFolder are dimmed on a project that is not downloaded.
        const QString colour = look.dimmedUntilDownloaded && !downloaded ? QLatin1String(Palette::kDimText) : g_textColor;
        icons->drawGlyph(&painter, colour, glyph, look.pixelSize, button.rect);
        // Each drawn button becomes a hot zone under its key, which hotZoneAt in toolButtonAt
        // returns.
        setHotZone(button.key, button.rect);
    }
}

// Returns -1 off every hot zone, else a key. Example: over Download on a downloaded project under
// a group, Hover returns Sync so Sync's tooltip shows, while Press still emits Download.
int QtTreeWidgetPrivate::toolButtonAt(const QPoint &pos, ButtonQuery query)
{
    const int key = hotZoneAt(pos);
    if (key == -1)
        return -1;
    setCursor(Qt::PointingHandCursor);
    if (query == Hover && key != TreeToolButton::Download)
        return key;
    QtTreeWidgetItem *row = m_rows.rowById(hoverId());
    if (!row)
        return key; // consumed: there is no row left to report
    if (query == Hover) {
        // A project under a group that is downloaded is synced again.
        return !TreeItemId::isTopLevel(hoverId()) && row->isDownloaded() ? TreeToolButton::Sync
                                                                        : TreeToolButton::Download;
    }
    // Returns the local key without reading the row again, since the slot may destroy it.
    emit signalItemToolBtnClicked(row, key);
    return key;
}

void QtTreeWidgetPrivate::mouseMoveEvent(QMouseEvent *event)
{
    ensureLayout();
    // Reset first; toolButtonAt or a row hit sets the pointing cursor again.
    setCursor(Qt::ArrowCursor);
    const QPoint pos = event->pos();
    const int key = toolButtonAt(pos, Hover);
    if (key != -1) {
        // The hovered row stays while the pointer is over one of its buttons.
        QToolTip::showText(event->globalPos(), m_toolTips.value(key), this);
        return;
    }
    QToolTip::hideText();
    const QPair<int, int> range = rowsTouching(pos.y(), pos.y());
    for (int i = range.first; i < range.second; ++i) {
        const QtTreeWidgetItem *row = rowOf(m_layout.rows.at(i));
        if (row && row->rowRect.contains(pos)) {
            setHoverId(row->id);
            setCursor(Qt::PointingHandCursor);
            return;
        }
    }
    setHoverId(-1);
}

void QtTreeWidgetPrivate::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Only the width places rows; the height follows from them.
    if (event->oldSize().width() != width())
        relayout();
}

void QtTreeWidgetPrivate::mousePressEvent(QMouseEvent *event)
{
    // Any button: a right press acts as a left one, a double click as two presses.
    if (m_style == kProductListStyle && g_catalogBusy) {
        // Refused before any layout or hit test, so in the product list nothing is ticked,
        // expanded or selected while g_catalogBusy is set.
        QtMessageTip::instance()->showMessage(busyTip(), kBusyTipMs);
        return;
    }
    ensureLayout();
    const QPoint pos = event->pos();
    // Tool buttons win over the row beneath them; a press on one ends here whether or not it
    // emitted.
    if (toolButtonAt(pos, Press) != -1)
        return;

    const QPair<int, int> range = rowsTouching(pos.y(), pos.y());
    for (int i = range.first; i < range.second; ++i) {
        const bool topLevel = m_layout.rows.at(i).childKey == 0;
        QtTreeWidgetItem *row = rowOf(m_layout.rows.at(i));
        if (!row)
            continue;
        // The check box is tried before rowRect containment because it can reach beyond its row.
        if (m_metrics.checkable && row->checkRect.contains(pos)) {
            row->setChecked(!row->isChecked());
            // Ticking a group that is not listed yet asks the owner to list it.
            if (topLevel && row->children().isEmpty() && row->isChecked()) {
                row->expanded = true;
                // Only a repaint follows, so children the slot adds show after refresh().
                emitClicked(row, false);
                return;
            }
            update();
            return;
        }
        if (!row->rowRect.contains(pos))
            continue;
        if (topLevel && row->isGroupRow()) {
            row->expanded = !row->expanded;
            m_selectedId = row->id;
            // Expanding lays out after the slot so children it adds are placed; collapsing emits
            // nothing and lays out at once.
            if (row->expanded)
                emitClicked(row, true);
            else
                relayout();
            return;
        }
        if (m_selectedId == row->id)
            return;
        m_selectedId = row->id;
        emitClicked(row, false);
        return;
    }
}

void QtTreeWidgetPrivate::emitClicked(QtTreeWidgetItem *row, bool layOut)
{
    // The owner's slot may clear or refill the tree, or run a nested event
    // loop in which anything happens; from here on no row is touched.
    const QPointer<QtTreeWidgetPrivate> alive(this);
    emit signalItemClicked(row);
    // Null if the view was destroyed during the slot; then nothing more is done.
    if (!alive)
        return;
    if (layOut)
        relayout();
    else
        update();
}
