#pragma once

#include <QRect>
#include <QWidget>

// A one-line painted label followed by a link text. The link is shown without
// its scheme; while the mouse is over it, it is underlined in the highlight
// colour with a pointing-hand cursor, and a left click opens scheme + link in
// the desktop's web browser (only http and https addresses are handed on).
class QtLinkWidget : public QWidget
{
    Q_OBJECT
public:
    explicit QtLinkWidget(QWidget *parent = nullptr);
    ~QtLinkWidget() override;

    // An empty link changes nothing; an empty label puts the link at the left.
    void setLink(const QString &label, const QString &link, const QString &scheme);

    QString label() const { return m_label; }
    QString link() const { return m_link; }
    QString scheme() const { return m_scheme; }
    // The area that reacts to the mouse, as laid out by the last paint; it
    // contains no point before the first paint.
    QRect linkRect() const { return m_linkRect; }
    bool isHovered() const { return m_hovered; }

    QSize sizeHint() const override;

    static constexpr int kFontPixelSize = 13;

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_label;
    QString m_link;
    QString m_scheme;
    QRect m_linkRect;
    bool m_hovered = false;
};
