#pragma once

// The state of a download task (the task rows of the download window).
namespace DownloadState {
enum State : int {
    Waiting = 0,
    Downloading = 1,
    Finished = 2,
    Failed = 3,
};
constexpr bool hasEnded(int state) { return state == Finished || state == Failed; }
} // namespace DownloadState

// Task ids. A waiting or downloading task has a plain id below
// kFinishedOffset; when it ends its row is re-keyed to id + kFinishedOffset,
// so ended tasks sort after the running and waiting ones, in the order they
// ended. Only the low 16 bits of an ended task's id are read back, so the
// scheme holds for ids below 65536.
namespace DownloadTaskId {
inline constexpr int kFinishedOffset = 0x7f000000;
inline constexpr int kPlainIdMask = 0xffff;

constexpr bool isFinished(int id) { return (id & kFinishedOffset) != 0; }
constexpr int finished(int id) { return id + kFinishedOffset; }
// The id a task had before it ended.
constexpr int plain(int id) { return isFinished(id) ? (id & kPlainIdMask) : id; }
} // namespace DownloadTaskId
