#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

// The painted part of the WeChat sign-in window, computed from the window's
// size (the numbers in brackets are those of the 280x380 window). A
// rectangle's bottom edge is top + height - 1, as QRect::bottom() gives it.
namespace WeixinLayout {

inline constexpr int kWindowWidth = 280;
inline constexpr int kWindowHeight = 380;
inline constexpr int kQrImageSize = 200;

struct Rects
{
    QRect fill;    // everything inside the 1-pixel border [(1, 1, 278, 378)]
    QRect title;   // "微信登录" [(20, 30, 240, 30)]
    QRect qr;      // the white square [(20, 69, 240, 240)]
    QRect status;  // the rounded status box [(20, 323, 240, 40)]
    QRect hint;    // its upper half, "请使用微信扫描二维码登录" [(20, 323, 240, 20)]
    QRect state;   // the line below, "Astrel论坛" or "扫码成功" [(20, 342, 240, 20)]
};

Rects rects(const QSize &window);

// Top-left corner of a picture centred in the QR square, each half of the
// spare room truncated toward zero [(40, 89) for 200x200].
QPoint qrImageOrigin(const QRect &qr, const QSize &image);

} // namespace WeixinLayout
