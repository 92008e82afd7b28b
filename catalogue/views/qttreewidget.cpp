/*
 * Forwards each call of the public tree widget to its private view d, which keeps, lays out and
 * paints the rows. Model queries read d's row store directly and do not wait for a pending layout.
 * The constructor relays d's two signals to the widget's own, so owners never connect to d.
 */
#include "qttreewidget.h"

#include "qttreewidgetprivate.h"

QtTreeWidget::QtTreeWidget(QWidget *parent)
    : QWidget(parent)
    , d(new QtTreeWidgetPrivate(this))
{
    PaintedRowView::embed(this, d);
    // Signal-to-signal connections: a press handled in d is re-emitted here with the same row and
    // arguments.
    connect(d, &QtTreeWidgetPrivate::signalItemClicked, this, &QtTreeWidget::signalItemClicked);
    connect(d, &QtTreeWidgetPrivate::signalItemToolBtnClicked, this, &QtTreeWidget::signalItemToolBtnClicked);
}

QtTreeWidget::~QtTreeWidget() = default;

void QtTreeWidget::addItem(int id, QtTreeWidgetItem *row) { d->addItem(id, row); }
void QtTreeWidget::clear() { d->clear(); }
QtTreeWidgetItem *QtTreeWidget::firstItem() const { return d->rows().firstItem(); }
QtTreeWidgetItem *QtTreeWidget::itemById(int id) const { return d->rows().itemById(id); }
bool QtTreeWidget::isEmpty() const { return d->rows().isEmpty(); }
bool QtTreeWidget::containsPath(const QString &path) const { return d->rows().containsPath(path); }
// Changes the stored row only: nothing is laid out or repainted, so the change shows after
// refresh().
void QtTreeWidget::markSynced(const QString &projectName) { d->rows().markSynced(projectName); }
QStringList QtTreeWidget::checkedKeys(bool *anyDownloaded) const { return d->rows().checkedKeys(anyDownloaded); }
void QtTreeWidget::setSelectedId(int id) { d->setSelectedId(id); }
int QtTreeWidget::selectedId() const { return d->selectedId(); }

void QtTreeWidget::setColor(int role, const QColor &colour) { d->setColor(role, colour); }
void QtTreeWidget::setTreeStyle(int style) { d->setTreeStyle(style); }
void QtTreeWidget::setRowHeight(int height) { d->setRowHeight(height); }
void QtTreeWidget::setSpacing(int spacing) { d->setSpacing(spacing); }
void QtTreeWidget::setLeftMargin(int margin) { d->setLeftMargin(margin); }
void QtTreeWidget::setFontPixelSize(int pixelSize) { d->setFontPixelSize(pixelSize); }
void QtTreeWidget::setCheckable(bool on) { d->setCheckable(on); }
void QtTreeWidget::setShowToolButtons(bool on) { d->setShowToolButtons(on); }
void QtTreeWidget::setDownloadedOnly(bool on) { d->setDownloadedOnly(on); }
void QtTreeWidget::setGroupHighlight(bool on, const QColor &colour) { d->setGroupHighlight(on, colour); }
void QtTreeWidget::setEmptyText(const QString &text, const QString &colourName) { d->setEmptyText(text, colourName); }
QString QtTreeWidget::emptyText() const { return d->emptyText(); }
QString QtTreeWidget::emptyTextColour() const { return d->emptyTextColour(); }
// Runs the layout at once, unlike addItem, which only schedules one.
void QtTreeWidget::refresh() { d->relayout(); }
