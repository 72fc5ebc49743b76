/*
 * Turns a path into a descriptor by judging its kind twice with one mode table: stat on the name
 * first, then fstat on what open returned. Only a file that passes both reaches the caller; each
 * failure leaves its reason in the refusal.
 */
#include "platform/clsfileaccess.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <wx/string.h>

namespace Platform {

namespace {
FileRefusal RefusalOfMode(mode_t mode) {
    if (S_ISREG(mode)) return FileRefusal::NotRefused;
    if (S_ISDIR(mode)) return FileRefusal::Folder;
    if (S_ISFIFO(mode)) return FileRefusal::Fifo;
    if (S_ISCHR(mode) || S_ISBLK(mode)) return FileRefusal::Device;
    if (S_ISSOCK(mode)) return FileRefusal::Socket;
    return FileRefusal::Other;
}
} // namespace

int OpenRegularFileForReading(const wxString& path, FileRefusal& refusal) {
    // Keeps the converted bytes alive for both stat and open, which take a bare pointer into them.
    const wxScopedCharBuffer name = path.utf8_str();
    struct stat st {};
    if (::stat(name.data(), &st) != 0) {
        // ENOTDIR counts as missing too: for "a.txt/b" where a.txt is a regular file, nothing can
        // exist at that path.
        refusal = errno == ENOENT || errno == ENOTDIR ? FileRefusal::Missing : FileRefusal::Unreadable;
        return -1;
    }
    refusal = RefusalOfMode(st.st_mode);
    if (refusal != FileRefusal::NotRefused) return -1;
    // Non-blocking, and checked again on the descriptor: the path may have
    // been replaced by a FIFO since the query.
    const int fd = ::open(name.data(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        refusal = errno == ENOENT ? FileRefusal::Missing : FileRefusal::Unreadable;
        return -1;
    }
    if (::fstat(fd, &st) != 0) {
        refusal = FileRefusal::Unreadable;
    } else {
        refusal = RefusalOfMode(st.st_mode);
    }
    // A failed fstat and a wrong kind both leave here, so the descriptor is closed on either.
    if (refusal != FileRefusal::NotRefused) {
        ::close(fd);
        return -1;
    }
    // Non-blocking mode served only the open; the mask clears that one flag and keeps the others.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    return fd;
}

const char* DescribeFileRefusal(FileRefusal refusal) {
    switch (refusal) {
    case FileRefusal::NotRefused:
        return "";
    case FileRefusal::Missing:
        return "no such file";
    case FileRefusal::Unreadable:
        return "it cannot be opened";
    case FileRefusal::Folder:
        return "it is a folder, not a regular file";
    case FileRefusal::Fifo:
        return "it is a FIFO, not a regular file";
    case FileRefusal::Device:
        return "it is a device, not a regular file";
    case FileRefusal::Socket:
        return "it is a socket, not a regular file";
    case FileRefusal::Other:
        // Leaves the switch for the general text, which also covers a value outside the
        // enumerators.
        break;
    }
    return "it is not a regular file";
}

} // namespace Platform
