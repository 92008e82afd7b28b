#pragma once

#include "downloadtask.h"
#include "listgeometry.h"
#include "tasklog.h"

#include <QMetaType>
#include <QRect>
#include <QString>

// One row of a painted list (QtListWidget): a link of a product page, or a
// download task of the download window.
//   link row:       title = the link's name, link = the address
//   cloud-link row: title = the link's name, link = address, "#", extraction code
//   task:           title = the project path, link = the project name
// A row handed to a list belongs to it; the list deletes it when the row is
// removed or the list cleared. The rectangles are written by the list as it
// lays out and paints.
class QtListWidgetItem
{
public:
    QtListWidgetItem(int id, QString title, QString link);
    // Virtual so that owners may keep more per row.
    virtual ~QtListWidgetItem();

    int id() const { return m_id; }
    const QString &title() const { return m_title; }
    const QString &link() const { return m_link; }

    // DownloadState of a task (downloadtask.h).
    int state() const { return m_state; }
    void setState(int state) { m_state = state; }

    // The percentage last read from the log and 100 once one was read; the
    // owner sets 0, 0 when the task ends.
    qint64 progress() const { return m_progress; }
    qint64 progressMax() const { return m_progressMax; }
    void setProgress(qint64 value, qint64 maximum);

    // Output of the task, appended as it arrives. The progress follows the
    // latest shown line that carries a percentage (progresspattern.h).
    void appendLog(const QString &text);
    // Some output was appended.
    bool hasLog() const { return !m_log.isEmpty(); }
    const TaskLog &taskLog() const { return m_log; }
    // The lines as shown, each followed by "\n" (tasklog.h).
    QString displayLog() const { return m_log.displayText(); }
    bool hasDisplayText() const { return m_log.hasDisplayText(); }

    // The task's log area is open (the owner or a press opens it).
    bool isLogVisible() const { return m_logVisible; }
    void setLogVisible(bool on) { m_logVisible = on; }
    // The list gives the row its log area: open with some output, or downloading.
    bool isLogShown() const
    {
        return (m_logVisible && !m_log.isEmpty()) || m_state == DownloadState::Downloading;
    }

    // Where the list placed the row. A row in a list asks the list's
    // geometry, so it is where the list's last layout put it even when the
    // rows above it changed since without this one being touched.
    QRect rowRect() const { return m_geometry ? m_geometry->rowRect(m_id) : m_rowRect; }
    // The log area under the row; empty while none is shown.
    QRect logRect() const { return m_geometry ? m_geometry->logRect(m_id) : m_logRect; }
    // The clickable address text, where it was painted last; forgotten (empty)
    // once the row has moved.
    QRect linkRect() const { return rowRect() == m_paintedAt ? m_linkRect : QRect(); }
    // Cloud-link rows: the extraction code, where it was painted last; as linkRect.
    QRect codeRect() const { return rowRect() == m_paintedAt ? m_codeRect : QRect(); }
    // A row outside any list keeps the places a layout writes into it.
    void setRowRect(const QRect &rect) { m_rowRect = rect; }
    void setLogRect(const QRect &rect) { m_logRect = rect; }
    void setLinkRect(const QRect &rect)
    {
        m_linkRect = rect;
        m_paintedAt = rowRect();
    }
    void setCodeRect(const QRect &rect)
    {
        m_codeRect = rect;
        m_paintedAt = rowRect();
    }

private:
    Q_DISABLE_COPY(QtListWidgetItem)
    friend class QtListWidgetPrivate; // re-keys rows and gives the ones it holds its geometry

    // What a layout reads of every row first, close together.
    int m_id;
    int m_state = 0;
    bool m_logVisible = false;
    bool m_inList = false;
    const ListGeometry *m_geometry = nullptr; // the list's, while the row is in one
    QRect m_rowRect;
    QRect m_logRect;
    QRect m_paintedAt; // the row's place when linkRect and codeRect were set
    QRect m_linkRect;
    QRect m_codeRect;
    QString m_title;
    QString m_link;
    qint64 m_progress = 0;
    qint64 m_progressMax = 0;
    TaskLog m_log;
};

Q_DECLARE_METATYPE(QtListWidgetItem *)
