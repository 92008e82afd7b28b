#pragma once

#include <QString>

#include <functional>

class QFileInfo;

// Deletes a folder tree and names each entry as it goes.
//
// Links (symbolic links, junctions, Windows shortcuts) are removed as links:
// never entered, never followed and their permissions never changed, so
// nothing outside the tree is touched. Where a removal is refused, the folder
// gets owner write; on Unix a file's permissions are never changed (a hard
// link shares them with a file outside). Hidden and system entries are not
// listed; they stay, and with them the folders that hold them.
class DirectoryDeleter
{
public:
    using LogLine = std::function<void(const QString &line)>;

    explicit DirectoryDeleter(LogLine log);

    // The start of the line for a removed file, followed by its path.
    static constexpr char kFileLine[] = "del file";

    // An empty or missing path does nothing; a file or a link is removed
    // without a line. A folder is walked by name ignoring case, files and
    // folders mixed: "del file<path>" before each file or link is removed,
    // "del path<path>" twice after each sub-folder (once by its own walk, once
    // by its parent's), and last "del path<path>" for the folder itself. A line
    // is written whether or not the removal succeeded.
    void deleteDirectory(const QString &path) const;

private:
    static void removeFile(const QFileInfo &entry, const QString &folder);

    LogLine m_log;
};
