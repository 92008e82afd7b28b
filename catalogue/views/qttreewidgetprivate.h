#pragma once

#include "paintedrowview.h"
#include "qttreewidgetitem.h"
#include "treerowlayout.h"
#include "treerowstore.h"

#include <QColor>
#include <QFont>
#include <QMap>

class QPainter;

// The view inside QtTreeWidget's scroll area: keeps the rows, lays them out,
// paints them and handles the mouse. Owners talk to QtTreeWidget only.
//
// Painting and hit tests look only at the rows in the band they concern, so
// their cost does not grow with the number of rows. Adding rows only
// schedules a layout (run before the next paint or mouse event, or at once by
// relayout), so filling a tree lays it out once.
class QtTreeWidgetPrivate : public PaintedRowView
{
    Q_OBJECT
public:
    explicit QtTreeWidgetPrivate(QWidget *parent = nullptr);
    ~QtTreeWidgetPrivate() override;

    TreeRowStore &rows() { return m_rows; }
    const TreeRowStore &rows() const { return m_rows; }

    void addItem(int id, QtTreeWidgetItem *row);
    void clear();
    void setSelectedId(int id) { m_selectedId = id; }
    int selectedId() const { return m_selectedId; }

    void setColor(int role, const QColor &colour);
    void setTreeStyle(int style);
    void setRowHeight(int height) { m_metrics.rowHeight = height; }
    void setSpacing(int spacing) { m_metrics.spacing = spacing; }
    void setLeftMargin(int margin) { m_metrics.leftMargin = margin; }
    void setFontPixelSize(int pixelSize) { m_fontPixelSize = pixelSize; }
    void setCheckable(bool on) { m_metrics.checkable = on; }
    void setShowToolButtons(bool on) { m_showToolButtons = on; }
    void setDownloadedOnly(bool on);
    void setGroupHighlight(bool on, const QColor &colour);
    // Lays the rows out now and repaints.
    void relayout();

signals:
    void signalItemClicked(QtTreeWidgetItem *item);
    void signalItemToolBtnClicked(QtTreeWidgetItem *item, int index);

protected:
    bool event(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    enum ButtonQuery { Hover, Press };

    void scheduleLayout();
    void ensureLayout();
    // Only the two rows whose look changed are painted again.
    void hoverChanged(int previousId, int currentId) override;
    void updateRow(int id);
    // The row to paint or hit-test for a laid-out entry; null once it is gone.
    QtTreeWidgetItem *rowOf(const TreeVisibleRow &entry) const;
    // The index range of laid-out rows that lines top..bottom may touch.
    QPair<int, int> rowsTouching(int top, int bottom) const;
    void paintRow(QPainter &painter, QtTreeWidgetItem *row);
    void paintToolButtons(QPainter &painter, QtTreeWidgetItem *row);
    int toolButtonAt(const QPoint &pos, ButtonQuery query);
    // Emits signalItemClicked, then lays out (layOut) or repaints without
    // touching the row again.
    void emitClicked(QtTreeWidgetItem *row, bool layOut);

    TreeRowStore m_rows;
    int m_selectedId = 0;
    TreeMetrics m_metrics;
    QFont m_font;
    int m_fontPixelSize = 13;
    QColor m_background;
    QColor m_text;
    QColor m_descriptText;
    QColor m_row;
    QColor m_hoverRow;
    int m_style = 0;
    bool m_showToolButtons = false;
    // The hovered row's buttons are its hot zones, keyed by TreeToolButton::Key.
    QMap<int, QString> m_toolTips;
    int m_buttonAreaWidth = 0;
    bool m_downloadedOnly = false;
    bool m_highlightGroups = false;

    TreeLayout m_layout;
    bool m_layoutDirty = false;
    bool m_layoutPosted = false;
};
