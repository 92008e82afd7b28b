#pragma once

// What a painted list (QtListWidget) shows; every owner sets one of these.
namespace ListStyle {
enum Style : int {
    Links = 4,      // documents and videos: title over the address
    CloudLinks = 5, // cloud-drive links: title, address and extraction code
    Tasks = 6,      // the download window's tasks, with log area and progress
};
} // namespace ListStyle

// The hot-zone button of a task row that signalToolBtnClicked reports.
namespace ListItemButtonType {
enum Type : int {
    Delete = 1, // delete the row, or cancel a waiting task
    OpenFolder = 2,
    DownloadAgain = 3,
};
} // namespace ListItemButtonType
