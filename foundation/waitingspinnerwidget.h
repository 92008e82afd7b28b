#pragma once

#include <QColor>
#include <QWidget>

class QTimer;

// A ring of rounded lines of which one is lit and the lines behind it fade;
// a timer moves the lit line clockwise, one line per step. Stopped it is
// hidden with its timer off; spinning it is shown and, when asked for at
// construction, keeps itself centred on its parent and the parent disabled.
// start() and stop() are harmless when repeated: a second start() neither
// restarts the timer nor resets the lit line.
class WaitingSpinnerWidget : public QWidget
{
    Q_OBJECT
public:
    explicit WaitingSpinnerWidget(QWidget *parent = nullptr, bool centerOnParent = true,
                                  bool disableParentWhenSpinning = true);
    ~WaitingSpinnerWidget() override;

    void setColor(const QColor &color);
    void setCornerRoundness(double percent);
    void setMinimumTrailOpacity(double percent);
    void setTrailFade(double percent);
    // Not above 0 falls back to the default (pi / 2).
    void setTurnsPerSecond(double turnsPerSecond);
    // Below 1 falls back to the default (20); the lit line goes back to 0.
    void setLineCount(int lineCount);
    void setLineLength(int pixels);
    void setLineWidth(int pixels);
    void setInnerRadius(int pixels);

    QColor color() const { return m_color; }
    double cornerRoundness() const { return m_cornerRoundness; }
    double minimumTrailOpacity() const { return m_minimumTrailOpacity; }
    double trailFade() const { return m_trailFade; }
    double turnsPerSecond() const { return m_turnsPerSecond; }
    int lineCount() const { return m_lineCount; }
    int lineLength() const { return m_lineLength; }
    int lineWidth() const { return m_lineWidth; }
    int innerRadius() const { return m_innerRadius; }

    bool isSpinning() const { return m_spinning; }
    int currentLine() const { return m_currentLine; }
    // The timer's step in ms, and whether it runs.
    int timerPeriod() const;
    bool isTimerActive() const;

public slots:
    void start();
    void stop();

protected:
    void paintEvent(QPaintEvent *event) override;

private slots:
    void rotate();

private:
    void updateSize();
    void updateTimer();
    void updatePosition();
    void setParentEnabled(bool enabled);

    QColor m_color = Qt::black;
    double m_cornerRoundness = 100.0;
    double m_minimumTrailOpacity = 3.14159265358979323846;
    double m_trailFade = 80.0;
    double m_turnsPerSecond;
    int m_lineCount;
    int m_lineLength = 10;
    int m_lineWidth = 2;
    int m_innerRadius = 10;
    QTimer *m_timer = nullptr;
    bool m_centerOnParent;
    bool m_disableParentWhenSpinning;
    int m_currentLine = 0;
    bool m_spinning = false;
};
