#pragma once

#include "addressitem.h"

#include <QFont>
#include <QWidget>

#include <map>
#include <memory>

// The painted breadcrumb of the address bar (not a line edit): one record per
// segment, each followed by ">". A click on a segment makes it current and
// reports the path up to it.
class AddressLineEdit : public QWidget
{
    Q_OBJECT
public:
    explicit AddressLineEdit(QWidget *parent = nullptr);
    ~AddressLineEdit() override;

    // Rebuilds the segments from list. The current index is kept, even when it
    // now runs past the last segment.
    void setAddressList(const QStringList &list);
    // Segments 0 to the current index, each followed by "/" ("A/B/"); stops at
    // the last existing segment; empty while nothing was clicked.
    QString currentPath() const;

    int currentIndex() const { return m_currentIndex; }
    int segmentCount() const { return int(m_items.size()); }
    // The segment at index, or null.
    const AddressItem *segment(int index) const;
    QStringList segmentTexts() const;

    // The whole path last given to the address bar, kept unsplit.
    void setStoredPath(const QString &path) { m_storedPath = path; }
    QString storedPath() const { return m_storedPath; }

    static constexpr int kFontPixelSize = 13;

signals:
    void signalAddress(const QString &strAddr);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    // The segments follow the widget's height, so clicks and text stay where
    // they are drawn after the bar is resized.
    void resizeEvent(QResizeEvent *event) override;

private:
    void layoutSegments();

    std::map<int, std::unique_ptr<AddressItem>> m_items;
    QFont m_font;
    int m_separatorWidth = 0;
    int m_currentIndex = -1;
    QString m_storedPath;
};
