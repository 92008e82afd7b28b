#pragma once

#include "updaterecovery.h"

// What the start shows while it finishes an update that was cut off, and
// after it, when the installation did not come out whole.
inline constexpr char kRecoveryNote[] = "正在完成上次未完成的更新，请稍候...";
inline constexpr char kRecoveryFailedTitle[] = "更新未完成";
// %1 the menu entry that checks for updates, %2 the update dialog's button.
inline constexpr char kRecoveryFailedText[] =
    "上次更新没有完成，Korvan 的部分文件可能仍是旧版本。请再次“%1”并“%2”，或重新安装 Korvan。";
inline constexpr char kRecoverySetAsideTitle[] = "更新未生效";
inline constexpr char kRecoverySetAsideText[] = "上次更新没有生效，Korvan 仍是原来的版本。可以再次“%1”并“%2”。";

// Before any window of the program: when an update was cut off, has Update
// finish or roll it back (UpdateRecovery, at most timeoutMs), with the wait
// dialog saying so on screen meanwhile (events are delivered; a second start
// brings the note to the front). When it did not end whole (Update missing,
// not executable, failed, crashed or stopped at the time-out) a warning says
// that the update did not finish and what to do, with Update's reason as
// plain text; when the update was set aside, a note says it did not take.
// Returns once the user has closed that box; the program then starts as
// ever. Nothing is shown when nothing was cut off.
UpdateRecovery::Outcome recoverUpdateAtStart(const QString &appDirPath, int timeoutMs = kRecoveryTimeoutMs);
