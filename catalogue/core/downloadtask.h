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

// Task ids. A waiting or downloading task has a plain id, 1 up to
// kMaxPlainId; when it ends its row is re-keyed to id + kFinishedOffset, so
// ended tasks sort after the running and waiting ones, in the order they
// ended. The plain id of an ended task is its key minus the offset, exactly,
// so ids past 65535 come back unchanged.
namespace DownloadTaskId {
inline constexpr int kFinishedOffset = 0x7f000000;
// The largest plain id whose finished key still fits an int.
inline constexpr int kMaxPlainId = 0x7fffffff - kFinishedOffset;

constexpr bool isFinished(int id) { return id >= kFinishedOffset; }
constexpr int finished(int id) { return id + kFinishedOffset; }
// The id a task had before it ended.
constexpr int plain(int id) { return isFinished(id) ? id - kFinishedOffset : id; }
} // namespace DownloadTaskId
