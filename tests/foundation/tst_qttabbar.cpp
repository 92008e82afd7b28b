/*
 * Tests QtTabBar, which turns a list of names into checkable QToolButton children and keeps
 * exactly one of them checked. The helpers read the bar only through its buttons: `tabs` orders
 * them by x position and `checkedStates` reports their checked flags in that order. Each test
 * builds its own bar, because the bar's state lives in those buttons. The tests show that calls
 * made before `setTabs` are ignored, that out-of-range indexes change nothing, that only user
 * clicks emit `signalClicked`, and that a slot may rebuild the tabs while its own click is still
 * being delivered.
 */
#include "appenvironment.h"
#include "qttabbar.h"

#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

class TestQtTabBar : public QObject
{
    Q_OBJECT
private:
    QTemporaryDir m_dir;
    // Shared tab texts for every test; with three names, index 3 is the first one past the end.
    const QStringList kNames{QStringLiteral("产品详情"), QStringLiteral("配套资料"), QStringLiteral("在线文档")};

    static QList<QToolButton *> tabs(const QtTabBar &bar)
    {
        // `findChildren` returns the buttons in an order that has nothing to do with the layout.
        QList<QToolButton *> buttons = bar.findChildren<QToolButton *>();
        // Sorting by x makes list index i the i-th tab from the left, so the position checks rely
        // on a laid-out bar.
        std::sort(buttons.begin(), buttons.end(), [](QToolButton *a, QToolButton *b) { return a->x() < b->x(); });
        return buttons;
    }
    static QList<bool> checkedStates(const QtTabBar &bar)
    {
        QList<bool> states;
        for (QToolButton *b : tabs(bar))
            states << b->isChecked();
        return states;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // The temporary directory lasts as long as the test object, so the environment keeps a
        // valid path for the whole run.
        initAppEnvironment(m_dir.path());
    }

    void beforeSetTabsEverythingIsIgnored()
    {
        QtTabBar bar;
        bar.setCurrentIndex(0);
        bar.setTabVisible(0, false);
        // With no tabs there is nothing to select or hide, so the index stays -1 and the count
        // stays 0.
        QCOMPARE(bar.currentIndex(), -1);
        QCOMPARE(bar.count(), 0);
    }

    void setTabsMakesOneCheckedTabPerName()
    {
        QtTabBar bar;
        bar.setTabs(kNames);
        bar.show();
        // Waits for exposure so the buttons have their final geometry before `tabs` sorts them by
        // x.
        QVERIFY(QTest::qWaitForWindowExposed(&bar));
        const QList<QToolButton *> buttons = tabs(bar);
        QCOMPARE(buttons.size(), 3);
        for (int i = 0; i < buttons.size(); ++i) {
            QCOMPARE(buttons.at(i)->text(), kNames.at(i));
            QVERIFY(buttons.at(i)->isCheckable());
            QCOMPARE(buttons.at(i)->cursor().shape(), Qt::PointingHandCursor);
        }
        // After `setTabs` the first tab is selected without any click.
        QCOMPARE(checkedStates(bar), (QList<bool>{true, false, false}));
        QCOMPARE(bar.currentIndex(), 0);
    }

    void setCurrentIndex_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<QList<bool>>("checked");
        QTest::newRow("valid id checks that tab only") << 2 << QList<bool>{false, false, true};
        // Index 3 equals the tab count, so it is rejected and the initial selection of tab 0
        // stays.
        QTest::newRow("id past the last tab changes nothing") << 3 << QList<bool>{true, false, false};
        QTest::newRow("negative id changes nothing") << -1 << QList<bool>{true, false, false};
    }

    void setCurrentIndex()
    {
        QFETCH(int, id);
        QFETCH(QList<bool>, checked);
        QtTabBar bar;
        bar.setTabs(kNames);
        QSignalSpy clicked(&bar, &QtTabBar::signalClicked);
        bar.setCurrentIndex(id);
        QCOMPARE(checkedStates(bar), checked);
        // Selecting a tab from code never reports a click; only user input emits `signalClicked`.
        QCOMPARE(clicked.count(), 0);
    }

    void everyClickEmitsTheTabsId()
    {
        QtTabBar bar;
        bar.setTabs(kNames);
        bar.show();
        QVERIFY(QTest::qWaitForWindowExposed(&bar));
        QSignalSpy clicked(&bar, &QtTabBar::signalClicked);
        const QList<QToolButton *> buttons = tabs(bar);

        QTest::mouseClick(buttons.at(1), Qt::LeftButton);
        QCOMPARE(checkedStates(bar), (QList<bool>{false, true, false}));
        QTest::mouseClick(buttons.at(1), Qt::LeftButton); // already checked: reported again, stays checked
        QTest::mouseClick(buttons.at(0), Qt::LeftButton);
        // Three clicks give three signals, including the repeat click on the already checked tab
        // 1.
        QCOMPARE(clicked.count(), 3);
        QCOMPARE(clicked.at(0).at(0).toInt(), 1);
        QCOMPARE(clicked.at(1).at(0).toInt(), 1);
        QCOMPARE(clicked.at(2).at(0).toInt(), 0);
        QCOMPARE(bar.currentIndex(), 0);
    }

    void setTabVisible()
    {
        QtTabBar bar;
        bar.setTabs(kNames);
        bar.show();
        QVERIFY(QTest::qWaitForWindowExposed(&bar));
        bar.setTabVisible(0, false);
        // Index 7 is past the three tabs and is ignored, which leaves two tabs visible.
        bar.setTabVisible(7, false);
        // These buttons are not sorted, so the checks below use whatever button `findChildren`
        // returns first.
        const QList<QToolButton *> buttons = bar.findChildren<QToolButton *>();
        QCOMPARE(std::count_if(buttons.begin(), buttons.end(), [](QToolButton *b) { return b->isVisible(); }), 2);
        QVERIFY(!buttons.at(0)->isVisible());
        bar.setTabVisible(0, true);
        QVERIFY(buttons.at(0)->isVisible());
    }

    // A slot on a click may rebuild the tabs; the clicked button survives its signal.
    void setTabsAgainFromAClick()
    {
        QtTabBar bar;
        bar.setTabs(kNames);
        bar.show();
        QVERIFY(QTest::qWaitForWindowExposed(&bar));
        // Using the bar as the context object ties the connection to the bar; each click replaces
        // the three tabs with two.
        connect(&bar, &QtTabBar::signalClicked, &bar, [&bar] { bar.setTabs({QStringLiteral("a"), QStringLiteral("b")}); });
        QTest::mouseClick(tabs(bar).at(2), Qt::LeftButton);
        QCOMPARE(bar.count(), 2);
        // The rebuild selects the first new tab, even though the click came from old tab 2.
        QCOMPARE(bar.currentIndex(), 0);
        // QTRY_COMPARE keeps polling until the three old buttons are gone and only the two new
        // ones remain.
        QTRY_COMPARE(bar.findChildren<QToolButton *>().size(), 2);
    }
};

QTEST_MAIN(TestQtTabBar)
#include "tst_qttabbar.moc"
