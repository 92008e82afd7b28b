#pragma once

#include "listgeometry.h"
#include "paintedrowview.h"
#include "qtitembutton.h"
#include "qtlistwidgetitem.h"

#include <QFont>
#include <QMap>

#include <memory>
#include <unordered_map>

class QPainter;
class TaskLogPainter;

// The view inside QtListWidget's scroll area: keeps the rows by id, lays them
// out, paints them and handles the mouse. Owners talk to QtListWidget only.
//
// Painting and hit tests look only at the rows in the band they concern, and
// a task that starts, ends or moves to the finished section changes only its
// own entry in the geometry (the rows below follow without being touched),
// so none of these costs grows with the number of rows.
//
// Signals carry a row of this list and are delivered directly. A slot may
// remove rows or clear the list: the view touches no row after emitting.
class QtListWidgetPrivate : public PaintedRowView
{
    Q_OBJECT
public:
    explicit QtListWidgetPrivate(QWidget *parent = nullptr);
    ~QtListWidgetPrivate() override;

    QSize sizeHint() const override;

    void setListStyle(int style);
    int listStyle() const { return m_metrics.listStyle; }
    void setItemHeight(int height);
    void setMargin(int margin);
    void setSpacing(int spacing);
    void setOpenButtonVisible(bool on);
    void setShareEnabled(bool on, const QString &pageTitle);
    QString pageTitle() const { return m_pageTitle; }

    void appendItem(QtListWidgetItem *row);
    void insertItem(QtListWidgetItem *row);
    void removeItem(int id);
    void removeWaiting();
    void clear();
    int count() const { return m_items.size(); }
    QtListWidgetItem *item(int id) const { return m_items.value(id); }
    bool moveFirstToFinished();
    void setCurrentId(int id);
    int currentId() const { return m_currentId; }
    void relayout();
    void updateItem(int id);
    void adoptWidget(QWidget *widget);

    // The share text of row in this list (sharetext.h).
    QString shareTextOf(const QtListWidgetItem *row) const;

signals:
    void signalItemClicked(QtListWidgetItem *item);
    void signalToolBtnClicked(int type, QtListWidgetItem *item);
    void signalOpenUrl(QString url, QString title, QString share);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // The hot zones of the hovered row, in the order a press tries them.
    enum Zone : int {
        OpenZone,   // link rows, when the open button is offered
        ShareZone,  // link rows, when sharing is on; overlaps OpenZone by 10 pixels
        DeleteZone, // task rows
        FolderZone,
        AgainZone,  // failed task rows only
    };

    // Takes row under id. A row that belongs to a list already is refused; a
    // different row stored under id is deleted.
    void store(int id, QtListWidgetItem *row);
    void deleteRow(QtListWidgetItem *row);
    // Lays out and repaints, then reports the task rows with a log area.
    void layOut();
    // What follows a change of the rows' places, however it was made: the
    // view's height, the hovered row, a repaint, and the task rows with a log
    // area reported. Costs the same however many rows there are.
    void placesChanged();
    QtListWidgetItem *rowAt(const QPoint &pos) const;
    QFont fontOfSize(int pixelSize) const;
    // Room kept free at a link row's right end for its hot-zone buttons.
    int linkButtonsWidth() const;
    void openLink(const QtListWidgetItem *row);

    void paintRowBackground(QPainter &painter, const QtListWidgetItem *row) const;
    void paintLinkRow(QPainter &painter, QtListWidgetItem *row);
    void paintCloudLinkRow(QPainter &painter, QtListWidgetItem *row);
    void paintTaskRow(QPainter &painter, QtListWidgetItem *row);
    void paintLinkButtons(QPainter &painter, const QtListWidgetItem *row);
    void paintTaskLog(QPainter &painter, const QtListWidgetItem *row);

    QMap<int, QtListWidgetItem *> m_items;
    ListMetrics m_metrics;
    ListGeometry m_geometry; // where the rows lie
    int m_currentId = -1;
    QFont m_font; // task log text
    bool m_shareEnabled = false;
    std::unique_ptr<QtItemButton> m_shareButton;
    QString m_pageTitle;
    bool m_openEnabled = false;
    std::unique_ptr<QtItemButton> m_openButton;
    bool m_codeCopied = false;
    // The laid-out lines of each task log that was painted, kept between paints.
    std::unordered_map<const QtListWidgetItem *, std::unique_ptr<TaskLogPainter>> m_logPainters;
};
