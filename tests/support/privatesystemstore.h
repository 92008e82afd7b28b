#pragma once

#include "madecertificates.h"
#include "testfiles.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QString>

#include <cstdio>
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

// The system's certificate authorities as this test wants them: an empty
// folder of its own over /etc/ssl/certs, seen by this process and the
// processes it starts only (a mount namespace of its own), into which the
// test puts an authority of its own making. Qt's sockets then find that
// authority exactly as they find the system's, so a test can serve a chain
// that ends in a "system" authority without anyone's private key.
//
//     int main(int argc, char **argv)
//     {
//         const bool store = PrivateSystemStore::enter(); // before any thread
//         QApplication app(argc, argv);
//         ...
//     }
//     ...
//     QVERIFY(PrivateSystemStore::addAuthority(dir + "/ca.pem"));
//
// Nothing outside the process changes: the folder's mount is private to it.
namespace PrivateSystemStore {

inline constexpr char kFolder[] = "/etc/ssl/certs";

inline bool writeProcFile(const char *path, const QByteArray &text)
{
    const int fd = ::open(path, O_WRONLY);
    if (fd < 0)
        return false;
    const bool written = ::write(fd, text.constData(), size_t(text.size())) == text.size();
    ::close(fd);
    return written;
}

// Enters a mount namespace of this process's own with an empty folder over
// the system's authorities. As root, or else in a user namespace that keeps
// the user's ids. Must be called before the process starts a thread. False
// (and nothing changed) where the system allows neither.
inline bool enter()
{
    if (::unshare(CLONE_NEWNS) != 0) {
        const QByteArray uid = QByteArray::number(uint(::getuid()));
        const QByteArray gid = QByteArray::number(uint(::getgid()));
        if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0)
            return false;
        if (!writeProcFile("/proc/self/setgroups", "deny") || !writeProcFile("/proc/self/uid_map", uid + ' ' + uid + " 1")
            || !writeProcFile("/proc/self/gid_map", gid + ' ' + gid + " 1"))
            return false;
    }
    // Private first: a mount made in a namespace whose mounts are still
    // shared with the system's would show everywhere.
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        return false;
    if (::mount("korvan-test-authorities", kFolder, "tmpfs", MS_NOSUID | MS_NODEV, "mode=0755") != 0) {
        std::perror("private system store");
        return false;
    }
    return true;
}

// Puts the authority of the PEM file into the folder, under its name and
// under the hash link by which OpenSSL looks it up.
inline bool addAuthority(const QString &pemPath)
{
    QProcess hash;
    hash.start(QStandardPaths::findExecutable(QStringLiteral("openssl")),
               {QStringLiteral("x509"), QStringLiteral("-hash"), QStringLiteral("-noout"), QStringLiteral("-in"), pemPath});
    if (!hash.waitForFinished(-1) || hash.exitCode() != 0)
        return false;
    const QString link = QString::fromLatin1(hash.readAllStandardOutput().trimmed()) + QStringLiteral(".0");
    const QString file = QStringLiteral("korvan-test-authority-%1.pem").arg(link);
    const QDir folder{QString::fromLatin1(kFolder)};
    return writeTestFile(folder.filePath(file), readTestFile(pemPath)) && QFile::link(file, folder.filePath(link));
}

} // namespace PrivateSystemStore
