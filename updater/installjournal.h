#pragma once

#include <QByteArray>
#include <QString>
#include <QVector>

// What one install does to the installation, kept as the file "journal" in
// its staging folder, so that an install cut off part-way (a power loss, a
// crash, SIGKILL) is finished or rolled back by the next run of Update. It is
// written, and made durable, before the first change to the installation.
//
// Text, UTF-8, one record a line, each line ending in "\n":
//     Korvan install journal 1
//     phase <moving|rolling-back|complete>
//     folder <mode>  <path>                       one per folder the install creates, parents first
//     file <kept|added> <size> <crc> <path>       one per file, in the order they are moved
// mode is four octal digits, or "-" for a folder that keeps the mode it is
// made with; kept: the file replaces one that the staging folder keeps; size
// in decimal and crc (the CRC-32 of the content, as the package declares it)
// as eight lower-case hex digits. Paths are relative to the installation
// directory, in the form entry names are checked to have (no control
// character), so a path never spans lines; it is the rest of its line.
struct InstallJournal
{
    enum class Phase {
        Moving,      // files are being moved into place
        RollingBack, // the installation is being put back as it was
        Complete,    // every file is in place
    };
    struct Folder
    {
        QString path;
        int mode = -1; // -1: the mode it is made with
    };
    struct File
    {
        QString path;
        bool kept = false;
        quint64 size = 0;
        quint32 crc = 0;
    };

    Phase phase = Phase::Moving;
    QVector<Folder> folders;
    QVector<File> files;
};

QByteArray journalText(const InstallJournal &journal);

// False, with *journal undefined, for anything but a whole journal in the
// form above (an unknown phase or record, a path that is empty, absolute or
// holds "." or ".." steps, a mode or number out of range).
bool parseJournal(const QByteArray &text, InstallJournal *journal);
