/*
 * Checks the message box's static entry points. A test hook receives each box while it is shown
 * modal and answers it by clicks, keys, accept or reject. entry() brings the five entry points
 * under one signature, so data rows can pick one by type. The hook is cleared after each case.
 * Several cases hold the box in a QPointer to prove it is destroyed before the entry point
 * returns.
 */
#include "appenvironment.h"
#include "iconglyphs.h"
#include "iconhelper.h"
#include "qtmessagebox.h"
#include "qttitlebar.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

#include <functional>

using Entry = std::function<int(const QString &, const QString &)>;
Q_DECLARE_METATYPE(Entry)

class TestQtMessageBox : public QObject
{
    Q_OBJECT
private:
    QTemporaryDir m_dir;

    // How answers closes the box; each value is one data row.
    enum Answer { PressOk, PressCancel, CloseByTitleBar, KeyEscape, KeyReturn, KeySpace, KeypadEnter };

    // Any type besides the four named here falls through to confirmDelete.
    static Entry entry(int type)
    {
        switch (type) {
        case QtMessageBox::Information:
            // information and warning return void. The lambda returns -1, which no case compares.
            return [](const QString &text, const QString &title) { QtMessageBox::information(text, title); return -1; };
        case QtMessageBox::Warning:
            return [](const QString &text, const QString &title) { QtMessageBox::warning(text, title); return -1; };
        case QtMessageBox::Question:
            return &QtMessageBox::question;
        case QtMessageBox::Confirm:
            return &QtMessageBox::confirm;
        default:
            return &QtMessageBox::confirmDelete;
        }
    }

    static QString titleShown(QtMessageBox *box)
    {
        // Reads the title as drawn, from the title bar's label named winTitle, as opposed to
        // box->title().
        return box->titleBar()->findChild<QLabel *>(QStringLiteral("winTitle"))->text();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        initAppEnvironment(m_dir.path());
    }
    // Clears the hook, so one left by a case cannot answer or check the boxes of the next case.
    void cleanup() { QtMessageBox::setTestHook(nullptr); }

    void answers_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<int>("result");
        // Only OK returns 1. Return and Space close the box with 0, like Cancel, Escape and the
        // title bar.
        QTest::newRow("OK gives 1") << int(PressOk) << 1;
        QTest::newRow("Cancel gives 0") << int(PressCancel) << 0;
        QTest::newRow("title bar close gives 0") << int(CloseByTitleBar) << 0;
        QTest::newRow("Escape gives 0") << int(KeyEscape) << 0;
        QTest::newRow("Return gives 0") << int(KeyReturn) << 0;
        QTest::newRow("Space gives 0") << int(KeySpace) << 0;
        QTest::newRow("keypad Enter leaves it open, then OK") << int(KeypadEnter) << 1;
    }
    void answers()
    {
        QFETCH(int, answer);
        QFETCH(int, result);
        // Every row runs once for each type that returns an answer.
        for (const int type : {QtMessageBox::Question, QtMessageBox::Confirm, QtMessageBox::ConfirmDelete}) {
            bool wasModal = false;
            bool stayedOpen = false;
            QPointer<QtMessageBox> seen;
            QtMessageBox::setTestHook([&](QtMessageBox *box) {
                seen = box;
                // Checked at hook time: the box is already visible and is the application's active
                // modal widget.
                wasModal = QApplication::activeModalWidget() == box && box->isVisible();
                switch (answer) {
                case PressOk:
                    QTest::mouseClick(box->okButton(), Qt::LeftButton);
                    break;
                case PressCancel:
                    QTest::mouseClick(box->cancelButton(), Qt::LeftButton);
                    break;
                case CloseByTitleBar:
                    QTest::mouseClick(box->titleBar()->findChild<QToolButton *>(QStringLiteral("btnClose")),
                                      Qt::LeftButton);
                    break;
                case KeyEscape:
                    QTest::keyClick(box, Qt::Key_Escape);
                    break;
                case KeyReturn:
                    QTest::keyClick(box, Qt::Key_Return);
                    break;
                case KeySpace:
                    QTest::keyClick(box, Qt::Key_Space);
                    break;
                case KeypadEnter:
                    // Keypad Enter must leave the box visible. The OK click then ends it, which is
                    // why this row expects 1.
                    QTest::keyClick(box, Qt::Key_Enter, Qt::KeypadModifier);
                    stayedOpen = box->isVisible();
                    box->okButton()->click();
                    break;
                }
            });
            QCOMPARE(entry(type)(QStringLiteral("是否继续？"), QStringLiteral("请确认")), result);
            QVERIFY(wasModal);
            // Only the keypad row sets stayedOpen, so every other answer must leave it false.
            QCOMPARE(stayedOpen, answer == KeypadEnter);
            QVERIFY2(seen.isNull(), "the box is gone once the entry point returns");
        }
    }

    void looks_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("okText");
        QTest::addColumn<int>("glyph");
        QTest::addColumn<QString>("colour");
        QTest::addColumn<int>("pixelSize");
        QTest::addColumn<int>("side");
        QTest::newRow("information") << int(QtMessageBox::Information) << "确定" << int(Glyph::Info) << "#34c388" << 44 << 50;
        QTest::newRow("warning") << int(QtMessageBox::Warning) << "确定" << int(Glyph::Warn) << "#f86934" << 44 << 50;
        QTest::newRow("question") << int(QtMessageBox::Question) << "确定" << int(Glyph::Question) << "#f86934" << 44 << 50;
        QTest::newRow("confirm") << int(QtMessageBox::Confirm) << "继续" << int(Glyph::Info1) << "#34c388" << 50 << 60;
        QTest::newRow("confirm delete") << int(QtMessageBox::ConfirmDelete) << "继续" << int(Glyph::Info) << "#f86934" << 50 << 60;
    }
    void looks()
    {
        QFETCH(int, type);
        QFETCH(QString, okText);
        QFETCH(int, glyph);
        QFETCH(QString, colour);
        QFETCH(int, pixelSize);
        QFETCH(int, side);
        const QString text = QStringLiteral("<b>路径</b> 很长的一段说明文字，应当在消息框里自动换行，而不是把消息框撑得很宽很宽。");
        QtMessageBox::setTestHook([&](QtMessageBox *box) {
            // A failing QCOMPARE returns from the lambda early. The guard still rejects the box;
            // otherwise the modal box would stay open and the entry call below would not return.
            const auto answer = qScopeGuard([box] { box->reject(); }); // also when a check fails
            QCOMPARE(box->messageType(), type);
            QCOMPARE(box->title(), QStringLiteral("删除确认"));
            QCOMPARE(titleShown(box), QStringLiteral("删除确认"));
            QCOMPARE(box->text(), text);
            QCOMPARE(box->okButton()->text(), okText);
            QCOMPARE(box->cancelButton()->text(), QStringLiteral("取消"));
            QVERIFY(box->okButton()->isVisible());
            QVERIFY(box->cancelButton()->isVisible());
            QCOMPARE(box->okButton()->focusPolicy(), Qt::NoFocus);
            QCOMPARE(box->titleBar()->objectName(), QStringLiteral("msgBoxTitle"));
            QCOMPARE(box->titleBar()->titleBarType(), int(QtTitleBar::DialogTitle));
            QVERIFY(box->windowFlags().testFlag(Qt::FramelessWindowHint));
            QVERIFY(box->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
            // The size hint is fixed despite the long text, which wraps in the label instead of
            // widening the box.
            QCOMPARE(box->sizeHint(), QSize(285, 157));
            QVERIFY(box->textLabel()->wordWrap());

            const QImage picture = box->iconLabel()->pixmap(Qt::ReturnByValue).toImage();
            // The icon is side by side in device-independent pixels, scaled by the pixmap's device
            // pixel ratio.
            QCOMPARE(picture.size(), QSize(side, side) * picture.devicePixelRatio());
            // Each row's glyph, colour, pixel size and side must match a pixmap drawn directly by
            // IconHelper.
            QCOMPARE(picture, IconHelper::instance()->glyphPixmap(colour, QChar(glyph), pixelSize, side, side).toImage());

            const bool isDelete = type == QtMessageBox::ConfirmDelete;
            // Only confirmDelete shows its text as rich text and is at least
            // kConfirmDeleteMinWidth wide; the other types stay below that width.
            QCOMPARE(box->textLabel()->textFormat(), isDelete ? Qt::RichText : Qt::AutoText);
            QCOMPARE(box->width() >= QtMessageBox::kConfirmDeleteMinWidth, isDelete);
        });
        entry(type)(text, QStringLiteral("删除确认"));
    }

    // A reason from elsewhere under the program's text: plain text, whatever
    // it holds, in a box wide enough for a path.
    void detailIsPlainText_data()
    {
        QTest::addColumn<int>("type");
        QTest::newRow("information") << int(QtMessageBox::Information);
        QTest::newRow("warning") << int(QtMessageBox::Warning);
    }
    void detailIsPlainText()
    {
        QFETCH(int, type);
        // Holds markup and an entity that must reach the label literally, not rendered.
        const QString detail = QStringLiteral("<b>/opt/Astrel</b> &amp; uid 0");
        QString shown;
        Qt::TextFormat format = Qt::AutoText;
        int width = 0;
        QtMessageBox::setTestHook([&](QtMessageBox *box) {
            shown = box->text();
            format = box->textLabel()->textFormat();
            width = box->minimumWidth();
            box->accept();
        });
        if (type == QtMessageBox::Information)
            QtMessageBox::information(QStringLiteral("上次更新没有生效。"), QStringLiteral("提示"), detail);
        else
            QtMessageBox::warning(QStringLiteral("下载目录无法写入。"), QStringLiteral("提示"), detail);
        // The detail follows the main text after a blank line, unchanged.
        QVERIFY(shown.endsWith(QStringLiteral("\n\n") + detail));
        QCOMPARE(format, Qt::PlainText);
        // Passing a detail sets the box's minimum width to kDetailMinWidth.
        QCOMPARE(width, QtMessageBox::kDetailMinWidth);
    }

    void emptyTitleReplacesTheDefault()
    {
        QString shown = QStringLiteral("unset");
        QtMessageBox::setTestHook([&](QtMessageBox *box) {
            shown = titleShown(box);
            box->accept();
        });
        // A null title is passed, and the title bar must show it empty rather than keep a default.
        QtMessageBox::information(QStringLiteral("x"), QString());
        QCOMPARE(shown, QString());
    }

    void everyCallBuildsANewBox()
    {
        QList<QPointer<QtMessageBox>> boxes;
        bool previousGone = true;
        QtMessageBox::setTestHook([&](QtMessageBox *box) {
            // Each new box must appear only after the previous one is destroyed, so two calls
            // never overlap.
            previousGone = previousGone && (boxes.isEmpty() || boxes.last().isNull());
            boxes.append(box);
            box->accept();
        });
        QCOMPARE(QtMessageBox::confirm(QStringLiteral("a"), QStringLiteral("t")), 1);
        QCOMPARE(QtMessageBox::confirm(QStringLiteral("b"), QStringLiteral("t")), 1);
        QCOMPARE(boxes.size(), 2);
        QVERIFY(previousGone);
        QVERIFY(boxes.at(0).isNull() && boxes.at(1).isNull());
    }

    void hookMayRemoveItselfAndBoxesWaitForAnotherAnswer()
    {
        // The hook removes itself and leaves the box open; a timer answers it,
        // as a test without the hook would (the active modal widget).
        int calls = 0;
        QtMessageBox::setTestHook([&](QtMessageBox *) {
            ++calls;
            // The hook removes itself from inside its own call; calls staying at 1 shows it ran
            // only for the first box.
            QtMessageBox::setTestHook(nullptr);
            // The zero-delay timer fires once the box's modal loop runs and finds the box as the
            // active modal widget. Its Cancel click makes question return 0.
            QTimer::singleShot(0, [] {
                if (auto *box = qobject_cast<QtMessageBox *>(QApplication::activeModalWidget()))
                    box->cancelButton()->click();
            });
        });
        QCOMPARE(QtMessageBox::question(QStringLiteral("q"), QStringLiteral("t")), 0);
        QCOMPARE(calls, 1);
    }
};

QTEST_MAIN(TestQtMessageBox)
#include "tst_qtmessagebox.moc"
