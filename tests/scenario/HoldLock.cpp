// Takes the program's lock on a file as another program of a co-user would.
//   hold_lock PATH PROGRAM [ARGUMENT...]  runs PROGRAM with the lock held (the
//                                         descriptor goes with it)
//   hold_lock --held PATH                 succeeds when someone holds the lock

#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

bool lockWhole(int fd, int command)
{
    struct flock whole {};
    whole.l_type = F_WRLCK;
    whole.l_whence = SEEK_SET;
    return ::fcntl(fd, command, &whole) == 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::strcmp(argv[1], "--held") == 0) {
        const int fd = ::open(argv[2], O_RDWR | O_CLOEXEC);
        return fd >= 0 && !lockWhole(fd, F_OFD_SETLK) ? 0 : 1;
    }
    if (argc < 3) {
        std::fprintf(stderr, "usage: hold_lock PATH PROGRAM [ARGUMENT...] | hold_lock --held PATH\n");
        return 2;
    }
    const int fd = ::open(argv[1], O_RDWR);
    if (fd < 0 || !lockWhole(fd, F_OFD_SETLKW)) {
        std::perror(argv[1]);
        return 1;
    }
    ::execvp(argv[2], argv + 2);
    std::perror(argv[2]);
    return 1;
}
