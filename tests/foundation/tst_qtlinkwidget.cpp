/*
 * Drives a link widget through its defaults, its hit rectangle, mouse clicks and hovering, with
 * each URL it would open caught by a handler registered for six schemes. initTestCase routes those
 * schemes to UrlCatcher, and init empties its list before each case, so a case asserts only on
 * what its own click handed on. Cases lay the widget out at 300 by 22 and repaint before reading
 * linkRect. Expected positions come from the widget's font set to kFontPixelSize.
 */
#include "appenvironment.h"
#include "deployment.h"
#include "qtlinkwidget.h"

#include <QDesktopServices>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QtTest>

// Catches what the widget hands to the desktop instead of a browser.
class UrlCatcher : public QObject
{
    Q_OBJECT
public:
    // Every URL the desktop services passed here, in order; empty means nothing was opened.
    QList<QUrl> opened;
public slots:
    // The slot is named as a string in setUrlHandler, so it must stay a slot taking a const QUrl
    // reference.
    void open(const QUrl &url) { opened.append(url); }
};

class TestQtLinkWidget : public QObject
{
    Q_OBJECT
private:
    QTemporaryDir m_dir;
    UrlCatcher m_catcher;
    // Non-web schemes are registered too. A link the widget wrongly hands on is then recorded and
    // fails the row, instead of reaching a real handler.
    const QStringList m_schemes{"http", "https", "file", "ftp", "mailto", "korvan"};

    // Where press clicks: the link's centre, a point over the label, or 3 px past the link's right
    // edge.
    enum Where { OnLink, OnLabel, BeyondLink };

    static void layOut(QtLinkWidget &widget)
    {
        // The 300 px width leaves 280 px once 10 px comes off each side, which is the rectangle
        // hitArea expects for an empty label.
        widget.resize(300, 22);
        widget.show();
        QVERIFY(QTest::qWaitForWindowExposed(&widget));
        // Paints once before linkRect is read; hitArea likewise repaints after changing the link
        // and before reading the rectangle again.
        widget.repaint();
    }
    static QFontMetrics metricsOf(const QtLinkWidget &widget)
    {
        QFont font = widget.font();
        // Uses the widget's pixel size, so the advances computed from these metrics match the
        // widths in the expected rectangles.
        font.setPixelSize(QtLinkWidget::kFontPixelSize);
        return QFontMetrics(font);
    }
    static void move(QWidget &widget, const QPoint &pos)
    {
        // No button is held, so the widget sees this move only through mouse tracking, which hover
        // checks.
        QMouseEvent event(QEvent::MouseMove, pos, widget.mapToGlobal(pos), Qt::NoButton, Qt::NoButton,
                          Qt::NoModifier);
        QApplication::sendEvent(&widget, &event);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        initAppEnvironment(m_dir.path());
        for (const QString &scheme : m_schemes)
            QDesktopServices::setUrlHandler(scheme, &m_catcher, "open");
    }
    void cleanupTestCase()
    {
        for (const QString &scheme : m_schemes)
            QDesktopServices::unsetUrlHandler(scheme);
    }
    // Each press row starts with an empty catcher, so a URL from an earlier row cannot pass or
    // fail this one.
    void init() { m_catcher.opened.clear(); }

    void defaultsAndSetLink()
    {
        QtLinkWidget widget;
        QCOMPARE(widget.label(), QStringLiteral("超链接"));
        QCOMPARE(widget.link(), deployment().webHost);
        QCOMPARE(widget.scheme(), QStringLiteral("http://"));
        QCOMPARE(widget.sizeHint(), QSize(60, 22));
        // Before the widget is shown, the link rectangle covers neither the corner nor the middle
        // of the 60 by 22 hint.
        QVERIFY(!widget.linkRect().contains(QPoint(0, 0)));
        QVERIFY(!widget.linkRect().contains(QPoint(30, 11)));

        widget.setLink(QStringLiteral("论坛："), QStringLiteral("bbs.example"), QStringLiteral("https://"));
        // An empty link makes the whole call do nothing: the label and scheme from the previous
        // call survive.
        widget.setLink(QStringLiteral("ignored"), QString(), QStringLiteral("ftp://"));
        QCOMPARE(widget.label(), QStringLiteral("论坛："));
        QCOMPARE(widget.link(), QStringLiteral("bbs.example"));
        QCOMPARE(widget.scheme(), QStringLiteral("https://"));
    }

    void hitArea()
    {
        QtLinkWidget widget;
        widget.setLink(QString(), QStringLiteral("example.org"), QStringLiteral("https://"));
        layOut(widget);
        QCOMPARE(widget.linkRect(), QRect(10, 0, 280, 22)); // the whole width less 10 px each side

        const QString label = QStringLiteral("官网：");
        const QString link = QStringLiteral("www.example.org");
        widget.setLink(label, link, QStringLiteral("https://"));
        widget.repaint();
        const QFontMetrics metrics = metricsOf(widget);
        // The link starts 10 px after the label, which itself starts after a 10 px margin, less
        // one. For example, a label 39 px wide puts the link at x = 10 + 39 + 10 - 1 = 58. The
        // rectangle is the link's advance plus 10 wide.
        const int labelRight = 10 + metrics.horizontalAdvance(label) + 10 - 1;
        QCOMPARE(widget.linkRect(), QRect(labelRight, 0, metrics.horizontalAdvance(link) + 10, 22));
    }

    void press_data()
    {
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("scheme");
        QTest::addColumn<QString>("link");
        QTest::addColumn<int>("button");
        QTest::addColumn<int>("where");
        QTest::addColumn<QString>("opened"); // empty: nothing handed on

        // Only a left click inside linkRect on an http or https URL with a host reaches the
        // catcher. The expected string is compared as a QUrl, which lowercases the scheme, so the
        // capitals row expects https.
        const int left = Qt::LeftButton;
        QTest::newRow("left click opens scheme and link")
            << "官网：" << "https://" << "www.example.org/docs" << left << int(OnLink) << "https://www.example.org/docs";
        QTest::newRow("plain http") << "" << "http://" << "example.org" << left << int(OnLink) << "http://example.org";
        QTest::newRow("scheme in capitals is still the web")
            << "" << "HTTPS://" << "example.org" << left << int(OnLink) << "https://example.org";
        QTest::newRow("right button does nothing")
            << "官网：" << "https://" << "example.org" << int(Qt::RightButton) << int(OnLink) << "";
        QTest::newRow("middle button does nothing")
            << "官网：" << "https://" << "example.org" << int(Qt::MiddleButton) << int(OnLink) << "";
        QTest::newRow("the label does not react") << "官网：" << "https://" << "example.org" << left << int(OnLabel) << "";
        QTest::newRow("past the link does not react")
            << "官网：" << "https://" << "example.org" << left << int(BeyondLink) << "";
        QTest::newRow("local file is not handed on") << "" << "file://" << "/etc/passwd" << left << int(OnLink) << "";
        QTest::newRow("ftp is not handed on") << "" << "ftp://" << "example.org" << left << int(OnLink) << "";
        QTest::newRow("mail is not handed on") << "" << "mailto:" << "a@example.org" << left << int(OnLink) << "";
        QTest::newRow("own scheme is not handed on") << "" << "korvan://" << "run" << left << int(OnLink) << "";
        QTest::newRow("web scheme without host is not handed on") << "" << "http://" << "/path" << left << int(OnLink) << "";
    }
    void press()
    {
        QFETCH(QString, label);
        QFETCH(QString, scheme);
        QFETCH(QString, link);
        QFETCH(int, button);
        QFETCH(int, where);
        QFETCH(QString, opened);

        QtLinkWidget widget;
        widget.setLink(label, link, scheme);
        layOut(widget);
        const QRect area = widget.linkRect();
        const QPoint pos = where == OnLink ? area.center()
                         : where == OnLabel ? QPoint(12, 11)
                                            : QPoint(area.right() + 3, 11);
        // Guards the data: a row that expects a miss must really click outside linkRect, or it
        // could pass for the wrong reason.
        QVERIFY(where == OnLink || !area.contains(pos));
        QTest::mouseClick(&widget, Qt::MouseButton(button), Qt::NoModifier, pos);
        if (opened.isEmpty()) {
            QVERIFY(m_catcher.opened.isEmpty());
        } else {
            // Exactly one URL, so a click must not hand the link on twice.
            QCOMPARE(m_catcher.opened.size(), 1);
            QCOMPARE(m_catcher.opened.first(), QUrl(opened));
        }
    }

    void hover()
    {
        QtLinkWidget widget;
        widget.setLink(QStringLiteral("官网："), QStringLiteral("example.org"), QStringLiteral("https://"));
        layOut(widget);
        QVERIFY(widget.hasMouseTracking());

        move(widget, widget.linkRect().center());
        QVERIFY(widget.isHovered());
        QCOMPARE(widget.cursor().shape(), Qt::PointingHandCursor);

        // Moving off the rectangle while still inside the widget clears the hover and puts the
        // arrow back.
        move(widget, QPoint(12, 11)); // over the label
        QVERIFY(!widget.isHovered());
        QCOMPARE(widget.cursor().shape(), Qt::ArrowCursor);

        move(widget, widget.linkRect().center());
        // A Leave event clears the hover even though the last move was over the link.
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(&widget, &leave);
        QVERIFY(!widget.isHovered());
    }
};

QTEST_MAIN(TestQtLinkWidget)
#include "tst_qtlinkwidget.moc"
