// A temporary file beside the output, renamed over it when whole; the stopping signals remove
// it on their way. The signal handler finds the names of the temporary files open at that
// moment in a fixed table of slots, each claimed and released through its atomic state, so
// that the handler never reads a name while it is being written or reuses one.
#include "outputfile/outputfile.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <utility>

namespace tovan {

namespace {

enum SlotState : int { slotFree, slotWriting, slotActive, slotRemoving };

struct Slot {
    std::atomic<int> state{slotFree};
    char name[PATH_MAX];
};
static_assert(std::atomic<int>::is_always_lock_free, "the signal handler reads the slots' states");

// More than the outputs any run has open at once (a PDF, or a page image for each thread).
std::array<Slot, 32> slots;

constexpr std::array stoppingSignals{SIGINT, SIGTERM, SIGHUP};

// Removes every temporary file still open, then lets the signal do what it does by default:
// the process ends as stopped by it.
extern "C" void removeTemporaryFiles(int signal) {
    for (Slot& slot : slots) {
        int active = slotActive;
        if (slot.state.compare_exchange_strong(active, slotRemoving)) unlink(slot.name);
    }
    struct sigaction byDefault{};
    byDefault.sa_handler = SIG_DFL;
    sigemptyset(&byDefault.sa_mask);
    sigaction(signal, &byDefault, nullptr);
    raise(signal);  // delivered as the handler returns
}

// The permissions a new file gets from the process's umask, read once: reading the umask
// means setting it, which is done before any thread could create a file meanwhile.
mode_t newFileMode = 0666;

// Once a run first writes a file: the handlers of the stopping signals, except of one the
// run was started to ignore (nohup), and the permissions of new files.
void prepareProcess() {
    static std::once_flag once;
    std::call_once(once, [] {
        const mode_t mask = umask(0);
        umask(mask);
        newFileMode = 0666 & ~mask;
        struct sigaction handler{};
        handler.sa_handler = removeTemporaryFiles;
        sigemptyset(&handler.sa_mask);
        for (const int signal : stoppingSignals) sigaddset(&handler.sa_mask, signal);
        for (const int signal : stoppingSignals) {
            struct sigaction current{};
            if (sigaction(signal, nullptr, &current) == 0 && current.sa_handler == SIG_IGN) continue;
            sigaction(signal, &handler, nullptr);
        }
    });
}

// The slot holding `name`, or -1 when every slot is taken or the name does not fit (the
// file is then written and renamed all the same, only not removed by a stopping signal).
int claimSlot(const std::string& name) {
    if (name.size() >= PATH_MAX) return -1;
    for (std::size_t i = 0; i < slots.size(); ++i) {
        int free = slotFree;
        if (!slots[i].state.compare_exchange_strong(free, slotWriting)) continue;
        std::memcpy(slots[i].name, name.c_str(), name.size() + 1);
        slots[i].state.store(slotActive);
        return static_cast<int>(i);
    }
    return -1;
}

// Gives the slot back; while a stopping signal's handler holds it, it stays the handler's.
void releaseSlot(int& slot) {
    if (slot < 0) return;
    int active = slotActive;
    slots[static_cast<std::size_t>(slot)].state.compare_exchange_strong(active, slotFree);
    slot = -1;
}

// The stopping signals held off while a temporary file is made and its slot claimed, so that
// none can come between the two.
class StoppingSignalsHeld {
public:
    StoppingSignalsHeld() {
        sigset_t held;
        sigemptyset(&held);
        for (const int signal : stoppingSignals) sigaddset(&held, signal);
        pthread_sigmask(SIG_BLOCK, &held, &before_);
    }
    ~StoppingSignalsHeld() { pthread_sigmask(SIG_SETMASK, &before_, nullptr); }
    StoppingSignalsHeld(const StoppingSignalsHeld&) = delete;
    StoppingSignalsHeld& operator=(const StoppingSignalsHeld&) = delete;

private:
    sigset_t before_;
};

// "dir/.name.XXXXXX" for "dir/name": hidden, and in the same folder, so that the rename
// replaces the output in one step.
std::string temporaryTemplate(const std::string& path) {
    const auto slash = path.rfind('/');
    const std::size_t nameAt = slash == std::string::npos ? 0 : slash + 1;
    return path.substr(0, nameAt) + "." + path.substr(nameAt) + ".XXXXXX";
}

// Keeps errno across the calls that clean up after a failure.
class ErrnoKept {
public:
    ErrnoKept() : saved_(errno) {}
    ~ErrnoKept() { errno = saved_; }
    ErrnoKept(const ErrnoKept&) = delete;
    ErrnoKept& operator=(const ErrnoKept&) = delete;

private:
    int saved_;
};

}  // namespace

bool ReplacingFile::open(const std::string& path) {
    discard();
    prepareProcess();
    path_ = path;
    struct stat existing{};
    bool exists = lstat(path.c_str(), &existing) == 0;
    if (exists && S_ISLNK(existing.st_mode)) {
        // A link is followed: the file it leads to is replaced, the link kept.
        char* target = realpath(path.c_str(), nullptr);
        exists = target != nullptr && stat(target, &existing) == 0;
        if (exists) path_ = target;
        std::free(target);
        if (!exists) path_ = path;
    }
    // A file the run may not write is not replaced either: opened in place, it is refused.
    if (!exists || (S_ISREG(existing.st_mode) && access(path_.c_str(), W_OK) == 0)) {
        StoppingSignalsHeld held;
        std::string name = temporaryTemplate(path_);
        const int fd = mkostemp(name.data(), O_CLOEXEC);
        if (fd >= 0) {
            temporary_ = std::move(name);
            slot_ = claimSlot(temporary_);
            if (exists) {
                // The owner and permissions of the file it replaces, where the run may give them.
                [[maybe_unused]] const int owned = fchown(fd, existing.st_uid, existing.st_gid);
                fchmod(fd, existing.st_mode & 0777);
            } else {
                fchmod(fd, newFileMode);
            }
            stream_ = fdopen(fd, "wb");
            if (stream_ != nullptr) return true;
            ErrnoKept kept;
            ::close(fd);
            discard();
            return false;
        }
    }
    // A device, a pipe, or a file in a folder that takes no new file: written in place.
    stream_ = std::fopen(path_.c_str(), "wb");
    return stream_ != nullptr;
}

bool ReplacingFile::commit() {
    if (stream_ == nullptr) {
        errno = EBADF;
        return false;
    }
    errno = 0;
    bool whole = std::fflush(stream_) == 0 && std::ferror(stream_) == 0;
    int reason = errno != 0 ? errno : EIO;
    if (std::fclose(std::exchange(stream_, nullptr)) != 0 && whole) {
        whole = false;
        reason = errno;
    }
    if (!temporary_.empty()) {
        if (whole && std::rename(temporary_.c_str(), path_.c_str()) != 0) {
            whole = false;
            reason = errno;
        }
        if (!whole) unlink(temporary_.c_str());
        releaseSlot(slot_);
        temporary_.clear();
    }
    if (!whole) errno = reason;
    return whole;
}

void ReplacingFile::discard() {
    ErrnoKept kept;
    if (stream_ != nullptr) std::fclose(std::exchange(stream_, nullptr));
    if (!temporary_.empty()) {
        unlink(temporary_.c_str());
        releaseSlot(slot_);
        temporary_.clear();
    }
}

std::FILE* openHoldingFile() {
    const char* folder = std::getenv("TMPDIR");
    if (folder == nullptr || *folder == '\0') folder = "/tmp";
    const int fd = ::open(folder, O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd < 0) return std::tmpfile();  // a folder or file system without unnamed files
    std::FILE* file = fdopen(fd, "w+b");
    if (file == nullptr) {
        ErrnoKept kept;
        ::close(fd);
    }
    return file;
}

}  // namespace tovan
