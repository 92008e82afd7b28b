#include "appenvironment.h"
#include "downloadtask.h"
#include "liststyle.h"
#include "qtlistwidget.h"
#include "qtlistwidgetprivate.h"
#include "qtmessagetip.h"
#include "sharetext.h"

#include <QApplication>
#include <QClipboard>
#include <QMouseEvent>
#include <QPainter>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QToolTip>
#include <QtTest>

#include <memory>

namespace {

constexpr int kRowWidth = 600;
constexpr int kMargin = 10;

void sendMouse(QWidget *view, QEvent::Type type, const QPoint &pos)
{
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
    QMouseEvent event(type, pos, view->mapToGlobal(pos), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(view, &event);
}

// The two pictures differ nowhere by more than a step of antialiasing (text
// drawn on a widget and on an image may round a few edge pixels apart).
bool looksAlike(const QImage &a, const QImage &b)
{
    if (a.size() != b.size())
        return false;
    constexpr int kTolerance = 12;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QColor p = a.pixelColor(x, y);
            const QColor q = b.pixelColor(x, y);
            if (qAbs(p.red() - q.red()) > kTolerance || qAbs(p.green() - q.green()) > kTolerance
                || qAbs(p.blue() - q.blue()) > kTolerance)
                return false;
        }
    }
    return true;
}

// text alone drawn in an area as big as painted, at the pixel size and in
// the colour given, on the fill found at the area's top-left corner.
QImage textAlone(const QImage &painted, const QString &text, int pixelSize, const QString &colour, int flags)
{
    QImage expected(painted.size(), painted.format());
    expected.fill(painted.pixelColor(0, 0));
    QPainter painter(&expected);
    painter.setRenderHint(QPainter::Antialiasing);
    QFont font = QApplication::font();
    font.setPixelSize(pixelSize);
    painter.setFont(font);
    painter.setPen(QColor(colour));
    painter.drawText(expected.rect(), flags, text);
    return expected;
}

// Counts the rows alive, so tests can see rows freed.
class CountedRow : public QtListWidgetItem
{
public:
    CountedRow(int id, const QString &title, const QString &link, int state = DownloadState::Waiting)
        : QtListWidgetItem(id, title, link)
    {
        setState(state);
        ++alive;
    }
    ~CountedRow() override { --alive; }
    static inline int alive = 0;
};

// A list as its owners set it up, with rows kRowWidth wide.
struct ListFixture
{
    explicit ListFixture(int style)
    {
        list = std::make_unique<QtListWidget>();
        list->setListStyle(style);
        list->setMargin(kMargin);
        if (style == ListStyle::Tasks) {
            list->setItemHeight(45);
            list->setSpacing(10);
            list->setEmptyText(QStringLiteral("当前无下载任务！"), QStringLiteral("#999999"));
        } else {
            list->setItemHeight(style == ListStyle::CloudLinks ? 85 : 45);
            const QString title = style == ListStyle::CloudLinks ? QStringLiteral("云盘资料") : QStringLiteral("在线文档");
            list->setShareEnabled(true, title);
            list->setOpenButtonVisible(true);
        }
        // Dark, as both owners' style sheets make it, so light text shows.
        list->setStyleSheet(QStringLiteral("QWidget{background-color: #323232;}"));
        list->resize(kRowWidth + 2 * kMargin + 40, 500);
        list->show();
        view = list->findChild<QtListWidgetPrivate *>();
        opened = std::make_unique<QSignalSpy>(list.get(), &QtListWidget::signalOpenUrl);
        // Rows exactly kRowWidth wide, whatever the scroll area leaves.
        view->setFixedWidth(kRowWidth + 2 * kMargin);
    }
    QImage paint() const { return view->grab().toImage(); }
    void hover(const QtListWidgetItem *row) const { sendMouse(view, QEvent::MouseMove, row->rowRect().center()); }
    void press(const QPoint &pos) const { sendMouse(view, QEvent::MouseButtonPress, pos); }
    // The middle of a hot zone counted from the row's right edge, as painted.
    static QPoint zone(const QtListWidgetItem *row, int fromRight)
    {
        return QPoint(row->rowRect().right() - fromRight, row->rowRect().center().y());
    }

    // The addresses the list asked its owner to open.
    QStringList openedUrls() const
    {
        QStringList urls;
        for (const QList<QVariant> &call : *opened)
            urls << call.at(0).toString();
        return urls;
    }

    std::unique_ptr<QtListWidget> list;
    QtListWidgetPrivate *view = nullptr;
    std::unique_ptr<QSignalSpy> opened;
};

} // namespace

class TestQtListWidget : public QObject
{
    Q_OBJECT
private:
    QTemporaryDir m_dir;

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        initAppEnvironment(m_dir.path());
        qRegisterMetaType<QtListWidgetItem *>();
    }

    void init()
    {
        QApplication::clipboard()->setText(QStringLiteral("before"));
        QtMessageTip::instance()->showMessage(QString(), 0);
    }

    void cleanup() { QCOMPARE(CountedRow::alive, 0); }

    void rowsAndIds()
    {
        {
            QtListWidget list;
            list.appendItem(new CountedRow(99, QStringLiteral("a"), QStringLiteral("A")));
            list.appendItem(new CountedRow(99, QStringLiteral("b"), QStringLiteral("B")));
            QCOMPARE(list.item(0)->title(), QStringLiteral("a"));
            QCOMPARE(list.item(1)->id(), 1);
            QCOMPARE(list.item(42), nullptr);
            QCOMPARE(list.count(), 2); // looking up did not add a row

            // Another row under a taken id replaces and frees the old one.
            auto *replacement = new CountedRow(1, QStringLiteral("c"), QStringLiteral("B"));
            list.insertItem(replacement);
            QCOMPARE(CountedRow::alive, 2);
            QCOMPARE(list.item(1), replacement);
            // A row the list holds already is refused, so it is never freed twice.
            list.insertItem(replacement);
            QCOMPARE(list.count(), 2);

            list.removeItem(7);
            QCOMPARE(list.count(), 2);
            list.removeItem(0);
            QCOMPARE(CountedRow::alive, 1);
        }
        QCOMPARE(CountedRow::alive, 0);
    }

    // The download queue (DownloadQueue) decides which task runs; the list
    // only moves an ended task's row into the finished section.
    void endedTasksMoveToTheFinishedSection()
    {
        ListFixture f(ListStyle::Tasks);
        QtListWidget &list = *f.list;
        QCOMPARE(list.moveFirstToFinished(), false);

        list.insertItem(new CountedRow(DownloadTaskId::finished(5), QStringLiteral("p5"), QStringLiteral("n5"), DownloadState::Finished));
        list.insertItem(new CountedRow(DownloadTaskId::finished(1), QStringLiteral("p1"), QStringLiteral("n1"), DownloadState::Failed));
        list.insertItem(new CountedRow(3, QStringLiteral("p3"), QStringLiteral("n3")));
        list.insertItem(new CountedRow(2, QStringLiteral("p2"), QStringLiteral("n2")));
        // Task 2 starts, as the download window starts it.
        QtListWidgetItem *running = list.item(2);
        running->setState(DownloadState::Downloading);
        running->setLogVisible(true);
        list.relayout();
        QVERIFY(running->logRect().isValid());
        list.setCurrentId(2);

        running->appendLog(QStringLiteral("done\n"));
        running->setState(DownloadState::Finished);
        QVERIFY(list.moveFirstToFinished());
        QCOMPARE(list.item(2), nullptr);
        QCOMPARE(list.item(DownloadTaskId::finished(2)), running);
        QCOMPARE(running->id(), DownloadTaskId::finished(2));
        QVERIFY(!running->isLogVisible());
        QVERIFY(running->logRect().isNull());
        // The current row stays current under its new key.
        QCOMPARE(list.currentId(), DownloadTaskId::finished(2));

        list.item(3)->setState(DownloadState::Failed);
        QVERIFY(list.moveFirstToFinished());
        // Now the lowest id is an ended task: nothing moves.
        QVERIFY(!list.moveFirstToFinished());
        QCOMPARE(list.count(), 4);

        list.setCurrentId(DownloadTaskId::finished(3));
        QCOMPARE(list.currentId(), DownloadTaskId::finished(3));
        list.setCurrentId(12345);
        QCOMPARE(list.currentId(), DownloadTaskId::finished(3));
        list.clear();
        QCOMPARE(list.count(), 0);
        QCOMPARE(list.currentId(), -1);
        QCOMPARE(f.view->minimumHeight(), 100);
    }

    void removeWaiting()
    {
        QtListWidget list;
        list.setListStyle(ListStyle::Tasks);
        list.insertItem(new CountedRow(1, QStringLiteral("p1"), QStringLiteral("n1"), DownloadState::Downloading));
        list.insertItem(new CountedRow(2, QStringLiteral("p2"), QStringLiteral("n2")));
        auto *withOutput = new CountedRow(3, QStringLiteral("p3"), QStringLiteral("n3"));
        withOutput->appendLog(QStringLiteral("started\n"));
        list.insertItem(withOutput);
        auto *blankOutput = new CountedRow(4, QStringLiteral("p4"), QStringLiteral("n4"));
        blankOutput->appendLog(QStringLiteral("\r\n"));
        list.insertItem(blankOutput);
        list.insertItem(new CountedRow(DownloadTaskId::finished(5), QStringLiteral("p5"), QStringLiteral("n5")));
        list.removeWaiting();
        QCOMPARE(list.count(), 3);
        QVERIFY(list.item(1) && list.item(3) && list.item(DownloadTaskId::finished(5)));
    }

    void clearResetsTheHeight()
    {
        ListFixture f(ListStyle::Tasks);
        for (int id = 1; id <= 20; ++id)
            f.list->insertItem(new CountedRow(id, QStringLiteral("p"), QStringLiteral("n")));
        f.list->relayout();
        QCOMPARE(f.view->minimumHeight(), 20 * 55);
        f.list->clear();
        QCOMPARE(f.view->minimumHeight(), 100);
    }

    void emptyTextIsCentred()
    {
        ListFixture f(ListStyle::Tasks);
        const QImage image = f.paint();
        const QColor background = image.pixelColor(0, 0);
        QRect ink;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixelColor(x, y) != background)
                    ink |= QRect(x, y, 1, 1);
        QVERIFY(ink.isValid());
        QVERIFY(qAbs(ink.center().x() - image.width() / 2) <= 3);
        QVERIFY(qAbs(ink.center().y() - image.height() / 2) <= 3);
    }

    void linkRowButtons()
    {
        ListFixture f(ListStyle::Links);
        f.list->appendItem(new CountedRow(0, QStringLiteral("原理图"), QStringLiteral("https://docs.example.test/a")));
        f.list->appendItem(new CountedRow(0, QStringLiteral("手册"), QStringLiteral("https://docs.example.test/b")));
        f.list->relayout();
        QtListWidgetItem *row = f.list->item(1);
        const QString share = listShareText(QStringLiteral("在线文档"), QStringLiteral("手册"),
                                            QStringLiteral("https://docs.example.test/b"), ListStyle::Links);
        QCOMPARE(QtListWidget::shareText(row, QStringLiteral("在线文档"), ListStyle::Links), share);

        f.hover(row);
        f.paint();
        f.press(ListFixture::zone(row, 20)); // share
        QCOMPARE(QApplication::clipboard()->text(), share);
        QCOMPARE(QtMessageTip::instance()->text(), QStringLiteral("分享内容已复制到粘贴板！..."));
        f.press(ListFixture::zone(row, 50)); // open, where it overlaps nothing
        // The owner is asked to open the address, with the page title and the share text.
        QCOMPARE(f.opened->size(), 1);
        QCOMPARE(f.opened->first(), (QList<QVariant>{row->link(), QStringLiteral("在线文档"), share}));
        QCOMPARE(f.list->currentId(), -1); // presses on buttons select nothing

        // A press on the address opens it and makes the row current.
        f.opened->clear();
        f.press(row->linkRect().center());
        QCOMPARE(f.openedUrls(), QStringList{row->link()});
        QCOMPARE(f.list->currentId(), 1);
        // Elsewhere on the row: current, nothing opens.
        f.opened->clear();
        f.list->setCurrentId(0);
        f.press(QPoint(row->rowRect().center().x(), row->rowRect().top() + 3));
        QCOMPARE(f.list->currentId(), 1);
        QVERIFY(f.opened->isEmpty());
    }

    // A press reaches a button only where it is on the screen, for the row that shows it.
    void hitAreasFollowTheHoveredRow()
    {
        ListFixture f(ListStyle::Links);
        for (int i = 0; i < 3; ++i)
            f.list->appendItem(new CountedRow(0, QStringLiteral("t%1").arg(i), QStringLiteral("https://x.test/%1").arg(i)));
        f.list->relayout();
        QtListWidgetItem *row = f.list->item(0);
        const QPoint shareZone = ListFixture::zone(row, 20);

        f.hover(row);
        f.paint();
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(f.view, &leave);
        f.press(shareZone);
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("before"));

        // The rows move up under the pointer: the old places are void until painted again.
        f.hover(f.list->item(1));
        f.paint();
        const QPoint oldShareZone = ListFixture::zone(f.list->item(1), 20);
        f.list->removeItem(0);
        f.press(oldShareZone);
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("before"));
    }

    void linkListWithoutButtons()
    {
        QtListWidget list;
        list.setListStyle(ListStyle::Links);
        list.setItemHeight(45);
        list.resize(400, 300);
        list.show();
        auto *view = list.findChild<QtListWidgetPrivate *>();
        QSignalSpy opened(&list, &QtListWidget::signalOpenUrl);
        list.appendItem(new CountedRow(0, QStringLiteral("t"), QStringLiteral("https://x.test/")));
        list.relayout();
        QtListWidgetItem *row = list.item(0);
        sendMouse(view, QEvent::MouseMove, row->rowRect().center());
        view->grab();
        sendMouse(view, QEvent::MouseButtonPress, ListFixture::zone(row, 20));
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("before"));
        QVERIFY(opened.isEmpty());
    }

    void cloudLinks()
    {
        ListFixture f(ListStyle::CloudLinks);
        f.list->appendItem(new CountedRow(0, QStringLiteral("资料包"), QStringLiteral("https://pan.example.test/s/x#ab12")));
        f.list->appendItem(new CountedRow(0, QStringLiteral("五位"), QStringLiteral("https://pan.example.test/s/y#abc12")));
        f.list->appendItem(new CountedRow(0, QStringLiteral("无码"), QStringLiteral("https://pan.example.test/s/z")));
        f.list->relayout();
        QtListWidgetItem *four = f.list->item(0);
        QtListWidgetItem *five = f.list->item(1);
        QtListWidgetItem *broken = f.list->item(2);
        f.paint();
        QVERIFY(four->codeRect().isValid());
        QVERIFY(four->linkRect().left() > four->rowRect().left() + 20); // after "地址："
        QVERIFY(broken->codeRect().isNull());
        QVERIFY(broken->linkRect().isNull());

        // Double click on the code: copied and highlighted while the row is current.
        const QPoint code = four->codeRect().center();
        f.press(code);
        sendMouse(f.view, QEvent::MouseButtonDblClick, code);
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("ab12"));
        QImage image = f.paint();
        QCOMPARE(image.pixelColor(four->codeRect().topLeft() + QPoint(1, 1)), QColor(QStringLiteral("#49a2fb")));
        f.press(four->rowRect().topLeft() + QPoint(5, 3));
        image = f.paint();
        QVERIFY(image.pixelColor(four->codeRect().topLeft() + QPoint(1, 1)) != QColor(QStringLiteral("#49a2fb")));

        // The whole code is copied, however long.
        const QPoint fiveCode = five->codeRect().center();
        f.press(fiveCode);
        sendMouse(f.view, QEvent::MouseButtonDblClick, fiveCode);
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("abc12"));

        // The address opens with its code, as the catalogue wrote it.
        f.press(four->linkRect().center());
        QCOMPARE(f.openedUrls(), QStringList{QStringLiteral("https://pan.example.test/s/x#ab12")});

        // No cloud link: the share button copies an empty text and still says so.
        f.hover(broken);
        f.paint();
        f.press(ListFixture::zone(broken, 20));
        QCOMPARE(QApplication::clipboard()->text(), QString());
        QCOMPARE(QtMessageTip::instance()->text(), QStringLiteral("分享内容已复制到粘贴板！..."));
    }

    // The state text of a task row, at the right and in the state's colour.
    void taskStateTexts_data()
    {
        QTest::addColumn<int>("state");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("colour"); // "text", "accent" or a colour name
        QTest::addColumn<int>("fromRight");
        QTest::newRow("waiting") << int(DownloadState::Waiting) << "等待下载" << "text" << 130;
        QTest::newRow("downloading") << int(DownloadState::Downloading) << "正在下载" << "text" << 130;
        QTest::newRow("finished: the accent") << int(DownloadState::Finished) << "下载完成" << "accent" << 130;
        QTest::newRow("failed: red, further left") << int(DownloadState::Failed) << "下载失败" << "#ff0000" << 160;
        QTest::newRow("any other state reads as waiting") << 7 << "等待下载" << "text" << 130;
    }
    void taskStateTexts()
    {
        QFETCH(int, state);
        QFETCH(QString, text);
        QFETCH(QString, colour);
        QFETCH(int, fromRight);
        g_highlightColor = QStringLiteral("#1e90ff"); // not the default, so it is read at paint
        ListFixture f(ListStyle::Tasks);
        f.list->insertItem(new CountedRow(1, QStringLiteral("boards/a"), QStringLiteral("a"), state));
        f.list->relayout();
        const QRect r = f.list->item(1)->rowRect();
        const QRect area(r.right() - fromRight, r.top(), 60, r.height());
        const QImage painted = f.paint().copy(area);
        const QString pen = colour == QLatin1String("text") ? g_textColor
                            : colour == QLatin1String("accent") ? g_highlightColor
                                                                 : colour;
        // The row's last line is left out: a downloading task's log area starts on it.
        const auto drawn = [&](const QString &shown) {
            return textAlone(painted, shown, 14, pen, Qt::AlignLeft | Qt::AlignVCenter).copy(0, 0, 60, r.height() - 1);
        };
        const QImage rowPart = painted.copy(0, 0, 60, r.height() - 1);
        QVERIFY(looksAlike(rowPart, drawn(text)));
        // And not merely alike because nothing shows: another text differs.
        QVERIFY(!looksAlike(rowPart, drawn(QStringLiteral("下载出错"))));
        g_highlightColor = QString::fromLatin1(kDefaultHighlightColor);
    }

    // The tooltips of the hot zones on the row under the pointer.
    void hotZoneToolTips_data()
    {
        QTest::addColumn<int>("style");
        QTest::addColumn<int>("fromRight");
        QTest::addColumn<QString>("tip"); // "" for none
        QTest::newRow("open link") << int(ListStyle::Links) << 55 << "打开超链接";
        QTest::newRow("share") << int(ListStyle::Links) << 15 << "点击分享资料给其他人！";
        QTest::newRow("cloud link: share") << int(ListStyle::CloudLinks) << 15 << "点击分享资料给其他人！";
        QTest::newRow("task: open folder") << int(ListStyle::Tasks) << 45 << "打开本地目录";
        QTest::newRow("task: delete") << int(ListStyle::Tasks) << 15 << "删除";
        QTest::newRow("task: download again has none") << int(ListStyle::Tasks) << 75 << "";
    }
    void hotZoneToolTips()
    {
        QFETCH(int, style);
        QFETCH(int, fromRight);
        QFETCH(QString, tip);
        ListFixture f(style);
        f.list->insertItem(new CountedRow(0, QStringLiteral("资料"), QStringLiteral("https://x.test/a#ab12"),
                                          DownloadState::Failed));
        f.list->relayout();
        QtListWidgetItem *row = f.list->item(0);
        f.hover(row);
        f.paint();
        QToolTip::hideText();
        QTRY_VERIFY(!QToolTip::isVisible()); // hidden after a short delay
        sendMouse(f.view, QEvent::MouseMove, ListFixture::zone(row, fromRight));
        QCOMPARE(QToolTip::isVisible() ? QToolTip::text() : QString(), tip);
    }

    // "(双击提取码复制)" after the code, on the row under the pointer, until the code is copied.
    void copyCodeHint()
    {
        ListFixture f(ListStyle::CloudLinks);
        f.list->appendItem(new CountedRow(0, QStringLiteral("资料包"), QStringLiteral("https://pan.example.test/s/x#ab12")));
        f.list->relayout();
        QtListWidgetItem *row = f.list->item(0);
        f.paint();
        const QString hint = QStringLiteral("(双击提取码复制)");
        QFont font = QApplication::font();
        font.setPixelSize(13);
        const QRect code = row->codeRect();
        const QRect area(code.right() + 10, code.top(), QFontMetrics(font).horizontalAdvance(hint), row->rowRect().height() / 3);
        const int flags = Qt::AlignLeft | Qt::AlignTop;

        QImage painted = f.paint().copy(area);
        QVERIFY(looksAlike(painted, textAlone(painted, QString(), 13, QString(), flags))); // not hovered: nothing
        f.hover(row);
        painted = f.paint().copy(area);
        QVERIFY(looksAlike(painted, textAlone(painted, hint, 13, QStringLiteral("#aaaaaa"), flags)));
        f.press(code.center());
        sendMouse(f.view, QEvent::MouseButtonDblClick, code.center());
        painted = f.paint().copy(area);
        QVERIFY(looksAlike(painted, textAlone(painted, QString(), 13, QString(), flags))); // copied: gone
    }

    void taskButtons_data()
    {
        QTest::addColumn<int>("state");
        QTest::addColumn<int>("fromRight");
        QTest::addColumn<int>("expectedType"); // 0: no button there
        QTest::newRow("delete") << int(DownloadState::Finished) << 15 << int(ListItemButtonType::Delete);
        QTest::newRow("open folder") << int(DownloadState::Finished) << 45 << int(ListItemButtonType::OpenFolder);
        QTest::newRow("open folder of a waiting task") << int(DownloadState::Waiting) << 45 << int(ListItemButtonType::OpenFolder);
        QTest::newRow("download again a failed task") << int(DownloadState::Failed) << 75 << int(ListItemButtonType::DownloadAgain);
        QTest::newRow("no download again when finished") << int(DownloadState::Finished) << 75 << 0;
        QTest::newRow("no download again while waiting") << int(DownloadState::Waiting) << 75 << 0;
        QTest::newRow("delete the downloading task") << int(DownloadState::Downloading) << 15 << int(ListItemButtonType::Delete);
    }

    void taskButtons()
    {
        QFETCH(int, state);
        QFETCH(int, fromRight);
        QFETCH(int, expectedType);
        ListFixture f(ListStyle::Tasks);
        f.list->insertItem(new CountedRow(1, QStringLiteral("boards/a"), QStringLiteral("a"), DownloadState::Downloading));
        f.list->insertItem(new CountedRow(2, QStringLiteral("boards/b"), QStringLiteral("b"), state));
        f.list->relayout();
        QtListWidgetItem *row = f.list->item(state == DownloadState::Downloading ? 1 : 2);
        QSignalSpy tool(f.list.get(), &QtListWidget::signalToolBtnClicked);

        f.hover(row);
        f.paint();
        f.press(ListFixture::zone(row, fromRight));
        if (expectedType == 0) {
            QVERIFY(tool.isEmpty());
        } else {
            QCOMPARE(tool.size(), 1);
            QCOMPARE(tool.first().at(0).toInt(), expectedType);
            QCOMPARE(tool.first().at(1).value<QtListWidgetItem *>(), row);
        }
    }

    // Without the pointer on a row no button answers, not even delete.
    void noTaskButtonWithoutHoveredRow()
    {
        ListFixture f(ListStyle::Tasks);
        f.list->insertItem(new CountedRow(1, QStringLiteral("boards/a"), QStringLiteral("a"), DownloadState::Failed));
        f.list->relayout();
        QtListWidgetItem *row = f.list->item(1);
        QSignalSpy tool(f.list.get(), &QtListWidget::signalToolBtnClicked);
        f.hover(row);
        f.paint();
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(f.view, &leave);
        f.press(ListFixture::zone(row, 15));
        QVERIFY(tool.isEmpty());
    }

    void pressOpensAndClosesEndedLogs()
    {
        ListFixture f(ListStyle::Tasks);
        auto *running = new CountedRow(1, QStringLiteral("boards/a"), QStringLiteral("a"), DownloadState::Downloading);
        auto *done = new CountedRow(DownloadTaskId::finished(2), QStringLiteral("boards/b"), QStringLiteral("b"), DownloadState::Finished);
        done->appendLog(QStringLiteral("Fetching b\n"));
        auto *silent = new CountedRow(DownloadTaskId::finished(3), QStringLiteral("boards/c"), QStringLiteral("c"), DownloadState::Failed);
        for (QtListWidgetItem *row : {static_cast<QtListWidgetItem *>(running), static_cast<QtListWidgetItem *>(done),
                                      static_cast<QtListWidgetItem *>(silent)})
            f.list->insertItem(row);
        QSignalSpy clicked(f.list.get(), &QtListWidget::signalItemClicked);
        f.list->relayout();
        // Every layout reports the rows with a log area: here the download.
        QCOMPARE(clicked.size(), 1);
        QCOMPARE(clicked.first().first().value<QtListWidgetItem *>(), running);

        clicked.clear();
        f.press(done->rowRect().center());
        QVERIFY(done->isLogVisible());
        QVERIFY(done->logRect().isValid());
        QCOMPARE(clicked.last().first().value<QtListWidgetItem *>(), done);
        QCOMPARE(f.list->currentId(), done->id());

        // Pressing another ended row closes the first one's log.
        f.press(silent->rowRect().center());
        QVERIFY(!done->isLogVisible());
        QVERIFY(done->logRect().isNull());
        // A row without output opens on every press (and shows no area).
        QVERIFY(silent->isLogVisible());
        f.press(silent->rowRect().center());
        QVERIFY(silent->isLogVisible());

        f.press(done->rowRect().center());
        f.press(done->rowRect().center());
        QVERIFY(!done->isLogVisible());
        QVERIFY(running->isLogShown()); // the download keeps its output open

        // A press on the download that closes an ended row's log reports the
        // pressed row last, so the owner learns of the closed area.
        f.press(done->rowRect().center());
        QVERIFY(done->isLogVisible());
        clicked.clear();
        f.press(running->rowRect().center());
        QVERIFY(!done->isLogVisible());
        QCOMPARE(clicked.last().first().value<QtListWidgetItem *>(), running);
        // With nothing to close, a press on it reports nothing.
        clicked.clear();
        f.press(running->rowRect().center());
        QVERIFY(clicked.isEmpty());
    }

    // A row whose contents changed is repainted where it is; the rows are
    // laid out again only when its log area opens or closes, and then end
    // up where a full layout puts them.
    void updateItem_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<int>("newState"); // -1: unchanged
        QTest::addColumn<bool>("laidOut");
        QTest::newRow("output of the downloading task") << 1 << -1 << false;
        QTest::newRow("a waiting task starts: its area opens") << 2 << int(DownloadState::Downloading) << true;
        QTest::newRow("the downloading task ends: its area closes") << 1 << int(DownloadState::Finished) << true;
        QTest::newRow("a waiting task fails without output: no area") << 3 << int(DownloadState::Failed) << false;
        QTest::newRow("an unknown row") << 7 << -1 << false;
    }
    void updateItem()
    {
        QFETCH(int, id);
        QFETCH(int, newState);
        QFETCH(bool, laidOut);
        ListFixture f(ListStyle::Tasks);
        f.list->insertItem(new CountedRow(1, QStringLiteral("boards/a"), QStringLiteral("a"), DownloadState::Downloading));
        f.list->insertItem(new CountedRow(2, QStringLiteral("boards/b"), QStringLiteral("b")));
        f.list->insertItem(new CountedRow(3, QStringLiteral("boards/c"), QStringLiteral("c")));
        f.list->relayout();
        const auto rects = [&] {
            QVector<QRect> all;
            for (int row = 1; row <= 3; ++row)
                all << f.list->item(row)->rowRect() << f.list->item(row)->logRect();
            return all;
        };
        const QVector<QRect> before = rects();
        QSignalSpy reported(f.list.get(), &QtListWidget::signalItemClicked);

        if (QtListWidgetItem *row = f.list->item(id)) {
            row->appendLog(QStringLiteral("Receiving objects:  40% (4/10)\r"));
            if (newState >= 0)
                row->setState(newState);
        }
        f.list->updateItem(id);
        // A layout reports every open log area (row 1's, while it downloads).
        if (!laidOut)
            QVERIFY(reported.isEmpty());
        QCOMPARE(rects() != before, laidOut);
        const QVector<QRect> updated = rects();
        f.list->relayout();
        QCOMPARE(rects(), updated);
    }

    void progressBar_data()
    {
        QTest::addColumn<qint64>("percent");
        QTest::addColumn<int>("barWidth");
        QTest::newRow("37 %") << qint64(37) << 222;
        QTest::newRow("100 % paints no bar") << qint64(100) << 0;
        QTest::newRow("no percentage yet") << qint64(-1) << 0;
    }

    void progressBar()
    {
        QFETCH(qint64, percent);
        QFETCH(int, barWidth);
        ListFixture f(ListStyle::Tasks);
        auto *row = new CountedRow(1, QStringLiteral("boards/a"), QStringLiteral("a"), DownloadState::Downloading);
        if (percent >= 0)
            row->appendLog(QStringLiteral("Receiving objects:  %1% (3/8)\r").arg(percent));
        f.list->insertItem(row);
        f.list->relayout();
        QCOMPARE(row->rowRect().width(), kRowWidth);
        const QImage image = f.paint();
        const int y = row->rowRect().top() + 1;
        const QColor accent(g_highlightColor);
        int width = 0;
        while (image.pixelColor(row->rowRect().left() + width, y) == accent)
            ++width;
        QCOMPARE(width, barWidth);
        QCOMPARE(image.pixelColor(row->rowRect().left() + 300, y), barWidth > 300 ? accent : QColor(QStringLiteral("#2a2a2a")));
    }
};

QTEST_MAIN(TestQtListWidget)
#include "tst_qtlistwidget.moc"
