/*
 * Forwards each call of the public list to its painted view, which holds the rows and does the
 * work. The constructor makes the view with the list as parent, puts it into a frameless scroll
 * area through PaintedRowView::embed, and relays the view's three signals unchanged, so the list's
 * signals carry the same row pointers the view emits.
 */
#include "qtlistwidget.h"

#include "qtlistwidgetprivate.h"
#include "sharetext.h"

QtListWidget::QtListWidget(QWidget *parent)
    : QtWidgetBase(parent)
    , view(new QtListWidgetPrivate(this))
{
    PaintedRowView::embed(this, view);
    connect(view, &QtListWidgetPrivate::signalItemClicked, this, &QtListWidget::signalItemClicked);
    connect(view, &QtListWidgetPrivate::signalToolBtnClicked, this, &QtListWidget::signalToolBtnClicked);
    connect(view, &QtListWidgetPrivate::signalOpenUrl, this, &QtListWidget::signalOpenUrl);
}

// Defaulted: the view is a child widget of this list, so Qt deletes it with the list's children.
QtListWidget::~QtListWidget() = default;

void QtListWidget::setListStyle(int style) { view->setListStyle(style); }
int QtListWidget::listStyle() const { return view->listStyle(); }
void QtListWidget::setItemHeight(int height) { view->setItemHeight(height); }
void QtListWidget::setMargin(int margin) { view->setMargin(margin); }
void QtListWidget::setSpacing(int spacing) { view->setSpacing(spacing); }
void QtListWidget::setEmptyText(const QString &text, const QString &colour) { view->setEmptyText(text, colour); }
void QtListWidget::setOpenButtonVisible(bool on) { view->setOpenButtonVisible(on); }
void QtListWidget::setShareEnabled(bool on, const QString &pageTitle) { view->setShareEnabled(on, pageTitle); }
void QtListWidget::appendItem(QtListWidgetItem *row) { view->appendItem(row); }
void QtListWidget::insertItem(QtListWidgetItem *row) { view->insertItem(row); }
void QtListWidget::removeItem(int id) { view->removeItem(id); }
void QtListWidget::removeWaiting() { view->removeWaiting(); }
void QtListWidget::clear() { view->clear(); }
int QtListWidget::count() const { return view->count(); }
QtListWidgetItem *QtListWidget::item(int id) const { return view->item(id); }
bool QtListWidget::moveFirstToFinished() { return view->moveFirstToFinished(); }
void QtListWidget::setCurrentId(int id) { view->setCurrentId(id); }
int QtListWidget::currentId() const { return view->currentId(); }
void QtListWidget::relayout() { view->relayout(); }
void QtListWidget::updateItem(int id) { view->updateItem(id); }
void QtListWidget::adoptWidget(QWidget *widget) { view->adoptWidget(widget); }

// Needs no list: a null row gives an empty string; otherwise the row's title and link go to
// listShareText with the caller's page title and style, as the view's own shareTextOf does with
// its stored title and style.
QString QtListWidget::shareText(const QtListWidgetItem *row, const QString &pageTitle, int listStyle)
{
    return row ? listShareText(pageTitle, row->title(), row->link(), listStyle) : QString();
}
