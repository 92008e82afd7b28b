#pragma once

#include "qtlistwidgetitem.h"
#include "qtwidgetbase.h"

class QtListWidgetPrivate;

// A scrollable list of painted rows: the product page's link lists
// (ListStyle::Links, ListStyle::CloudLinks) and the download window's tasks
// (ListStyle::Tasks). The row under the pointer offers hot-zone buttons:
// open and share on link lists (when switched on), delete, open folder and,
// on failed tasks, download again on task rows. A press on a row's address or
// its open button asks the owner to open it (signalOpenUrl); a double click
// on a cloud link's extraction code copies the code.
//
// Rows are kept by id and shown in ascending id; the list owns them. "Lays
// out" below means the rows are placed again and the list repaints; adding
// rows does not, so the owner calls relayout() once after adding.
//
// Signals are delivered directly and carry a row of this list. A slot may
// remove rows or clear the list: the list touches no row after emitting.
class QtListWidget : public QtWidgetBase
{
    Q_OBJECT
public:
    explicit QtListWidget(QWidget *parent = nullptr);
    ~QtListWidget() override;

    // ListStyle (liststyle.h); Tasks gives rows the task buttons. Repaints.
    void setListStyle(int style);
    int listStyle() const;
    void setItemHeight(int height); // lays out
    void setMargin(int margin);     // lays out
    void setSpacing(int spacing);   // lays out
    // Painted centred while the list has no row.
    void setEmptyText(const QString &text, const QString &colour);
    // The open-link button of link rows. Its picture takes the accent colour
    // of the moment it is first switched on.
    void setOpenButtonVisible(bool on);
    // The share button of link rows; pageTitle heads the share texts and goes
    // with every address the list asks to open (signalOpenUrl).
    void setShareEnabled(bool on, const QString &pageTitle);

    // Stores row under the number of rows so far (0, 1, 2 ... as appended).
    void appendItem(QtListWidgetItem *row);
    // Stores row under its own id; a different row already there is deleted.
    // A row that belongs to a list already is refused.
    void insertItem(QtListWidgetItem *row);
    // Deletes the row and lays out; an unknown id does nothing.
    void removeItem(int id);
    // Deletes every waiting task (state Waiting, no shown output, a plain id)
    // and lays out.
    void removeWaiting();
    // Deletes every row; no row is current any more. Repaints.
    void clear();

    int count() const;
    // The row stored under id; null when none.
    QtListWidgetItem *item(int id) const;
    // The row with the lowest id closes its log area (task list) and, unless
    // its id carries the finished offset already, is re-keyed to
    // DownloadTaskId::finished(id) and the list laid out: true. False with no
    // rows or when the lowest id is finished already.
    bool moveFirstToFinished();
    // Makes the row with this id current (highlighted); unknown ids do nothing.
    void setCurrentId(int id);
    int currentId() const;
    void relayout();
    // The row's contents changed (its log, progress or state): repaints the
    // row and its log area with the next paint, and lays out only when its
    // log area appears or goes. Costs the same however many rows the list
    // holds. An unknown id does nothing.
    void updateItem(int id);
    // Makes widget a child of the painted rows, so it scrolls with them.
    void adoptWidget(QWidget *widget);

    // The share text of row in a list of style listStyle (sharetext.h).
    static QString shareText(const QtListWidgetItem *row, const QString &pageTitle, int listStyle);

signals:
    // A task row was pressed and a log area opened or closed by it (its own
    // or another row's), and, during every layout, each task row that has a
    // log area, in id order.
    void signalItemClicked(QtListWidgetItem *item);
    // A task row's hot-zone button was pressed: type is a ListItemButtonType;
    // item is the row under the pointer, never null.
    void signalToolBtnClicked(int type, QtListWidgetItem *item);
    // A link row's address was pressed, or its open button: url is the row's
    // link as it stands (a cloud link with "#" and its code), title the
    // list's page title and share the row's share text. The product view
    // shows it in the browser window (QtWebBrowser::open).
    void signalOpenUrl(QString url, QString title, QString share);

private:
    QtListWidgetPrivate *view;
};
