// Descriptors 0 to 2 opened on /dev/null where a tool starts without them.
#include "jobtool/standarddescriptors.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace tovan {

// Walks descriptors 0 to 2 upwards and puts /dev/null on each closed one; a closed standard error
// is reopened too but not reported.
ClosedDescriptors openClosedStandardDescriptors() {
    ClosedDescriptors closed;
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
        if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        closed.input = closed.input || fd == STDIN_FILENO;
        closed.output = closed.output || fd == STDOUT_FILENO;
        const int opened = open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
        // open takes the lowest free number, normally fd itself; otherwise dup2 moves it there and
        // the spare is closed.
        if (opened >= 0 && opened != fd) {
            dup2(opened, fd);
            ::close(opened);
        }
    }
    return closed;
}

}  // namespace tovan
