#pragma once

#include "downloadtask.h"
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

    QRect rowRect() const { return m_rowRect; }
    // The log area under the row; empty while none is shown.
    QRect logRect() const { return m_logRect; }
    // The clickable address text, where it was painted last.
    QRect linkRect() const { return m_linkRect; }
    // Cloud-link rows: the extraction code, where it was painted last.
    QRect codeRect() const { return m_codeRect; }
    // The addresses' places are forgotten when the row moves.
    void setRowRect(const QRect &rect)
    {
        if (rect == m_rowRect)
            return;
        m_rowRect = rect;
        m_linkRect = QRect();
        m_codeRect = QRect();
    }
    void setLogRect(const QRect &rect) { m_logRect = rect; }
    void setLinkRect(const QRect &rect) { m_linkRect = rect; }
    void setCodeRect(const QRect &rect) { m_codeRect = rect; }

private:
    Q_DISABLE_COPY(QtListWidgetItem)
    friend class QtListWidgetPrivate; // re-keys rows and marks the ones it holds

    // What a layout reads and writes of every row first, close together: a
    // list of thousands of tasks is laid out as each of them starts and ends.
    int m_id;
    int m_state = 0;
    bool m_logVisible = false;
    bool m_inList = false;
    QRect m_rowRect;
    QRect m_logRect;
    QRect m_linkRect;
    QRect m_codeRect;
    QString m_title;
    QString m_link;
    qint64 m_progress = 0;
    qint64 m_progressMax = 0;
    TaskLog m_log;
};

Q_DECLARE_METATYPE(QtListWidgetItem *)
