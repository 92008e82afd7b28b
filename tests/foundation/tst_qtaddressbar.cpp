/*
 * Checks the QtAddressBar widget: the names and size hint of its parts, the search field's clear
 * button and search signal, the address split at '>' into segments, and the paths that clicks on
 * segments emit. initTestCase sets up the application environment once, in a temporary directory
 * kept for the whole run, before any bar is made. Each test shows a bar and waits for it to be
 * exposed, so segment rectangles are laid out against the edit's real height before they are
 * compared or clicked.
 */
#include "addresslineedit.h"
#include "addresspath.h"
#include "appenvironment.h"
#include "qtaddressbar.h"

#include <QLineEdit>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

class TestQtAddressBar : public QObject
{
    Q_OBJECT
private:
    QTemporaryDir m_dir;

    // Waits for exposure so the edit's height and the segment rectangles are final before use.
    static void showBar(QtAddressBar &bar)
    {
        bar.resize(700, 26);
        bar.show();
        QVERIFY(QTest::qWaitForWindowExposed(&bar));
    }
    // Clicks the centre of the segment's rectangle, given in the edit's coordinates, with the
    // chosen button.
    static void clickSegment(AddressLineEdit *edit, int index, Qt::MouseButton button = Qt::LeftButton)
    {
        const AddressItem *item = edit->segment(index);
        QVERIFY(item);
        QTest::mouseClick(edit, button, Qt::NoModifier, item->rect.center());
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        initAppEnvironment(m_dir.path());
    }

    void layout()
    {
        QtAddressBar bar;
        QCOMPARE(bar.objectName(), QStringLiteral("addressBar"));
        // The size hint stays 200 by 26 however wide the bar is.
        QCOMPARE(bar.sizeHint(), QSize(200, 26));
        QVERIFY(bar.findChild<QWidget *>(QStringLiteral("widgetBtns")));
        QVERIFY(bar.findChild<QWidget *>(QStringLiteral("splitLine")));
        QVERIFY(bar.findChild<QToolButton *>(QStringLiteral("btnSearch")));
        QCOMPARE(bar.searchEdit()->objectName(), QStringLiteral("lineEditSearch"));
        QCOMPARE(bar.searchEdit()->placeholderText(), QStringLiteral("搜索需要的资料"));
    }

    // The search field has a clear button whenever it holds text: typed,
    // or put there by the program.
    void clearButton_data()
    {
        QTest::addColumn<bool>("typed");
        QTest::newRow("typed") << true;
        QTest::newRow("set") << false;
    }
    void clearButton()
    {
        QFETCH(bool, typed);
        QtAddressBar bar;
        showBar(bar);
        QLineEdit *edit = bar.searchEdit();
        if (typed)
            QTest::keyClicks(edit, QStringLiteral("stm32"));
        else
            edit->setText(QStringLiteral("stm32"));
        QVERIFY(edit->isClearButtonEnabled());
        // The clear button is looked up as the line edit's tool button child; QTRY_VERIFY waits
        // because it may show only after events are processed.
        auto *clear = edit->findChild<QToolButton *>();
        QVERIFY(clear);
        QTRY_VERIFY(clear->isVisible());
        QTest::mouseClick(clear, Qt::LeftButton);
        QCOMPARE(edit->text(), QString());
    }

    // A path splits at each '>', so "A>>B" gives "A", "", "B" and an empty path gives one empty
    // segment; an appended name becomes one more segment after the whole path, so "A>B" plus "C"
    // gives "A>B", "C".
    void segments_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("appended"); // null: no appendAddress
        QTest::addColumn<QStringList>("segments");
        QTest::newRow("category and product") << "开发板>STM32" << QString() << QStringList{"开发板", "STM32"};
        QTest::newRow("two separators give an empty middle") << "A>>B" << QString() << QStringList{"A", "", "B"};
        QTest::newRow("empty path gives one empty segment") << "" << QString() << QStringList{""};
        QTest::newRow("appended name follows the whole path") << "A>B" << "C" << QStringList{"A>B", "C"};
        QTest::newRow("category then product, as the main window does") << "开发板" << "STM32MP157"
                                                                         << QStringList{"开发板", "STM32MP157"};
    }
    void segments()
    {
        QFETCH(QString, path);
        QFETCH(QString, appended);
        QFETCH(QStringList, segments);
        QtAddressBar bar;
        showBar(bar);
        bar.setAddress(path);
        if (!appended.isNull())
            bar.appendAddress(appended);
        AddressLineEdit *edit = bar.addressLineEdit();
        QCOMPARE(edit->segmentTexts(), segments);
        // The stored path is the path as set; an appended name is not part of it.
        QCOMPARE(edit->storedPath(), path);

        // Recomputes the expected rectangles from the same font, each segment's width, the
        // separator's width and the edit's height, then demands exact equality, a first segment
        // starting at x 1 and no segment past the last.
        QFont font(g_appFontFamily);
        font.setPixelSize(AddressLineEdit::kFontPixelSize);
        const QFontMetrics fm(font);
        QVector<int> widths;
        for (const QString &text : segments)
            widths.append(fm.horizontalAdvance(text));
        const QVector<QRect> rects =
            AddressPath::segmentRects(widths, fm.horizontalAdvance(AddressPath::kSeparator), edit->height());
        for (int i = 0; i < segments.size(); ++i) {
            QCOMPARE(edit->segment(i)->index, i);
            QCOMPARE(edit->segment(i)->rect, rects.at(i));
        }
        QCOMPARE(edit->segment(0)->rect.x(), 1);
        QVERIFY(!edit->segment(segments.size()));
    }

    // A click emits the segments up to and including the clicked one, each followed by '/': index
    // 1 of "类别>产品>资料组" gives "类别/产品/". No segment is current at first; clicking the current one
    // again emits nothing, and a click beyond the last segment emits nothing.
    void clicksEmitPaths()
    {
        QtAddressBar bar;
        showBar(bar);
        bar.setAddress(QStringLiteral("类别>产品>资料组"));
        AddressLineEdit *edit = bar.addressLineEdit();
        QSignalSpy spy(edit, &AddressLineEdit::signalAddress);
        QCOMPARE(edit->currentIndex(), -1);
        QCOMPARE(edit->currentPath(), QString());

        clickSegment(edit, 1);
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.takeFirst().at(0).toString(), QStringLiteral("类别/产品/"));

        clickSegment(edit, 1); // already current: nothing
        QCOMPARE(spy.count(), 0);

        clickSegment(edit, 0, Qt::RightButton); // any button
        QCOMPARE(spy.takeFirst().at(0).toString(), QStringLiteral("类别/"));

        const AddressItem *last = edit->segment(2);
        QTest::mouseClick(edit, Qt::LeftButton, Qt::NoModifier, QPoint(last->rect.right() + 20, 5));
        QCOMPARE(spy.count(), 0); // outside every segment

        clickSegment(edit, 2);
        QCOMPARE(spy.takeFirst().at(0).toString(), QStringLiteral("类别/产品/资料组/"));

        // Fewer segments keep the current index; the path stops at the last one.
        bar.setAddress(QStringLiteral("X>Y"));
        // The index 2 kept from before exceeds the two new segments, so the current path stops at
        // the last one, "X/Y/", and clicking index 1 still emits because it is not the current
        // index.
        QCOMPARE(edit->currentIndex(), 2);
        QCOMPARE(edit->currentPath(), QStringLiteral("X/Y/"));
        clickSegment(edit, 1);
        QCOMPARE(spy.takeFirst().at(0).toString(), QStringLiteral("X/Y/"));
        clickSegment(edit, 0);
        QCOMPARE(spy.takeFirst().at(0).toString(), QStringLiteral("X/"));
    }

    // After the bar grows to 60 pixels high the segments must grow with the edit; QTRY_COMPARE
    // waits for the resize to be handled, and a click 3 pixels above the bottom must still hit.
    void segmentsFollowHeight()
    {
        QtAddressBar bar;
        showBar(bar);
        bar.setAddress(QStringLiteral("A>B"));
        AddressLineEdit *edit = bar.addressLineEdit();
        bar.resize(700, 60);
        QTRY_COMPARE(edit->segment(1)->rect.height(), edit->height());
        QSignalSpy spy(edit, &AddressLineEdit::signalAddress);
        QTest::mouseClick(edit, Qt::LeftButton, Qt::NoModifier, QPoint(edit->segment(1)->rect.center().x(), edit->height() - 3));
        QCOMPARE(spy.count(), 1);
    }

    // The text is emitted exactly as typed, blanks included and not trimmed; only empty text emits
    // nothing, by Return or by button.
    void search_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("byButton");
        QTest::addColumn<bool>("emitted");
        QTest::newRow("return emits the text") << "STM32" << false << true;
        QTest::newRow("button emits the text") << "STM32" << true << true;
        QTest::newRow("blanks are emitted unchanged") << "  " << false << true;
        QTest::newRow("surrounding blanks are kept") << " 开发板 " << true << true;
        QTest::newRow("empty return emits nothing") << "" << false << false;
        QTest::newRow("empty button emits nothing") << "" << true << false;
    }
    void search()
    {
        QFETCH(QString, text);
        QFETCH(bool, byButton);
        QFETCH(bool, emitted);
        QtAddressBar bar;
        showBar(bar);
        QSignalSpy spy(&bar, &QtAddressBar::signalSearchClicked);
        bar.searchEdit()->setText(text);
        if (byButton)
            QTest::mouseClick(bar.findChild<QToolButton *>(QStringLiteral("btnSearch")), Qt::LeftButton);
        else
            QTest::keyClick(bar.searchEdit(), Qt::Key_Return);
        QCOMPARE(spy.count(), emitted ? 1 : 0);
        if (emitted)
            QCOMPARE(spy.first().at(0).toString(), text);
    }

    // Of the three tool buttons under widgetBtns only the sync button is visible, and clicking it
    // emits signalBtnClicked with BtnSync, whose value is pinned at 2.
    void syncButton()
    {
        QtAddressBar bar;
        showBar(bar);
        const auto buttons = bar.findChild<QWidget *>(QStringLiteral("widgetBtns"))->findChildren<QToolButton *>();
        QCOMPARE(buttons.size(), 3);
        QList<QToolButton *> shown;
        for (QToolButton *button : buttons)
            if (button->isVisible())
                shown.append(button);
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown.first()->toolTip(), QStringLiteral("同步更新GIT资源信息到本地！"));

        QSignalSpy spy(&bar, &QtAddressBar::signalBtnClicked);
        QTest::mouseClick(shown.first(), Qt::LeftButton);
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.first().at(0).toInt(), int(QtAddressBar::BtnSync));
        QCOMPARE(int(QtAddressBar::BtnSync), 2);
    }
};

// A full application is needed here, since the test shows widgets.
QTEST_MAIN(TestQtAddressBar)
#include "tst_qtaddressbar.moc"
