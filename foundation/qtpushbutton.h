#pragma once

#include "palette.h"

#include <QColor>
#include <QWidget>

// A small self-painted button with five looks (setButtonType). It clicks on
// the press of any mouse button, shows the accent colour while hovered, and
// paints its symbols as icon-font glyphs.
class QtPushButton : public QWidget
{
    Q_OBJECT
public:
    enum ButtonType : quint8 {
        Block = 0,     // the block colour, no text
        IconText = 1,  // glyph and centred text
        Radio = 2,     // radio glyph and text; checkable, never unchecked by its own press
        CheckBox = 3,  // check-box glyph and text; checkable, each press toggles
        TextBlock = 4, // the block colour with centred text
    };

    explicit QtPushButton(QWidget *parent = nullptr);
    ~QtPushButton() override;

    // Types 2 and 3 are checkable, all others not; an unknown type paints nothing.
    void setButtonType(quint8 type);
    quint8 buttonType() const { return m_type; }
    // Only for checkable types; emits nothing.
    void setChecked(bool checked);
    bool isChecked() const { return m_checked; }
    bool isCheckable() const { return m_checkable; }
    // The glyph of type 1 (an icon-font code point).
    void setGlyph(QChar glyph);
    QChar glyph() const { return m_glyph; }
    // An empty text is ignored. Otherwise the minimum size grows to fit it.
    void setText(const QString &text);
    QString text() const { return m_text; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    static constexpr int kFontPixelSize = 13;
    static constexpr const char *kBlockColour = Palette::kSurface;

signals:
    // On every press, after signalClicked(bool) of a checkable button. A slot
    // may delete the button.
    void signalClicked();
    // Checkable types only, with the state after the press.
    void signalClicked(bool bCheked);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_text;
    bool m_checked = false;
    bool m_checkable = false;
    quint8 m_type = Block;
    QChar m_glyph;
    bool m_hovered = false;
    QColor m_blockColour;
};
