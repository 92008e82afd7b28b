/*
 * Constructs a painted-list row and keeps its progress in step with the task output appended to
 * its log.
 */
#include "qtlistwidgetitem.h"

#include "downloadtask.h"

namespace {
constexpr qint64 kPercentMax = 100;
} // namespace

QtListWidgetItem::QtListWidgetItem(int id, QString title, QString link)
    : m_id(id)
    , m_title(std::move(title))
    , m_link(std::move(link))
{
}

QtListWidgetItem::~QtListWidgetItem() = default;

void QtListWidgetItem::setProgress(qint64 value, qint64 maximum)
{
    m_progress = value;
    m_progressMax = maximum;
}

void QtListWidgetItem::appendLog(const QString &text)
{
    m_log.append(text);
    const qint64 percent = m_log.progress();
    // A negative percent from the log leaves the earlier progress; 45 sets 45 of 100.
    if (percent >= 0)
        setProgress(percent, kPercentMax);
}


