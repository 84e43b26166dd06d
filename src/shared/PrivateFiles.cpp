/*
 * Makes the operator's folders and files with owner-only modes through POSIX calls. makeFolder
 * walks up to the first existing ancestor and creates each missing level 0700. createFile creates
 * a file 0600 without ever opening an existing one. settingsFile combines the two. narrow changes
 * only paths owned by the effective user that carry some group or other bit.
 */
#include "PrivateFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace PrivateFiles {

namespace {

// The operator's own file or folder, open to others (made by an older version), made `mode`.
void narrow(const QString& path, mode_t mode) {
    // stat follows links. chmod then sets the whole mode, so 0755 becomes 0700 and 0644 becomes
    // 0600; a chmod failure is ignored.
    struct stat st {};
    const QByteArray native = QFile::encodeName(path);
    if (::stat(native.constData(), &st) == 0 && st.st_uid == ::geteuid() &&
        (st.st_mode & (S_IRWXG | S_IRWXO)) != 0)
        ::chmod(native.constData(), mode);
}

} // namespace

bool makeFolder(const QString& folder) {
    const QString absolute = QFileInfo(folder).absoluteFilePath();
    if (absolute.isEmpty()) return false;
    QFileInfo info(absolute);
    if (!info.exists()) {
        const QString parent = info.absolutePath();
        // The recursion ends at the root, whose parent is itself.
        if (parent != absolute && !QFileInfo::exists(parent) && !makeFolder(parent)) return false;
        // mkdir applies the mode through the umask, which can only narrow 0700.
        if (::mkdir(QFile::encodeName(absolute).constData(), 0700) != 0 && errno != EEXIST)
            return false;
        return QFileInfo(absolute).isDir();
    }
    if (!info.isDir()) return false;
    narrow(absolute, 0700);
    return true;
}

bool createFile(const QString& file) {
    const int fd =
        ::open(QFile::encodeName(file).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0) {
        ::close(fd);
        return true;
    }
    return errno == EEXIST;
}

bool settingsFile(const QString& file) {
    if (!makeFolder(QFileInfo(file).absolutePath()) || !createFile(file)) return false;
    narrow(file, 0600);
    return true;
}

} // namespace PrivateFiles
