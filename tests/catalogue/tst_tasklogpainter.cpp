/*
 * Paints TaskLog contents into images with TaskLogPainter and checks the pixels. paint fills an
 * ARGB image and draws the log with a fixed margin, font and text color, and hasInk reports
 * whether any pixel in an area differs from the fill. The tests check that a short log starts at
 * the top, that a long log shows its end while laying out only lines that reach into the area,
 * that text wraps inside the right margin, and that a painter reused across log and width changes
 * paints the same image as a new one. initTestCase prepares the app environment in a temporary
 * directory before any painting.
 */
#include "appenvironment.h"
#include "tasklog.h"
#include "tasklogpainter.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QtTest>

namespace {
constexpr int kMargin = 10;
// Must differ from kText, since hasInk treats any pixel not equal to this fill as drawn text.
const QColor kFill(QStringLiteral("#3c3c3c"));
const QColor kText(QStringLiteral("#f2f2f2"));

QFont logFont()
{
    QFont font = QApplication::font();
    // A pixel size rather than a point size keeps line heights, and the pixel bands the tests
    // check, independent of screen resolution.
    font.setPixelSize(11);
    return font;
}

QImage paint(TaskLogPainter &painter, const TaskLog &log, int width = 400, int height = 140)
{
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(kFill);
    QPainter p(&image);
    painter.paint(&p, log, image.rect(), kMargin, logFont(), kText);
    return image;
}

// A new log and painter every call give the reference image that reused painters must match.
QImage paintFresh(const QString &text, int width = 400)
{
    TaskLog log;
    log.append(text);
    TaskLogPainter painter;
    return paint(painter, log, width);
}

// QRect's right() and bottom() are inclusive, so these loops cover exactly the area's pixels.
bool hasInk(const QImage &image, const QRect &area)
{
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (image.pixelColor(x, y) != kFill)
                return true;
    return false;
}

QString lines(int first, int count)
{
    QString text;
    for (int i = first; i < first + count; ++i)
        text += QStringLiteral("line %1 of the output\n").arg(i);
    return text;
}
} // namespace

class TestTaskLogPainter : public QObject
{
    Q_OBJECT
private:
    QTemporaryDir m_dir;

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        initAppEnvironment(m_dir.path());
    }

    void fewLinesStartAtTheTop()
    {
        const QImage image = paintFresh(lines(0, 2));
        // Two lines fit in the top 40 pixels; nothing lies from y 60 down or in the left margin.
        QVERIFY(hasInk(image, QRect(0, 0, 400, 40)));
        QVERIFY(!hasInk(image, QRect(0, 60, 400, 80)));
        QVERIFY(!hasInk(image, QRect(0, 0, kMargin, 140)));
    }

    // A long log shows its end, and only the lines that reach into the area are laid out.
    void longLogShowsItsEnd()
    {
        TaskLog log;
        log.append(lines(0, 10000));
        TaskLogPainter painter;
        const QImage image = paint(painter, log);
        QVERIFY(hasInk(image, QRect(0, 120, 400, 15)));
        // At most the lines that fit in the 140-pixel height, plus one partly shown line, keep a
        // layout; with a 14-pixel line height that is 11.
        QVERIFY(painter.cachedLineCount() <= 140 / QFontMetrics(logFont()).height() + 1);
        // The painting equals a new painting of the last 20 lines only, so earlier lines leave no
        // trace.
        QCOMPARE(image, paintFresh(lines(9980, 20)));
    }

    void wrapsAtTheAreaWidth()
    {
        // Three hundred characters are far wider than 400 pixels less the margins, so the line
        // must wrap.
        const QString longLine = QString(300, QLatin1Char('x')) + QLatin1Char('\n');
        const QImage image = paintFresh(longLine);
        // Wrapped onto several lines, none past the right margin.
        QVERIFY(hasInk(image, QRect(0, 30, 400, 20)));
        // The strip checked runs from x 391 to 399 inside the right margin.
        QVERIFY(!hasInk(image, QRect(400 - kMargin + 1, 0, kMargin - 1, 140)));
    }

    // Kept layouts never show stale text: a rewritten line, a grown log, a
    // narrower area all paint as if painted for the first time.
    void keptLayoutsFollowChanges()
    {
        TaskLog log;
        TaskLogPainter painter;
        // The log ends with an unfinished progress segment, which the next append rewrites in
        // place.
        log.append(lines(0, 3) + QStringLiteral("Receiving objects:  10% (1/10)\r"));
        paint(painter, log);
        log.append(QStringLiteral("Receiving objects:  90% (9/10)"));
        QCOMPARE(paint(painter, log), paintFresh(log.displayText()));
        log.append(QStringLiteral("\r\n") + lines(3, 30));
        QCOMPARE(paint(painter, log), paintFresh(log.displayText()));
        // The same painter at width 250 must rewrap its kept layouts, not reuse those made for
        // 400.
        QCOMPARE(paint(painter, log, 250), paintFresh(log.displayText(), 250));
    }
};

// Creates a QApplication, which QApplication::font and text painting need.
QTEST_MAIN(TestTaskLogPainter)
#include "tst_tasklogpainter.moc"
