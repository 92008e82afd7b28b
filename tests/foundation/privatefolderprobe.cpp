// Applies PrivateFolder's rule to the folder given as the one argument, as
// the user the probe runs as, and prints how it went: the refusal (its
// number in PrivateFolder::Refusal), the folder's mode afterwards in octal,
// and the reason. Tests run it as another user (setpriv), with a preloaded
// library, or in a mount namespace of its own.
#include "privatefolder.h"

#include <QFile>

#include <cstdio>
#include <sys/stat.h>

int main(int argc, char *argv[])
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: privatefolderprobe FOLDER\n");
        return 2;
    }
    const QString path = QFile::decodeName(argv[1]);
    const PrivateFolder folder(path);
    struct stat status {};
    const int mode = ::lstat(argv[1], &status) == 0 ? int(status.st_mode & 07777) : -1;
    std::printf("refusal %d\nmode %o\n%s\n", int(folder.refusal()), unsigned(mode),
                folder.errorString().toUtf8().constData());
    return 0;
}
