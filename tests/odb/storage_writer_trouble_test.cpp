// The upgrade's writer under ordinary trouble: a full disk, a signal in the
// middle, a leftover of a write that was killed, a write still running. Each
// troubled write runs in a child process, so that what it does to the
// process (a signal, the library's state when it ends) is the child's.

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "e2e.h"
#include "hdf5_handles.h"
#include "odb_Exception.h"
#include "storage.h"
#include "storage_fixtures.h"
#include "storage_writer.h"

namespace {

using odb_detail::upgradeStorage;

/// How a child process ended and what it said.
struct ChildEnd {
    int status = -1;  // exit status, or 128 + signal number
    std::string said;
};

// Pipes take writes this short whole.
void say(int fd, const std::string& text) {
    while (write(fd, text.data(), text.size()) < 0 && errno == EINTR) {
    }
}

std::string readAll(int fd) {
    std::string text;
    char buffer[512];
    for (;;) {
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return text;
        text.append(buffer, static_cast<size_t>(n));
    }
}

int waitFor(pid_t child) {
    int status = 0;
    while (waitpid(child, &status, 0) < 0)
        if (errno != EINTR) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

/// Runs `body` in a child process, which then ends the library (where a
/// file left half closed crashes it) and exits with status 0; what body
/// returns, or the message of the odb_Exception it raises, is what it said.
ChildEnd inChild(const std::function<std::string()>& body) {
    int pipeFds[2];
    if (pipe(pipeFds) != 0) return {};
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        close(pipeFds[0]);
        std::string said;
        try {
            said = body();
        } catch (const odb_Exception& error) {
            said = error.message().CStr();
        }
        say(pipeFds[1], said);
        H5close();
        _exit(0);
    }
    close(pipeFds[1]);
    ChildEnd end;
    end.said = readAll(pipeFds[0]);
    close(pipeFds[0]);
    end.status = child < 0 ? -1 : waitFor(child);
    return end;
}

/// Open objects of the library, of every file.
long openObjects() { return static_cast<long>(H5Fget_obj_count(H5F_OBJ_ALL, H5F_OBJ_ALL)); }

/// A scratch directory with an older database "old.odb" to upgrade into
/// "upgradedOdb.odb".
struct UpgradeDir {
    UpgradeDir() { odbw::writeOdb(source, everyMember(), odbw::kOlderVersion); }
    void expectUpgraded() const {
        expectSameContents(*odb_detail::openStorage(target), everyMember());
        EXPECT_FALSE(dir.exists("upgradedOdb.odb.partial"));
    }
    ScratchDir dir;
    const std::string source = dir.file("old.odb");
    const std::string target = dir.file("upgradedOdb.odb");
    const std::string partial = target + ".partial";
};

// A full disk (a file size limit here, which fails writes alike but works
// without privileges) wherever the write meets it, from the first byte to the
// last: the message says why and where, nothing is left, the earlier copy
// stays, and the library holds nothing open, so the process ends normally.
TEST(StorageWriterTrouble, FullDiskFailsTheWriteCleanlyWhereverItStrikes) {
    UpgradeDir up;
    upgradeStorage(up.source, up.target);
    const auto size = static_cast<rlim_t>(std::filesystem::file_size(up.target));
    up.dir.write("upgradedOdb.odb", "earlier");
    const std::string source = fileBytes(up.source);
    for (const rlim_t limit : {rlim_t{0}, rlim_t{1}, size / 8, size / 2, size - 1}) {
        SCOPED_TRACE("limit " + std::to_string(limit));
        const ChildEnd end = inChild([&] {
            signal(SIGXFSZ, SIG_IGN);
            const rlimit fileSize{limit, limit};
            setrlimit(RLIMIT_FSIZE, &fileSize);
            std::string said;
            try {
                upgradeStorage(up.source, up.target);
            } catch (const odb_Exception& error) {
                said = error.message().CStr();
            }
            return said + "|open " + std::to_string(openObjects());
        });
        EXPECT_EQ(end.status, 0);
        EXPECT_EQ(end.said, up.target + ": cannot be written in " + up.dir.path() +
                                " (File too large)|open 0");
        EXPECT_EQ(up.dir.entries(), (std::vector<std::string>{"old.odb", "upgradedOdb.odb"}));
        EXPECT_EQ(up.dir.read("upgradedOdb.odb"), "earlier");
    }
    EXPECT_EQ(fileBytes(up.source), source);
}

// The complete copy can't take its name (a directory has it): the message
// says why, and the temporary file goes.
TEST(StorageWriterTrouble, CopyThatCannotTakeItsNameIsRemoved) {
    UpgradeDir up;
    std::filesystem::create_directory(up.target);
    try {
        upgradeStorage(up.source, up.target);
        ADD_FAILURE() << "written";
    } catch (const odb_Exception& error) {
        EXPECT_EQ(std::string(error.message().CStr()),
                  up.target + ": cannot be written in " + up.dir.path() + " (Is a directory)");
    }
    EXPECT_EQ(up.dir.entries(), (std::vector<std::string>{"old.odb", "upgradedOdb.odb"}));
    EXPECT_EQ(openObjects(), 0);
}

void raiseSigterm() { raise(SIGTERM); }
void raiseSigint() { raise(SIGINT); }
void raiseSighup() { raise(SIGHUP); }
void raiseSigkill() { raise(SIGKILL); }

/// The disposition of `signal` as a word, for comparing.
std::string handlingOf(int signal) {
    struct sigaction action {};
    sigaction(signal, nullptr, &action);
    if (action.sa_handler == SIG_DFL) return "default";
    if (action.sa_handler == SIG_IGN) return "ignored";
    return "handled";
}

// A signal that ends the process in the middle of the write: the temporary
// file goes with it, the process ends by that signal, and the next write
// succeeds. SIGKILL can't be caught: its leftover is taken over instead.
TEST(StorageWriterTrouble, SignalInTheMiddleLeavesNothingThatStopsTheNextWrite) {
    struct Case {
        const char* what;
        void (*hook)();
        int signal;
        bool leftover;
    } cases[] = {
        {"SIGTERM", raiseSigterm, SIGTERM, false},
        {"SIGINT", raiseSigint, SIGINT, false},
        {"SIGHUP", raiseSighup, SIGHUP, false},
        {"SIGKILL", raiseSigkill, SIGKILL, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UpgradeDir up;
        const ChildEnd end = inChild([&] {
            odb_detail::afterOutputWritten = c.hook;
            upgradeStorage(up.source, up.target);
            return std::string("not stopped");
        });
        EXPECT_EQ(end.status, 128 + c.signal);
        EXPECT_EQ(end.said, "");
        EXPECT_EQ(up.dir.exists("upgradedOdb.odb.partial"), c.leftover);
        EXPECT_FALSE(up.dir.exists("upgradedOdb.odb"));
        upgradeStorage(up.source, up.target);
        up.expectUpgraded();
    }
}

void stopTheWrite() { throw odb_Exception(odb_String("stopped")); }

// The removal takes its signals only while the file exists: after a write and
// after a failed one (which leaves nothing open in the library) each signal
// has the handling it had, and one that the process ignores (as under nohup)
// stays ignored throughout.
TEST(StorageWriterTrouble, SignalHandlingIsGivenBackAndIgnoredSignalsStayIgnored) {
    UpgradeDir up;
    const ChildEnd end = inChild([&] {
        signal(SIGHUP, SIG_IGN);
        std::string said;
        auto handling = [&] {
            said += handlingOf(SIGTERM) + " " + handlingOf(SIGINT) + " " + handlingOf(SIGHUP) + ";";
        };
        odb_detail::afterOutputWritten = raiseSighup;
        upgradeStorage(up.source, up.target);
        handling();
        odb_detail::afterOutputWritten = stopTheWrite;
        try {
            upgradeStorage(up.source, up.dir.file("again.odb"));
        } catch (const odb_Exception& error) {
            said += error.message().CStr() + std::string(", open ") +
                    std::to_string(openObjects()) + ": ";
            handling();
        }
        return said;
    });
    EXPECT_EQ(end.status, 0);
    EXPECT_EQ(end.said, "default default ignored;stopped, open 0: default default ignored;");
    up.expectUpgraded();
    EXPECT_EQ(up.dir.entries(), (std::vector<std::string>{"old.odb", "upgradedOdb.odb"}));
}

// The write holds its file locked: a second write that finds it meanwhile is
// refused, and takes nothing over; the first finishes.
int toParent = -1;
int fromParent = -1;

void pauseOnce() {
    static bool paused = false;
    if (paused) return;
    paused = true;
    say(toParent, "w");
    char go;
    while (read(fromParent, &go, 1) < 0 && errno == EINTR) {
    }
}

TEST(StorageWriterTrouble, FileOfALiveWriteIsNotTakenOver) {
    UpgradeDir up;
    int upward[2], downward[2];
    ASSERT_EQ(pipe(upward), 0);
    ASSERT_EQ(pipe(downward), 0);
    std::fflush(nullptr);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        toParent = upward[1];
        fromParent = downward[0];
        odb_detail::afterOutputWritten = pauseOnce;
        try {
            upgradeStorage(up.source, up.target);
        } catch (...) {
            _exit(1);
        }
        _exit(0);
    }
    close(upward[1]);
    close(downward[0]);
    char writing;
    ASSERT_EQ(read(upward[0], &writing, 1), 1);  // the child is in the middle of its write
    try {
        upgradeStorage(up.source, up.target);
        ADD_FAILURE() << "written";
    } catch (const odb_Exception& error) {
        EXPECT_EQ(std::string(error.message().CStr()),
                  up.partial + ": is being written by another process (it holds the file's lock)");
    }
    EXPECT_TRUE(up.dir.exists("upgradedOdb.odb.partial"));
    EXPECT_FALSE(up.dir.exists("upgradedOdb.odb"));
    say(downward[1], "g");
    close(downward[1]);
    close(upward[0]);
    EXPECT_EQ(waitFor(child), 0);
    up.expectUpgraded();
}

// Only an earlier write's leftover is taken over: a regular file of one link
// that is not the database being read. Anything else of that name stays as it
// is and stops the write.
TEST(StorageWriterTrouble, OnlyALeftoverIsTakenOver) {
    struct Case {
        const char* what;
        std::function<void(const UpgradeDir&)> make;
        bool takenOver;
    } cases[] = {
        {"an empty file", [](const UpgradeDir& u) { u.dir.write("upgradedOdb.odb.partial", ""); },
         true},
        {"half a database",
         [](const UpgradeDir& u) {
             u.dir.write("upgradedOdb.odb.partial", fileBytes(u.source).substr(0, 3000));
         },
         true},
        {"a directory", [](const UpgradeDir& u) { std::filesystem::create_directory(u.partial); },
         false},
        {"a link to a file",
         [](const UpgradeDir& u) {
             u.dir.write("other.txt", "someone's\n");
             std::filesystem::create_symlink("other.txt", u.partial);
         },
         false},
        {"a hard link to the database being read",
         [](const UpgradeDir& u) { std::filesystem::create_hard_link(u.source, u.partial); },
         false},
        {"a hard link to another file",
         [](const UpgradeDir& u) {
             u.dir.write("other.txt", "someone's\n");
             std::filesystem::create_hard_link(u.dir.file("other.txt"), u.partial);
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UpgradeDir up;
        c.make(up);
        const std::string source = fileBytes(up.source);
        if (c.takenOver) {
            upgradeStorage(up.source, up.target);
            up.expectUpgraded();
            continue;
        }
        const std::vector<std::string> before = up.dir.entries();
        try {
            upgradeStorage(up.source, up.target);
            ADD_FAILURE() << "written";
        } catch (const odb_Exception& error) {
            EXPECT_EQ(std::string(error.message().CStr()),
                      up.partial +
                          ": already exists; the copy is written only into a new file "
                          "of this name (move it away)");
        }
        EXPECT_EQ(up.dir.entries(), before);
        EXPECT_EQ(fileBytes(up.source), source);
        EXPECT_EQ(openObjects(), 0);
    }
}

}  // namespace
