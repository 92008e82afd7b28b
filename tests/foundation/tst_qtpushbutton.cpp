#include "appenvironment.h"
#include "qtbuttongroup.h"
#include "qtpushbutton.h"

#include <QFontMetrics>
#include <QPointer>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// Records the button's two signals in the order they come.
struct ClickLog
{
    explicit ClickLog(QtPushButton *button)
    {
        QObject::connect(button, qOverload<bool>(&QtPushButton::signalClicked),
                         [this](bool checked) { entries << (checked ? "bool:true" : "bool:false"); });
        QObject::connect(button, qOverload<>(&QtPushButton::signalClicked), [this] { entries << "click"; });
    }
    QStringList entries;
};

bool hasPixelNear(const QImage &image, const QColor &colour)
{
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (qAbs(c.red() - colour.red()) < 40 && qAbs(c.green() - colour.green()) < 40
                && qAbs(c.blue() - colour.blue()) < 40)
                return true;
        }
    }
    return false;
}
} // namespace

Q_DECLARE_METATYPE(Qt::MouseButton)

class TestQtPushButton : public QObject
{
    Q_OBJECT
private:
    QTemporaryDir m_dir;

    static QtPushButton *makeButton(QWidget *parent, quint8 type, bool checked = false)
    {
        auto *button = new QtPushButton(parent);
        button->setButtonType(type);
        button->setChecked(checked);
        return button;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        initAppEnvironment(m_dir.path());
    }

    void press_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("checkedBefore");
        QTest::addColumn<Qt::MouseButton>("mouseButton");
        QTest::addColumn<bool>("checkedAfter");
        QTest::addColumn<QStringList>("emitted");

        const QStringList plain{"click"};
        QTest::newRow("block") << 0 << false << Qt::LeftButton << false << plain;
        QTest::newRow("icon and text") << 1 << false << Qt::LeftButton << false << plain;
        QTest::newRow("text block") << 4 << false << Qt::LeftButton << false << plain;
        QTest::newRow("unknown type still clicks") << 9 << false << Qt::LeftButton << false << plain;
        QTest::newRow("radio gets checked") << 2 << false << Qt::LeftButton << true << QStringList{"bool:true", "click"};
        QTest::newRow("checked radio stays checked") << 2 << true << Qt::LeftButton << true
                                                     << QStringList{"bool:true", "click"};
        QTest::newRow("check box toggles on") << 3 << false << Qt::LeftButton << true
                                              << QStringList{"bool:true", "click"};
        QTest::newRow("check box toggles off") << 3 << true << Qt::LeftButton << false
                                               << QStringList{"bool:false", "click"};
        QTest::newRow("right button clicks like the left") << 3 << false << Qt::RightButton << true
                                                           << QStringList{"bool:true", "click"};
        QTest::newRow("middle button clicks too") << 4 << false << Qt::MiddleButton << false << plain;
    }

    void press()
    {
        QFETCH(int, type);
        QFETCH(bool, checkedBefore);
        QFETCH(Qt::MouseButton, mouseButton);
        QFETCH(bool, checkedAfter);
        QFETCH(QStringList, emitted);
        QtPushButton button;
        button.setButtonType(quint8(type));
        button.setChecked(checkedBefore);
        ClickLog log(&button);
        QTest::mousePress(&button, mouseButton);
        QCOMPARE(log.entries, emitted);
        QCOMPARE(button.isChecked(), checkedAfter);
        QTest::mouseRelease(&button, mouseButton);
        QCOMPARE(log.entries, emitted); // the release does nothing
    }

    void setChecked_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("takesIt");
        QTest::newRow("block ignores it") << 0 << false;
        QTest::newRow("icon and text ignores it") << 1 << false;
        QTest::newRow("radio takes it") << 2 << true;
        QTest::newRow("check box takes it") << 3 << true;
        QTest::newRow("text block ignores it") << 4 << false;
    }

    void setChecked()
    {
        QFETCH(int, type);
        QFETCH(bool, takesIt);
        QtPushButton button;
        button.setButtonType(quint8(type));
        ClickLog log(&button);
        button.setChecked(true);
        QCOMPARE(button.isChecked(), takesIt);
        QCOMPARE(button.isCheckable(), takesIt);
        QVERIFY(log.entries.isEmpty());

        // A checked radio turned into a block is no longer checkable but keeps its state.
        button.setButtonType(QtPushButton::Block);
        button.setChecked(false);
        QCOMPARE(button.isChecked(), takesIt);
    }

    void setText()
    {
        QtPushButton button;
        QCOMPARE(button.sizeHint(), QSize(100, 30));
        QCOMPARE(button.minimumSizeHint(), QSize(100, 22));
        QCOMPARE(button.cursor().shape(), Qt::PointingHandCursor);

        const QString text = QStringLiteral("下载列表");
        button.setText(text);
        QFont font(g_appFontFamily);
        font.setPixelSize(13);
        const QFontMetrics metrics(font);
        const QSize minimum(metrics.horizontalAdvance(text) + 40, metrics.height() + 10);
        QCOMPARE(button.minimumSize(), minimum);

        button.setText(QString());
        QCOMPARE(button.text(), text);
        QCOMPARE(button.minimumSize(), minimum);
    }

    // A slot may delete the button it was clicked by.
    void slotDeletesTheButton_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("onBoolSignal");
        QTest::newRow("block, plain signal") << 0 << false;
        QTest::newRow("check box, plain signal") << 3 << false;
        QTest::newRow("radio, signal with the state") << 2 << true;
    }

    void slotDeletesTheButton()
    {
        QFETCH(int, type);
        QFETCH(bool, onBoolSignal);
        QWidget parent;
        QPointer<QtPushButton> button = makeButton(&parent, quint8(type));
        QtButtonGroup group;
        group.addButton(button, 0);
        int plainAfterDelete = 0;
        if (onBoolSignal) {
            connect(button, qOverload<bool>(&QtPushButton::signalClicked), button, [&button] { delete button; });
            connect(button, qOverload<>(&QtPushButton::signalClicked), [&] { ++plainAfterDelete; });
        } else {
            connect(button, qOverload<>(&QtPushButton::signalClicked), button, [&button] { delete button; });
        }
        parent.show();
        QVERIFY(QTest::qWaitForWindowExposed(&parent));
        QTest::mousePress(button.data(), Qt::LeftButton);
        QVERIFY(button.isNull());
        QCOMPARE(plainAfterDelete, 0);
    }

    void painting()
    {
        g_highlightColor = QStringLiteral("#ff0000");
        QtPushButton block;
        block.resize(100, 30);
        block.setText(QStringLiteral("无字"));
        QImage image = block.grab().toImage();
        for (const QPoint &p : {QPoint(0, 0), QPoint(50, 15), QPoint(99, 29)})
            QCOMPARE(image.pixelColor(p), QColor(QLatin1String(QtPushButton::kBlockColour)));
        QVERIFY2(!hasPixelNear(image, QColor(g_textColor)), "the plain block shows no text");

        QtPushButton textBlock;
        textBlock.setButtonType(QtPushButton::TextBlock);
        textBlock.setText(QStringLiteral("下载列表"));
        textBlock.resize(120, 30);
        QCOMPARE(textBlock.grab().toImage().pixelColor(2, 2), QColor(QLatin1String(QtPushButton::kBlockColour)));
        QVERIFY(hasPixelNear(textBlock.grab().toImage(), QColor(g_textColor)));
        QVERIFY(!hasPixelNear(textBlock.grab().toImage(), QColor(g_highlightColor)));

        QEvent enter(QEvent::Enter);
        QApplication::sendEvent(&textBlock, &enter);
        QVERIFY2(hasPixelNear(textBlock.grab().toImage(), QColor(g_highlightColor)), "hovered text in the accent");
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(&textBlock, &leave);
        QVERIFY(!hasPixelNear(textBlock.grab().toImage(), QColor(g_highlightColor)));
        g_highlightColor = QLatin1String(kDefaultHighlightColor);
    }

    void groupKeepsRadiosExclusive()
    {
        QWidget parent;
        QtButtonGroup group;
        QList<QtPushButton *> radios;
        for (quint8 i = 0; i < 3; ++i) {
            radios << makeButton(&parent, QtPushButton::Radio, i == 0);
            group.addButton(radios.last(), i);
        }
        QCOMPARE(group.currentIndex(), quint8(0));
        QSignalSpy one(&group, qOverload<quint8>(&QtButtonGroup::signalButtonClicked));
        QSignalSpy two(&group, qOverload<quint8, bool>(&QtButtonGroup::signalButtonClicked));

        QTest::mousePress(radios.at(2), Qt::LeftButton);
        QCOMPARE(radios.at(0)->isChecked(), false);
        QCOMPARE(radios.at(1)->isChecked(), false);
        QCOMPARE(radios.at(2)->isChecked(), true);
        QTest::mousePress(radios.at(2), Qt::LeftButton); // pressing the checked radio reports it again
        QCOMPARE(radios.at(2)->isChecked(), true);
        QTest::mousePress(radios.at(1), Qt::LeftButton);
        QCOMPARE(radios.at(2)->isChecked(), false);

        QCOMPARE(one.count(), 3);
        QCOMPARE(one.at(0).at(0).value<quint8>(), quint8(2));
        QCOMPARE(one.at(1).at(0).value<quint8>(), quint8(2));
        QCOMPARE(one.at(2).at(0).value<quint8>(), quint8(1));
        QCOMPARE(two.count(), 0);
        QCOMPARE(group.currentIndex(), quint8(1));
    }

    void groupReportsCheckBoxesAndLeavesTheOthersAlone()
    {
        QWidget parent;
        QtButtonGroup group;
        QtPushButton *radio = makeButton(&parent, QtPushButton::Radio, true);
        QtPushButton *box = makeButton(&parent, QtPushButton::CheckBox, true);
        QtPushButton *other = makeButton(&parent, QtPushButton::CheckBox);
        group.addButton(radio, 0);
        group.addButton(box, 4);
        group.addButton(other, 5);
        QSignalSpy one(&group, qOverload<quint8>(&QtButtonGroup::signalButtonClicked));
        QSignalSpy two(&group, qOverload<quint8, bool>(&QtButtonGroup::signalButtonClicked));

        QTest::mousePress(other, Qt::LeftButton);
        QTest::mousePress(box, Qt::LeftButton);
        QCOMPARE(two.count(), 2);
        QCOMPARE(two.at(0), (QList<QVariant>{QVariant::fromValue(quint8(5)), true}));
        QCOMPARE(two.at(1), (QList<QVariant>{QVariant::fromValue(quint8(4)), false}));
        QCOMPARE(one.count(), 0);
        QVERIFY(radio->isChecked());
        QVERIFY(other->isChecked());
        QCOMPARE(group.currentIndex(), quint8(4));
    }

    void nonCheckableMemberUnchecksEveryone()
    {
        QWidget parent;
        QtButtonGroup group;
        QtPushButton *radio = makeButton(&parent, QtPushButton::Radio, true);
        QtPushButton *box = makeButton(&parent, QtPushButton::CheckBox, true);
        QtPushButton *block = makeButton(&parent, QtPushButton::TextBlock);
        group.addButton(radio, 0);
        group.addButton(box, 1);
        group.addButton(block, 2);
        QSignalSpy one(&group, qOverload<quint8>(&QtButtonGroup::signalButtonClicked));

        QTest::mousePress(block, Qt::LeftButton);
        QVERIFY(!radio->isChecked());
        QVERIFY(!box->isChecked());
        QCOMPARE(one.count(), 1);
        QCOMPARE(one.at(0).at(0).value<quint8>(), quint8(2));
        QCOMPARE(group.currentIndex(), quint8(2));
    }

    void groupEdgeCases()
    {
        QWidget parent;
        QtButtonGroup group;
        group.addButton(nullptr, 1); // ignored

        // A check box replaced under its index is no longer in the map: it reports index 0.
        QtPushButton *replaced = makeButton(&parent, QtPushButton::CheckBox);
        QtPushButton *radio = makeButton(&parent, QtPushButton::Radio);
        group.addButton(radio, 2);
        group.addButton(radio, 2); // added twice, reported once
        group.addButton(replaced, 3);
        group.addButton(makeButton(&parent, QtPushButton::Radio), 3);
        QSignalSpy one(&group, qOverload<quint8>(&QtButtonGroup::signalButtonClicked));
        QSignalSpy two(&group, qOverload<quint8, bool>(&QtButtonGroup::signalButtonClicked));

        QTest::mousePress(radio, Qt::LeftButton);
        QCOMPARE(one.count(), 1);
        QCOMPARE(group.currentIndex(), quint8(2));
        QTest::mousePress(replaced, Qt::LeftButton);
        QCOMPARE(two.count(), 1);
        QCOMPARE(two.at(0).at(0).value<quint8>(), quint8(0));
        QCOMPARE(group.currentIndex(), quint8(0));

        // A member deleted by its owner drops out of the group.
        QtPushButton *gone = makeButton(&parent, QtPushButton::Radio, true);
        group.addButton(gone, 0);
        delete gone;
        QTest::mousePress(radio, Qt::LeftButton);
        QCOMPARE(one.count(), 2);
    }
};

QTEST_MAIN(TestQtPushButton)
#include "tst_qtpushbutton.moc"
