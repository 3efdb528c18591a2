/*
 * Copies one file through POSIX descriptors. copy opens both ends, refuses a destination that is
 * the source's own inode, truncates it, and then moves the data in chunks: by copy_file_range on
 * Linux until the kernel declines, by read and write after that. Fd closes descriptors on every
 * exit path while letting the final explicit close report its error. Each failure becomes an
 * AppException with strerror text. Progress is reported after each chunk as bytes copied against
 * the length taken at the start.
 */
#include "features/photo_filter/data/datasources/file_copier.h"

#include "core/error/exceptions.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace velmora {

namespace {

[[noreturn]] void fail(const QString &what, int error)
{
    // errno is passed in as a value, so building the message cannot change the error being
    // reported.
    throw AppException(what + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(error)));
}

// Closes a descriptor once, reporting the error of an explicit close.
class Fd
{
public:
    explicit Fd(int fd) : m_fd(fd) {}
    // The destructor closes silently; copy calls close() itself when the result matters.
    ~Fd()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Fd(const Fd &) = delete;
    Fd &operator=(const Fd &) = delete;
    [[nodiscard]] int get() const { return m_fd; }
    int close()
    {
        // m_fd becomes -1 even when close fails, so the destructor never closes it a second time.
        const int rc = ::close(m_fd);
        m_fd = -1;
        return rc;
    }

private:
    int m_fd;
};

ssize_t readFully(int fd, char *buffer, size_t want)
{
    size_t got = 0;
    while (got < want) {
        // Short reads are continued; end of file (0) stops the loop and returns fewer than want
        // bytes.
        const ssize_t n = ::read(fd, buffer + got, want - got);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return -1;
        }
        if (n == 0)
            break;
        got += static_cast<size_t>(n);
    }
    return static_cast<ssize_t>(got);
}

bool writeFully(int fd, const char *buffer, size_t size)
{
    size_t done = 0;
    while (done < size) {
        // write may accept only part of the buffer, so the rest is written from the new position;
        // EINTR is retried as well.
        const ssize_t n = ::write(fd, buffer + done, size - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

#if defined(__linux__)
// In-kernel copy of up to `want` bytes at the current offsets. Returns the bytes copied, or -1 with
// errno set; EXDEV/ENOSYS/EINVAL/EOPNOTSUPP mean the kernel cannot do it for these files.
ssize_t kernelCopy(int in, int out, size_t want)
{
    size_t got = 0;
    while (got < want) {
        // Null offsets make the kernel use and advance each descriptor's own file position, so a
        // fallback to read and write continues where the kernel stopped.
        const ssize_t n = ::copy_file_range(in, nullptr, out, nullptr, want - got, 0);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            // Once some bytes have moved, the partial count is returned instead of -1, so errno
            // matters to the caller only when nothing moved.
            return got > 0 ? static_cast<ssize_t>(got) : -1;
        }
        if (n == 0)
            break;
        got += static_cast<size_t>(n);
    }
    return static_cast<ssize_t>(got);
}

bool kernelCopyUnsupported(int error)
{
    // Errors meaning this pair of files cannot be copied by the kernel; the copy then continues
    // with read and write.
    return error == EXDEV || error == ENOSYS || error == EINVAL || error == EOPNOTSUPP || error == EBADF;
}
#endif

} // namespace

void FileCopier::copy(const QString &sourcePath, const QString &destinationPath, const Progress &onProgress,
                      qint64 chunkSize)
{
    const QByteArray src = QFile::encodeName(sourcePath);
    const QByteArray dst = QFile::encodeName(destinationPath);

    // O_CLOEXEC keeps the descriptor from being inherited across exec by any child process.
    Fd in(::open(src.constData(), O_RDONLY | O_CLOEXEC));
    if (in.get() < 0)
        fail(QStringLiteral("Cannot open source file ") + sourcePath, errno);
    struct stat srcStat {};
    if (::fstat(in.get(), &srcStat) != 0)
        fail(QStringLiteral("Cannot read source file ") + sourcePath, errno);
    // The length is fixed here: bytes appended to the source during the copy are not copied.
    const qint64 length = srcStat.st_size;
#if defined(POSIX_FADV_SEQUENTIAL)
    ::posix_fadvise(in.get(), 0, 0, POSIX_FADV_SEQUENTIAL); // a hint only; failure is harmless
#endif

    // Opened without truncation first, so that a destination which is the source itself (same path,
    // a link to it, or a hard link) is recognised before any byte of it is lost.
    Fd out(::open(dst.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666));
    if (out.get() < 0)
        fail(QStringLiteral("Cannot open destination file ") + destinationPath, errno);
    struct stat dstStat {};
    if (::fstat(out.get(), &dstStat) != 0)
        fail(QStringLiteral("Cannot read destination file ") + destinationPath, errno);
    if (dstStat.st_dev == srcStat.st_dev && dstStat.st_ino == srcStat.st_ino)
        throw AppException(QStringLiteral("Source and destination are the same file: ") + sourcePath);
    // Truncation comes only after the identity check, so a same-file request leaves the source
    // intact.
    if (::ftruncate(out.get(), 0) != 0)
        fail(QStringLiteral("Cannot truncate destination file ") + destinationPath, errno);

    QByteArray buffer;
    bool useKernel = true;
#if !defined(__linux__)
    useKernel = false;
#endif
    qint64 copied = 0;
    while (copied < length) {
        // Example: a 10 MiB file with 4 MiB chunks copies 4, 4 and then 2 MiB.
        const auto want = static_cast<size_t>(std::min(length - copied, chunkSize));
        ssize_t got = -1;
#if defined(__linux__)
        if (useKernel) {
            got = kernelCopy(in.get(), out.get(), want);
            // On an unsupported error nothing moved in this round, so the same chunk is redone by
            // read and write below, as is the rest of the file.
            if (got < 0 && kernelCopyUnsupported(errno))
                useKernel = false;
            else if (got < 0)
                fail(QStringLiteral("Cannot copy to ") + destinationPath, errno);
        }
#endif
        if (!useKernel) {
            // The buffer grows once to the largest chunk and is reused.
            if (buffer.size() < static_cast<qsizetype>(want))
                buffer.resize(static_cast<qsizetype>(want));
            got = readFully(in.get(), buffer.data(), want);
            if (got < 0)
                fail(QStringLiteral("Cannot read source file ") + sourcePath, errno);
            if (!writeFully(out.get(), buffer.constData(), static_cast<size_t>(got)))
                fail(QStringLiteral("Cannot write destination file ") + destinationPath, errno);
        }
        // The loop runs to the length measured at the start; a source that ends early stops it.
        if (static_cast<size_t>(got) < want)
            throw AppException(QStringLiteral("Source file shrank during the copy: ") + sourcePath);
        copied += got;
        if (onProgress)
            onProgress(copied, length);
    }
    // The explicit close reports write errors that surface only at close, which the destructor
    // would ignore.
    if (out.close() != 0)
        fail(QStringLiteral("Cannot write destination file ") + destinationPath, errno);
}

} // namespace velmora
