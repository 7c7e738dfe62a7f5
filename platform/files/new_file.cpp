#include "platform/files/new_file.h"

#include <fcntl.h>
#include <sys/random.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <ctime>

namespace {

constexpr int HighestSuffix = 999;

// Six letters or digits from the system's random source (or, when that
// cannot answer, from the clock and the process).
std::string RandomTag() {
    static constexpr char Letters[] =
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::uint64_t bits = 0;
    if (getrandom(&bits, sizeof bits, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof bits)) {
        timespec now;
        clock_gettime(CLOCK_REALTIME, &now);
        bits = static_cast<std::uint64_t>(now.tv_nsec) * 0x9E3779B97F4A7C15u ^
               static_cast<std::uint64_t>(getpid()) << 32 ^ static_cast<std::uint64_t>(now.tv_sec);
    }
    std::string tag;
    for (int i = 0; i < 6; ++i, bits /= 62)
        tag += Letters[bits % 62];
    return tag;
}

// Creates the temporary file: hidden, in `folder`, exclusively (O_EXCL does
// not follow a link at the name), readable as the umask allows.
int CreateTemporary(const std::string& folder, const std::string& stem, std::string& path) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        path = folder + "/." + stem + "." + RandomTag() + ".part";
        const int fd =
            open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

// Fills the open temporary file; 0 or the errno of the failure.
int Fill(int fd, bool (*write)(std::FILE*)) {
    std::FILE* file = fdopen(fd, "wb");
    if (!file) {
        const int error = errno;
        close(fd);
        return error;
    }
    errno = 0;
    bool ok = write(file) && std::fflush(file) == 0 && !std::ferror(file);
    int error = ok ? 0 : errno;
    if (std::fclose(file) != 0 && ok) {
        ok = false;
        error = errno;
    }
    return ok ? 0 : error != 0 ? error : EIO;
}

// Gives the complete temporary file the name `target` unless something has
// that name: 0, EEXIST, or another errno.
int Claim(const std::string& temporary, const std::string& target) {
    if (renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS) return errno;
    // A file system that cannot rename without replacing: a second link,
    // which never replaces either, then the temporary name goes.
    if (link(temporary.c_str(), target.c_str()) != 0) return errno;
    unlink(temporary.c_str());
    return 0;
}

} // namespace

NewFile WriteNewFile(const std::string& folder, const std::string& stem,
                     const std::string& extension, bool (*write)(std::FILE* file)) {
    NewFile result{stem + extension, 0};
    std::string temporary;
    const int fd = CreateTemporary(folder, stem, temporary);
    if (fd < 0) {
        result.error = errno;
        return result;
    }
    result.error = Fill(fd, write);
    for (int n = 1; result.error == 0 && n <= HighestSuffix; ++n) {
        const std::string name =
            n == 1 ? stem + extension : stem + "-" + std::to_string(n) + extension;
        result.error = Claim(temporary, folder + "/" + name);
        if (result.error == 0) {
            result.name = name;
            return result;
        }
        if (result.error == EEXIST && n < HighestSuffix) result.error = 0;
    }
    unlink(temporary.c_str());
    return result;
}
