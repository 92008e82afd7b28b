#include "appenvironment.h"
#include "qtmessagetip.h"

#include <QElapsedTimer>
#include <QFontMetrics>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

// Timers in Qt are coarse by default (within 5 %), so hiding is checked
// between bounds: not before 95 % of the time, and well within a margin after.
class TestQtMessageTip : public QObject
{
    Q_OBJECT
private:
    QTemporaryDir m_dir;
    QScopedPointer<QWidget> m_anchor;
    QtMessageTip *m_tip = nullptr;

    static constexpr int kMargin = 600;

    static bool earliest(qint64 elapsed, int ms) { return elapsed >= ms * 95 / 100; }
    QTimer *toastTimer() const { return m_tip->findChild<QTimer *>(); }
    // Waits until the tip hides and returns the time since clock started.
    qint64 waitForHide(const QElapsedTimer &clock, int atMost)
    {
        while (m_tip->isVisible() && clock.elapsed() < atMost)
            QTest::qWait(5);
        return clock.elapsed();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        initAppEnvironment(m_dir.path());
    }

    // Each case starts with a fresh tip: the old one is deleted as the main
    // window deletes it at exit, and instance() makes the next one.
    void init()
    {
        delete QtMessageTip::instance();
        m_tip = QtMessageTip::instance();
        m_anchor.reset(new QWidget);
        m_anchor->setGeometry(100, 120, 600, 400);
        m_anchor->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_anchor.data()));
    }

    void instanceIsOneObjectAndForgottenWhenDeleted()
    {
        QCOMPARE(QtMessageTip::instance(), m_tip);
        QPointer<QtMessageTip> old = m_tip;
        old->showTip(QStringLiteral("气泡"), QPoint(10, 10)); // its 2000 ms timer dies with it
        delete old.data();
        QVERIFY(old.isNull());
        m_tip = QtMessageTip::instance();
        QVERIFY(m_tip);
        m_tip->showMessage(QStringLiteral("新的"), -1);
        QVERIFY(m_tip->isVisible());
        QTest::qWait(QtMessageTip::kBubbleMs + 100);
        QVERIFY(m_tip->isVisible());
        QCOMPARE(m_tip->sizeHint(), QSize(120, 40));
    }

    void toastIsSizedToItsTextAndCentredOnTheAnchor()
    {
        QFont font(g_appFontFamily);
        font.setPixelSize(13);
        const QFontMetrics metrics(font);
        const QString text = QStringLiteral("已全部下载完成！");

        m_tip->showMessage(text, 2000); // no anchor yet: the tip stays where it was
        const QPoint unanchored = m_tip->pos();
        m_tip->setMainWidget(nullptr);
        m_tip->showMessage(text, 2000);
        QCOMPARE(m_tip->pos(), unanchored);

        m_tip->setMainWidget(m_anchor.data());
        m_tip->showMessage(text, 2000);
        QVERIFY(m_tip->isVisible());
        QVERIFY(m_tip->isToast());
        QCOMPARE(m_tip->text(), text);
        const QSize size(metrics.horizontalAdvance(text) + 20, metrics.height() + 25);
        QCOMPARE(m_tip->size(), size);
        QCOMPARE(m_tip->pos(), QPoint(100 + (600 - size.width()) / 2, 120 + (400 - size.height()) / 2));

        // Follows the anchor at every message, centred on its inside (this
        // anchor has a window frame; the main window has none).
        m_anchor->move(300, 50);
        m_tip->showMessage(text, 2000);
        const QPoint inside = m_anchor->geometry().topLeft();
        QCOMPARE(m_tip->pos(), inside + QPoint((600 - size.width()) / 2, (400 - size.height()) / 2));
    }

    void newToastReplacesTheCurrentOne()
    {
        m_tip->setMainWidget(m_anchor.data());
        m_tip->showMessage(QStringLiteral("第一条"), 2000);
        QTest::qWait(1000);
        QElapsedTimer clock;
        clock.start();
        m_tip->showMessage(QStringLiteral("第二条"), 2000);
        QCOMPARE(m_tip->text(), QStringLiteral("第二条"));
        QTest::qWait(1500); // past the first toast's end
        QVERIFY(m_tip->isVisible());
        const qint64 hiddenAt = waitForHide(clock, 2000 + kMargin);
        QVERIFY2(!m_tip->isVisible(), "hidden 2000 ms after the second message");
        QVERIFY(earliest(hiddenAt, 2000));
        QVERIFY(m_tip->text().isEmpty());
    }

    void shortOrNoTime_data()
    {
        QTest::addColumn<int>("ms");
        QTest::addColumn<bool>("stays");
        QTest::newRow("-1 stays until replaced") << -1 << true;
        QTest::newRow("0 stays") << 0 << true;
        QTest::newRow("100 stays") << 100 << true;
        QTest::newRow("101 hides after 101 ms") << 101 << false;
    }

    void shortOrNoTime()
    {
        QFETCH(int, ms);
        QFETCH(bool, stays);
        QElapsedTimer clock;
        clock.start();
        m_tip->showMessage(QStringLiteral("正在搜索"), ms);
        QCOMPARE(toastTimer()->isActive(), !stays);
        const qint64 hiddenAt = waitForHide(clock, 101 + kMargin);
        QCOMPARE(m_tip->isVisible(), stays);
        if (!stays)
            QVERIFY(earliest(hiddenAt, 101));
    }

    void earlierTimerHidesAnUntimedToast()
    {
        QElapsedTimer clock;
        clock.start();
        m_tip->showMessage(QStringLiteral("定时"), 2000);
        QTest::qWait(500);
        m_tip->showMessage(QStringLiteral("不定时"), -1);
        const qint64 hiddenAt = waitForHide(clock, 2000 + kMargin);
        QVERIFY(!m_tip->isVisible());
        QVERIFY(earliest(hiddenAt, 2000));
    }

    void bubble()
    {
        m_tip->showTip(QString(), QPoint(300, 200));
        QVERIFY(!m_tip->isVisible());
        QVERIFY(m_tip->isToast());

        QElapsedTimer clock;
        clock.start();
        m_tip->showTip(QStringLiteral("请输入用户名"), QPoint(300, 200));
        QVERIFY(m_tip->isVisible());
        QVERIFY(!m_tip->isToast());
        QCOMPARE(m_tip->pos(), QPoint(300, 200));
        QCOMPARE(m_tip->text(), QStringLiteral("请输入用户名"));

        // The bubble's own timer ends whatever shows at that time, a later
        // untimed toast included.
        QTest::qWait(1000);
        m_tip->showMessage(QStringLiteral("之后的提示"), -1);
        const qint64 hiddenAt = waitForHide(clock, QtMessageTip::kBubbleMs + kMargin);
        QVERIFY(!m_tip->isVisible());
        QVERIFY(earliest(hiddenAt, QtMessageTip::kBubbleMs));
    }

    void painting_data()
    {
        QTest::addColumn<bool>("toast");
        QTest::addColumn<QPoint>("inside");     // from the bottom-left corner
        QTest::addColumn<QColor>("fill");
        QTest::newRow("toast") << true << QPoint(6, -6) << QColor(QStringLiteral("#252526"));
        QTest::newRow("bubble") << false << QPoint(6, -4) << QColor(QStringLiteral("#f03e10"));
    }

    void painting()
    {
        QFETCH(bool, toast);
        QFETCH(QPoint, inside);
        QFETCH(QColor, fill);
        if (toast)
            m_tip->showMessage(QStringLiteral("提示"), -1);
        else
            m_tip->showTip(QStringLiteral("提示"), QPoint(10, 10));
        const QImage image = m_tip->grab().toImage();
        QCOMPARE(image.pixelColor(inside.x(), image.height() - 1 + inside.y()), fill);
        QCOMPARE(image.pixelColor(0, 0).alpha(), 0);
        QCOMPARE(image.pixelColor(image.width() - 1, 4).alpha(), 0);
        if (!toast) // the arrow points up from 15 px right of the box's left edge
            QCOMPARE(image.pixelColor(16, 6), fill);
    }
};

QTEST_MAIN(TestQtMessageTip)
#include "tst_qtmessagetip.moc"
