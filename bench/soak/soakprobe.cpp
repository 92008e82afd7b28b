// The download queue under a long run, on the local demo (scripts/soak.sh
// starts it inside "demo.sh serve"). The main program starts as shell/main.cpp
// starts it (without the single-instance guard), syncs the manifest and loads
// the catalogue; then every group of every board is queued twice, "全部取消"
// is pressed (and its question answered) once half of the tasks have ended,
// every group is queued twice again, and the end of the queue is awaited.
//
//   korvan_soak_probe INSTALLATION [--projects N] [--limit SECONDS]
//
// --projects N queues only the first groups of the catalogue that hold N
// projects between them (the short soak of the test run); --limit ends the
// run as failed after SECONDS (default: no limit).
//
// Printed, one "name value" a line: the program's memory (from
// /proc/self/smaps_rollup) before the first task and after the queue has
// ended, and how long input took to be handled: a mouse move is posted to the
// download window's painted task list every 20 ms throughout, and the time
// from its posting to its delivery is one sample. The exit status is 0 only
// when tasks ran and none failed, so a probe that breaks cannot pass.
#include "appenvironment.h"
#include "cataloguereader.h"
#include "certtrust.h"
#include "downloadwidget.h"
#include "mainwindow.h"
#include "platform.h"
#include "productinfo.h"
#include "productwidget.h"
#include "qtlistwidgetprivate.h"
#include "qtmessagebox.h"
#include "qtmessagetip.h"
#include "qtpushbutton.h"
#include "repolistoutput.h"
#include "startup.h"
#include "workspacelayout.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QMouseEvent>
#include <QNetworkProxyFactory>
#include <QProcess>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <deque>
#include <functional>

namespace {

constexpr int kInputPeriodMs = 20;
constexpr int kPollMs = 100;
constexpr int kListTimeoutMs = 60000;

bool s_catalogueLoaded = false;
QtMessageHandler s_previous = nullptr;

void watchLoad(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (message.startsWith(QLatin1String("catalogue loaded")))
        s_catalogueLoaded = true;
    s_previous(type, context, message);
}

void say(const QString &line)
{
    std::printf("%s\n", qPrintable(line));
    std::fflush(stdout);
}

// The process's memory from /proc/self/smaps_rollup, in KiB: resident
// (RSS), anonymous (the heap and other memory no file backs: what a leak
// grows) and proportional (PSS: shared pages divided among the processes that
// map them, so it moves with whatever else runs on the machine).
struct Memory
{
    qint64 rss = -1;
    qint64 anon = -1;
    qint64 pss = -1;
};

Memory memoryKiB()
{
    QFile file(QStringLiteral("/proc/self/smaps_rollup"));
    Memory memory;
    if (!file.open(QIODevice::ReadOnly))
        return memory;
    QHash<QByteArray, qint64> fields;
    for (const QByteArray &line : file.readAll().split('\n')) {
        const QList<QByteArray> parts = line.simplified().split(' ');
        if (parts.size() >= 2)
            fields.insert(parts.at(0), parts.at(1).toLongLong());
    }
    memory.rss = fields.value("Rss:", -1);
    memory.pss = fields.value("Pss:", -1);
    memory.anon = fields.value("Anonymous:", -1);
    return memory;
}

// Posts a mouse move to a widget every period and times its delivery. The
// application filter sees it whether or not the widget tracks the mouse.
class InputProbe : public QObject
{
public:
    explicit InputProbe(QWidget *target)
        : m_target(target)
    {
        qApp->installEventFilter(this);
        m_clock.start();
        connect(&m_timer, &QTimer::timeout, this, &InputProbe::post);
        m_timer.start(kInputPeriodMs);
    }
    void stop() { m_timer.stop(); }
    QVector<double> samplesMs() const { return m_samples; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_target && event->type() == QEvent::MouseMove && !m_posted.empty()
            && static_cast<QMouseEvent *>(event)->pos() == kProbePoint) {
            m_samples << (m_clock.nsecsElapsed() - m_posted.front()) / 1e6;
            m_posted.pop_front();
        }
        return false;
    }

private:
    static constexpr QPoint kProbePoint{3, 3};
    void post()
    {
        m_posted.push_back(m_clock.nsecsElapsed());
        QCoreApplication::postEvent(m_target, new QMouseEvent(QEvent::MouseMove, QPointF(kProbePoint),
                                                              m_target->mapToGlobal(kProbePoint), Qt::NoButton,
                                                              Qt::NoButton, Qt::NoModifier));
    }
    QWidget *m_target;
    QTimer m_timer;
    QElapsedTimer m_clock;
    std::deque<qint64> m_posted;
    QVector<double> m_samples;
};

double percentile(QVector<double> values, double p)
{
    if (values.isEmpty())
        return 0;
    std::sort(values.begin(), values.end());
    const int index = qBound(0, int(p * (values.size() - 1) + 0.5), int(values.size()) - 1);
    return values.at(index);
}

// The keys of a group's projects, as the product view builds them, from the
// repository tool's listing.
QStringList groupKeys(const QString &group)
{
    QProcess tool;
    tool.setWorkingDirectory(g_parentDirPath);
    tool.start(g_appDirPath + Platform::executableName(QLatin1String(Platform::kRepoTool)),
               RepoListOutput::allOfGroupArguments(group));
    if (!tool.waitForFinished(kListTimeoutMs) || tool.exitCode() != 0)
        return {};
    const QByteArray output = tool.readAllStandardOutput();
    QStringList keys;
    for (const RepoListEntry &entry : RepoListOutput::parse(QString::fromUtf8(output.constData(), output.size())))
        keys << DownloadQueue::makeKey(entry.path, entry.name);
    return keys;
}

// Runs check every poll until it is true, then then.
void when(std::function<bool()> check, std::function<void()> then)
{
    auto *timer = new QTimer(qApp);
    QObject::connect(timer, &QTimer::timeout, qApp, [timer, check, then] {
        if (!check())
            return;
        timer->deleteLater();
        timer->stop();
        then();
    });
    timer->start(kPollMs);
}

// The download window, opened as a user opens it: with "下载列表" under the
// catalogue (the window is made the first time it is needed).
DownloadWidget *openDownloadWindow(MainWindow &window)
{
    const auto buttons = window.findChildren<QtPushButton *>();
    const auto listButton = std::find_if(buttons.cbegin(), buttons.cend(), [](const QtPushButton *button) {
        return button->text() == QStringLiteral("下载列表");
    });
    if (listButton == buttons.cend())
        return nullptr;
    const QPoint centre = (*listButton)->rect().center();
    QMouseEvent press(QEvent::MouseButtonPress, centre, (*listButton)->mapToGlobal(centre), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(*listButton, &press);
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *downloads = qobject_cast<DownloadWidget *>(widget))
            return downloads;
    }
    return nullptr;
}

struct Options
{
    QString installation;
    int projects = 0;     // 0: every group
    int limitSeconds = 0; // 0: none
};

bool parseOptions(const QStringList &arguments, Options *options)
{
    for (int i = 1; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        bool ok = true;
        if (argument == QLatin1String("--projects") && i + 1 < arguments.size())
            options->projects = arguments.at(++i).toInt(&ok);
        else if (argument == QLatin1String("--limit") && i + 1 < arguments.size())
            options->limitSeconds = arguments.at(++i).toInt(&ok);
        else if (options->installation.isEmpty() && !argument.startsWith(QLatin1Char('-')))
            options->installation = argument;
        else
            return false;
        if (!ok)
            return false;
    }
    return !options->installation.isEmpty();
}

} // namespace

int main(int argc, char *argv[])
{
    setApplicationAttributes();
    QApplication app(argc, argv);
    Options options;
    if (!parseOptions(app.arguments(), &options)) {
        std::fprintf(stderr, "usage: korvan_soak_probe INSTALLATION [--projects N] [--limit SECONDS]\n");
        return 2;
    }
    s_previous = qInstallMessageHandler(watchLoad);
    app.setQuitOnLastWindowClosed(false);
    applyApplicationIdentity();
    initAppEnvironment(options.installation);
    CertTrust::trustDeploymentAuthorities(g_appDirPath);
    QNetworkProxyFactory::setUseSystemConfiguration(false);

    MainWindow window;
    window.resize(kMainWindowWidth, kMainWindowHeight);
    window.show();
    int status = 0;

    if (options.limitSeconds > 0) {
        QTimer::singleShot(options.limitSeconds * 1000, &app, [&] {
            say(QStringLiteral("error not done after %1 s").arg(options.limitSeconds));
            status = 1;
            QCoreApplication::quit();
        });
    }

    QElapsedTimer clock;
    QVector<QStringList> groups; // keys per group, in catalogue order
    int uniqueTasks = 0;
    int started = 0;
    int ended = 0;
    int cancelled = 0;
    Memory before;
    InputProbe *probe = nullptr;
    DownloadWidget *downloads = nullptr;
    ProductWidget *productView = window.findChild<ProductWidget *>();

    // A question box (the one "全部取消" asks) is answered as a user would.
    QTimer answerer;
    QObject::connect(&answerer, &QTimer::timeout, [] {
        if (auto *box = qobject_cast<QtMessageBox *>(QApplication::activeModalWidget()))
            box->accept();
    });

    const auto queueEverythingTwice = [&] {
        for (int pass = 0; pass < 2; ++pass) {
            for (const QStringList &keys : qAsConst(groups))
                emit productView->signalDownload(keys);
        }
    };
    const auto finish = [&] {
        probe->stop();
        const Memory after = memoryKiB();
        const QVector<double> samples = probe->samplesMs();
        say(QStringLiteral("groups %1").arg(groups.size()));
        say(QStringLiteral("tasks %1").arg(uniqueTasks));
        say(QStringLiteral("started %1").arg(started));
        say(QStringLiteral("ended %1").arg(ended));
        say(QStringLiteral("cancelled %1").arg(cancelled));
        const QVector<int> ids = downloads->queue().ids();
        const auto failed = std::count_if(ids.cbegin(), ids.cend(), [&](int id) {
            return downloads->queue().task(id)->state == DownloadState::Failed;
        });
        say(QStringLiteral("failed %1").arg(failed));
        if (failed > 0 || started == 0 || ended != started) {
            say(QStringLiteral("error %1 of %2 started tasks ended, %3 failed").arg(ended).arg(started).arg(failed));
            status = 1;
        }
        say(QStringLiteral("end-tip %1").arg(QtMessageTip::instance()->text()));
        say(QStringLiteral("seconds %1").arg(clock.elapsed() / 1000.0, 0, 'f', 1));
        const auto change = [](qint64 from, qint64 to) {
            return QStringLiteral("%1 %2 %3%").arg(from).arg(to).arg(100.0 * (to - from) / from, 0, 'f', 1);
        };
        say(QStringLiteral("rss-kib-before-after-change ") + change(before.rss, after.rss));
        say(QStringLiteral("anon-kib-before-after-change ") + change(before.anon, after.anon));
        say(QStringLiteral("pss-kib-before-after-change ") + change(before.pss, after.pss));
        say(QStringLiteral("input-samples %1").arg(samples.size()));
        say(QStringLiteral("input-median-ms %1").arg(percentile(samples, 0.5), 0, 'f', 2));
        say(QStringLiteral("input-p99-ms %1").arg(percentile(samples, 0.99), 0, 'f', 2));
        say(QStringLiteral("input-max-ms %1").arg(percentile(samples, 1.0), 0, 'f', 2));
        say(QStringLiteral("input-over-100ms %1").arg(std::count_if(samples.cbegin(), samples.cend(),
                                                                     [](double ms) { return ms > 100; })));
        QCoreApplication::quit();
    };

    when([] { return s_catalogueLoaded; }, [&] {
        const QString catalogue = g_parentDirPath + QLatin1String(WorkspaceLayout::kRepoDir) + QLatin1Char('/')
                                  + QLatin1String(WorkspaceLayout::kManifestsDir) + QLatin1Char('/')
                                  + QLatin1String(WorkspaceLayout::kCatalogueDir);
        QSet<QString> names;
        for (const CatalogueCategory &category : CatalogueReader::readAll(catalogue)) {
            for (const QJsonValue &product : category.products) {
                for (const ProductGroup &group : ProductInfo::fromJson(product).groups) {
                    if (options.projects > 0 && names.size() >= options.projects)
                        break;
                    const QStringList keys = groupKeys(group.group);
                    if (keys.isEmpty())
                        continue;
                    groups << keys;
                    for (const QString &key : keys)
                        names << key.section(QLatin1Char('#'), 1);
                }
            }
        }
        uniqueTasks = names.size();
        if (groups.isEmpty()) {
            say(QStringLiteral("error no group lists a project"));
            status = 1;
            QCoreApplication::quit();
            return;
        }
        downloads = openDownloadWindow(window);
        if (!downloads) {
            say(QStringLiteral("error the download window did not open"));
            status = 1;
            QCoreApplication::quit();
            return;
        }
        QObject::connect(downloads, &DownloadWidget::signalDownload, [&] { ++started; });
        QObject::connect(downloads, &DownloadWidget::signalDownloadFinished, [&] { ++ended; });
        QCoreApplication::processEvents();
        before = memoryKiB();
        // The painted rows: a move there is what hovering the list costs.
        probe = new InputProbe(downloads->findChild<QtListWidgetPrivate *>());
        answerer.start(kPollMs);
        clock.start();
        queueEverythingTwice();

        when([&] { return ended >= uniqueTasks / 2; }, [&] {
            const int waiting = downloads->queue().waitingCount();
            downloads->findChild<QPushButton *>(QStringLiteral("btnCancelAll"))->click();
            cancelled = waiting - downloads->queue().waitingCount();
            queueEverythingTwice();
            when([&] { return !downloads->isDownloading() && downloads->queue().waitingCount() == 0; }, finish);
        });
    });

    status = app.exec() == 0 ? status : 1;
    delete probe;
    return status;
}
