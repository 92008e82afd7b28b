#pragma once

#include <QMap>
#include <QRect>
#include <QString>
#include <QWidget>

class QPainter;

// What the painted tree and list views have in common. Each public widget
// (QtTreeWidget, QtListWidget) holds a frameless scroll area whose widget is
// its painted view (embed); the view keeps the rows, lays them out, paints
// them and handles the mouse. This base keeps:
// - the row under the pointer (hoverId; -1 for none), dropped when the
//   pointer leaves the view;
// - the hot zones: where the hovered row's buttons were painted last, by key.
//   They are forgotten whenever the hovered row changes and whenever the
//   owner says the rows moved (clearHotZones), so a press can reach only a
//   button that is on the screen, for the row that shows it;
// - the text painted centred while there is nothing to show;
// - the least height of the view (kMinimumHeight), kept while the rows take
//   less room, so the empty text stays in sight.
class PaintedRowView : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kMinimumHeight = 100;
    static constexpr int kEmptyTextPixelSize = 13;

    // Puts view, as the widget of a frameless scroll area, into outer (which
    // gets a layout without margins). The view always has the area's width;
    // its minimum height makes the area scroll.
    static void embed(QWidget *outer, PaintedRowView *view);

    int hoverId() const { return m_hoverId; }

    // Shown centred in colourName while there is nothing to show. Repaints.
    void setEmptyText(const QString &text, const QString &colourName);
    QString emptyText() const { return m_emptyText; }
    QString emptyTextColour() const { return m_emptyTextColour; }

protected:
    explicit PaintedRowView(QWidget *parent = nullptr);

    // Forgets the hot zones and lets hoverChanged repaint, when id differs.
    void setHoverId(int id);
    // Repaints what the change of the hovered row changed; the whole view
    // unless a view knows better.
    virtual void hoverChanged(int previousId, int currentId);
    void leaveEvent(QEvent *event) override;

    void setHotZone(int key, const QRect &rect) { m_hotZones.insert(key, rect); }
    void clearHotZones() { m_hotZones.clear(); }
    // The key of the first zone in key order that holds pos; -1 for none.
    int hotZoneAt(const QPoint &pos) const;

    // The empty text, in the painter's font, centred in the view.
    void paintEmptyText(QPainter &painter) const;

private:
    int m_hoverId = -1;
    QMap<int, QRect> m_hotZones;
    QString m_emptyText;
    QString m_emptyTextColour;
};
