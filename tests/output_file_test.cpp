// The tools' output files: a replaced file appears whole or not at all, with
// the mode a user expects, whatever ends the process; links, streams and the
// things that are not files are each treated as their own kind.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <linux/loop.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "output/output_file.h"
#include "output/output_place.h"
#include "scene_support.h"

namespace fs = std::filesystem;

namespace {

std::vector<std::string> namesIn(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

std::string contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

mode_t modeOf(const std::string& path) {
    struct stat status {};
    return stat(path.c_str(), &status) == 0 ? status.st_mode & 0777 : 0;
}

// The wait status, or -1 once the child has run `seconds` without ending (it
// is then killed): a child that hangs fails the test, never holds it up.
int waitAtMost(pid_t child, int seconds) {
    int status = 0;
    for (int i = 0; i < seconds * 1000; ++i) {
        if (waitpid(child, &status, WNOHANG) == child) return status;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    kill(child, SIGKILL);
    waitpid(child, &status, 0);
    return -1;
}

std::string written(const std::string& name, const std::string& bytes) {
    bool placeFailed = false;
    return writeOutput(name, [&](std::FILE* file) {
        std::fputs(bytes.c_str(), file);
        return std::string();
    }, placeFailed);
}

class OutputFiles : public ::testing::Test {
protected:
    scene_support::WorkingFolder folder;
};

TEST_F(OutputFiles, AppearOnlyWhenFinishedWithTheModeOfANewFile) {
    struct Case {
        mode_t umask, mode;
    };
    for (const Case c : {Case{022, 0644}, Case{077, 0600}, Case{027, 0640}}) {
        const mode_t previous = umask(c.umask);
        OutputFile output;
        ASSERT_EQ(openOutput("clip.gif", output), "");
        std::fputs("GIF89a", output.stream);
        EXPECT_EQ(namesIn(".").size(), 1u);
        EXPECT_FALSE(fs::exists("clip.gif")) << "not under its name before it is whole";
        ASSERT_EQ(finishOutput(output), "");
        umask(previous);
        EXPECT_EQ(namesIn("."), std::vector<std::string>{"clip.gif"});
        EXPECT_EQ(contents("clip.gif"), "GIF89a");
        EXPECT_EQ(modeOf("clip.gif"), c.mode) << "umask " << c.umask;
        fs::remove("clip.gif");
    }
}

TEST_F(OutputFiles, AReplacedFileStaysAsItWasUntilTheNewOneIsWholeAndKeepsItsMode) {
    scene_support::writeFile("clip.gif", "old");
    chmod("clip.gif", 0600);  // private: the new one must not be readable by all
    OutputFile output;
    ASSERT_EQ(openOutput("clip.gif", output), "");
    std::fputs("half", output.stream);
    abandonOutput(output);
    EXPECT_EQ(namesIn("."), std::vector<std::string>{"clip.gif"});
    EXPECT_EQ(contents("clip.gif"), "old");

    bool placeFailed = true;
    EXPECT_EQ(writeOutput("clip.gif", [](std::FILE* file) {
        std::fputs("half", file);
        return std::string("disk full");
    }, placeFailed), "disk full");
    EXPECT_FALSE(placeFailed) << "the write failed, not the place";
    EXPECT_EQ(contents("clip.gif"), "old");

    EXPECT_EQ(written("clip.gif", "new"), "");
    EXPECT_EQ(namesIn("."), std::vector<std::string>{"clip.gif"});
    EXPECT_EQ(contents("clip.gif"), "new");
    EXPECT_EQ(modeOf("clip.gif"), 0600u);
}

TEST_F(OutputFiles, ALinkIsFollowedAndItsTargetReplacedTheLinkKept) {
    fs::create_directory("sub");
    scene_support::writeFile("sub/target.png", "old");
    fs::create_symlink("sub/target.png", "link.png");
    fs::create_symlink("link.png", "link-to-link.png");
    fs::create_symlink("sub/new.png", "dangling.png");
    fs::create_symlink("loop-b.png", "loop-a.png");
    fs::create_symlink("loop-a.png", "loop-b.png");
    // A relative target is read from the link's own folder, not from here.
    fs::create_directory("links");
    fs::create_symlink("../sub/target.png", "links/up.png");
    fs::create_symlink("beside.png", "sub/beside-link.png");
    EXPECT_EQ(written("links/up.png", "zero"), "");
    EXPECT_EQ(contents("sub/target.png"), "zero");
    EXPECT_EQ(written("sub/beside-link.png", "new"), "");
    EXPECT_EQ(contents("sub/beside.png"), "new");
    EXPECT_FALSE(fs::exists("beside.png")) << "made beside the working folder, not the link";
    EXPECT_EQ(written("link.png", "one"), "");
    EXPECT_EQ(contents("sub/target.png"), "one");
    EXPECT_EQ(written("link-to-link.png", "two"), "");
    EXPECT_EQ(contents("sub/target.png"), "two");
    EXPECT_EQ(written("dangling.png", "three"), "") << "the target a link names is made";
    EXPECT_EQ(contents("sub/new.png"), "three");
    EXPECT_NE(written("loop-a.png", "four"), "");
    for (const char* link : {"link.png", "link-to-link.png", "dangling.png", "loop-a.png", "loop-b.png", "links/up.png",
                             "sub/beside-link.png"}) {
        EXPECT_TRUE(fs::is_symlink(link)) << link;
    }
    EXPECT_EQ(fs::read_symlink("link.png"), "sub/target.png");
    EXPECT_EQ(namesIn("sub"), (std::vector<std::string>{"beside-link.png", "beside.png", "new.png", "target.png"}))
        << "no temporary file left";
}

TEST_F(OutputFiles, RefuseWhatCannotBeWrittenAndPutNothingInItsPlace) {
    fs::create_directory("folder");
    fs::create_symlink("folder", "folder-link");
    scene_support::writeFile("plain", "text");
    const int unix = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strcpy(address.sun_path, "socket");
    ASSERT_EQ(bind(unix, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    struct Case {
        const char* name;
        const char* why;
    };
    const Case cases[] = {
        {"missing/clip.gif", "No such file or directory"},
        {"folder", "it is a folder"},
        {"folder/", "not a file name"},
        {"folder-link", "it is a folder"},
        {"plain/clip.gif", "Not a directory"},
        {"", "not a file name"},
        {"socket", "it is a socket"},
    };
    for (const Case& c : cases) {
        OutputFile output;
        EXPECT_NE(openOutput(c.name, output).find(c.why), std::string::npos) << c.name;
        EXPECT_EQ(output.stream, nullptr) << c.name;
    }
    close(unix);
    EXPECT_TRUE(fs::is_empty("folder"));
    EXPECT_TRUE(fs::is_socket("socket"));
    EXPECT_EQ(namesIn("."), (std::vector<std::string>{"folder", "folder-link", "plain", "socket"}));
}

// However the process ends before the file is finished, the temporary file
// goes with it, and the process ends as the signal would have ended it.
TEST_F(OutputFiles, LeaveNothingBehindOnExitOrAnEndingSignal) {
    for (int ending : {0, SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            const rlimit noCore{0, 0};  // SIGQUIT's default writes one
            setrlimit(RLIMIT_CORE, &noCore);
            OutputFile texture, preview;
            if (!openOutput("texture.png", texture).empty() || !openOutput("preview.png", preview).empty()) _exit(3);
            std::fputs("partial", texture.stream);
            std::fflush(texture.stream);
            if (ending) raise(ending);
            std::exit(2);
        }
        const int status = waitAtMost(child, 10);
        ASSERT_NE(status, -1) << "still running 10 s after " << ending;
        if (ending) {
            EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == ending) << "ends by its signal " << ending;
        } else {
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2);
        }
        EXPECT_TRUE(namesIn(".").empty()) << "ending " << ending;
    }
}

// A signal that arrives while the temporary file is being made still finds it
// recorded: the file is made and recorded as one step. A child makes and
// removes files as fast as it can and is stopped at a random moment.
TEST_F(OutputFiles, ASignalWhileAFileIsMadeLeavesNothingBehind) {
    std::mt19937 random(5);
    for (int run = 0; run < 60; ++run) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            for (;;) {
                OutputFile output;
                if (!openOutput("frame.png", output).empty()) _exit(3);
                abandonOutput(output);
            }
        }
        std::this_thread::sleep_for(std::chrono::microseconds(2000 + random() % 3000));
        kill(child, SIGTERM);
        const int status = waitAtMost(child, 10);
        ASSERT_NE(status, -1);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << "run " << run;
        ASSERT_TRUE(namesIn(".").empty()) << "run " << run << ": a temporary file was left";
    }
}

// As under nohup: the child is started with the signal ignored, and so it stays.
TEST_F(OutputFiles, ASignalIgnoredFromTheStartStaysIgnored) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        signal(SIGHUP, SIG_IGN);
        OutputFile output;
        if (!openOutput("clip.gif", output).empty()) _exit(3);
        raise(SIGHUP);
        _exit(finishOutput(output).empty() ? 0 : 4);
    }
    const int status = waitAtMost(child, 10);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by SIGHUP";
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(namesIn("."), std::vector<std::string>{"clip.gif"});
}

// Names up to the longest a folder takes: the temporary name beside them is
// cut to fit, and is still found and removed.
TEST_F(OutputFiles, NamesUpToTheLongestAreWritten) {
    for (std::size_t length : {1, 247, 248, 250, 254, 255}) {
        const std::string name(length, 'n');
        EXPECT_EQ(written(name, "whole"), "") << length;
        EXPECT_EQ(contents(name), "whole") << length;
        EXPECT_EQ(namesIn("."), std::vector<std::string>{name}) << length;
        fs::remove(name);
    }
    const std::string tooLong(NAME_MAX + 1, 'n');
    EXPECT_EQ(written(tooLong, "x"), "File name too long");
    // A name of letters of two bytes is cut between letters, never inside one.
    std::string letters;
    while (letters.size() < 254) letters += "\xc3\xa4";  // ä
    const std::string temporary = fs::path(temporaryNameBeside("d/" + letters)).filename();
    EXPECT_LE(temporary.size(), static_cast<std::size_t>(NAME_MAX));
    EXPECT_EQ(temporary.substr(0, 3), ".\xc3\xa4");
    EXPECT_EQ(temporary.substr(temporary.size() - 9), "\xc3\xa4.XXXXXX");
}

// In a child whose standard output is `path`: what `name` becomes when written.
int writeWithStandardOutput(const std::string& path, const std::string& name, const std::string& bytes) {
    const pid_t child = fork();
    if (child == 0) {
        if (!std::freopen(path.c_str(), "w", stdout)) _exit(3);
        _exit(written(name, bytes).empty() ? 0 : 4);
    }
    const int status = waitAtMost(child, 10);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The same with standard output a pipe: what came through it.
std::string writtenThroughAPipe(const std::string& name, const std::string& bytes) {
    int ends[2];
    if (pipe(ends) != 0) return "no pipe";
    const pid_t child = fork();
    if (child == 0) {
        dup2(ends[1], STDOUT_FILENO);
        close(ends[0]);
        close(ends[1]);
        _exit(written(name, bytes).empty() ? 0 : 4);
    }
    close(ends[1]);
    std::string got;
    char buffer[256];
    for (ssize_t n; (n = read(ends[0], buffer, sizeof buffer)) > 0;) got.append(buffer, static_cast<std::size_t>(n));
    close(ends[0]);
    const int status = waitAtMost(child, 10);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? got : "status " + std::to_string(status);
}

ino_t inodeOf(const std::string& path) {
    struct stat status {};
    return stat(path.c_str(), &status) == 0 ? status.st_ino : 0;
}

TEST_F(OutputFiles, StandardOutputAndDevicesAreWrittenInPlaceNeverReplaced) {
    // The file the shell opened for standard output gets the bytes itself.
    scene_support::writeFile("out.gif", "");
    const ino_t shellsFile = inodeOf("out.gif");
    for (const char* name : {"-", "/dev/stdout", "/dev/fd/1", "/proc/self/fd/1"}) {
        EXPECT_EQ(writeWithStandardOutput("out.gif", name, name), 0) << name;
        EXPECT_EQ(contents("out.gif"), name);
        EXPECT_EQ(inodeOf("out.gif"), shellsFile) << name << ": written in place, not replaced";
        EXPECT_EQ(writtenThroughAPipe(name, "piped"), "piped") << name;
    }
    EXPECT_TRUE(fs::is_symlink("/dev/stdout"));

    // Nodes of the machine's own null and full devices, made here: a fault
    // that replaced them must not take the machine's /dev/null with it.
    if (mknod("null", S_IFCHR | 0666, makedev(1, 3)) == 0 && mknod("full", S_IFCHR | 0666, makedev(1, 7)) == 0) {
        EXPECT_EQ(written("null", "nothing"), "");
        EXPECT_TRUE(fs::is_character_file("null"));
        EXPECT_EQ(written("full", "too much"), "No space left on device");
        EXPECT_TRUE(fs::is_character_file("full"));
        fs::remove("null");
        fs::remove("full");
    }

    ASSERT_EQ(mkfifo("pipe", 0600), 0);
    std::string read;
    std::thread reader([&] { read = contents("pipe"); });
    EXPECT_EQ(written("pipe", "through"), "");
    reader.join();
    EXPECT_EQ(read, "through");
    EXPECT_TRUE(fs::is_fifo("pipe"));
    EXPECT_EQ(namesIn("."), (std::vector<std::string>{"out.gif", "pipe"})) << "no temporary file left";
}

// A disk is refused and left as it was. The disk is a loop device over a
// file of the test's own, so that a fault writes only to that file.
TEST_F(OutputFiles, ADiskIsRefusedAndLeftAsItWas) {
    const std::string before(65536, 'd');
    scene_support::writeFile("disk.img", before);
    const int control = open("/dev/loop-control", O_RDWR | O_CLOEXEC);
    if (control < 0) GTEST_SKIP() << "no loop device can be made here (/dev/loop-control: " << std::strerror(errno) << ")";
    const int backing = open("disk.img", O_RDWR | O_CLOEXEC);
    int loop = -1;
    // Another process may take the free device first: asked again.
    for (int tries = 0; loop < 0 && tries < 20; ++tries) {
        const int number = ioctl(control, LOOP_CTL_GET_FREE);
        if (number < 0 || mknod("disk", S_IFBLK | 0600, makedev(7, number)) != 0) break;
        loop = open("disk", O_RDWR | O_CLOEXEC);
        if (loop >= 0 && ioctl(loop, LOOP_SET_FD, backing) != 0) close(loop), loop = -1;
        if (loop < 0) fs::remove("disk");
    }
    close(control);
    close(backing);
    if (loop < 0) GTEST_SKIP() << "no loop device can be attached here (needs root)";
    EXPECT_NE(written("disk", "overwritten").find("it is a disk"), std::string::npos);
    EXPECT_TRUE(fs::is_block_file("disk"));
    ioctl(loop, LOOP_CLR_FD);
    close(loop);
    EXPECT_EQ(contents("disk.img"), before);
    EXPECT_EQ(namesIn("."), (std::vector<std::string>{"disk", "disk.img"})) << "no temporary file left";
}

// A rename that fails (onto a file made immutable, chattr +i) fails the
// write: the file stays as it was, and no temporary file is left beside it.
TEST_F(OutputFiles, AFailedRenameIsReportedAndLeavesNothingBehind) {
    scene_support::writeFile("clip.gif", "old");
    struct Immutable {
        explicit Immutable(const char* path) : fd(open(path, O_RDONLY | O_CLOEXEC)) { set(true); }
        ~Immutable() {
            if (made) set(false);
            close(fd);
        }
        void set(bool on) {
            int flags = 0;
            if (ioctl(fd, FS_IOC_GETFLAGS, &flags) != 0) return;
            flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
            made = ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0 && on;
        }
        int fd;
        bool made = false;
    } immutable("clip.gif");
    if (!immutable.made) {
        GTEST_SKIP() << "no file can be made immutable here (" << std::strerror(errno)
                     << "): it takes root and a filesystem with chattr +i";
    }
    bool placeFailed = true;
    EXPECT_EQ(writeOutput("clip.gif", [](std::FILE* file) {
        std::fputs("new", file);
        return std::string();
    }, placeFailed), "Operation not permitted");
    EXPECT_FALSE(placeFailed) << "the place was fine; renaming onto it failed";
    EXPECT_EQ(contents("clip.gif"), "old");
    EXPECT_EQ(namesIn("."), std::vector<std::string>{"clip.gif"}) << "no temporary file left";
}

// Inode numbers repeat from one filesystem to the next: two fresh tmpfs
// mounts, in a mount namespace of a child's own, give their first files the
// same one.
TEST_F(OutputFiles, FilesOfTheSameInodeOnTwoFilesystemsAreTwoFiles) {
    fs::create_directory("a");
    fs::create_directory("b");
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) _exit(10);
        if (mount("tmpfs", "a", "tmpfs", 0, "size=64k") != 0 || mount("tmpfs", "b", "tmpfs", 0, "size=64k") != 0) _exit(10);
        scene_support::writeFile("a/photo.jpg", "one");
        scene_support::writeFile("b/photo.jpg", "two");
        if (inodeOf("a/photo.jpg") != inodeOf("b/photo.jpg")) _exit(11);
        _exit(sameFile("a/photo.jpg", "b/photo.jpg") ? 1 : 0);
    }
    const int status = waitAtMost(child, 10);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 10) GTEST_SKIP() << "no filesystem can be mounted here (it takes root)";
    if (WEXITSTATUS(status) == 11) GTEST_SKIP() << "two fresh tmpfs mounts number their files differently here";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "two files of the same inode on two filesystems taken as one";
}

TEST_F(OutputFiles, TheSameFileIsKnownThroughLinksOfEitherKind) {
    scene_support::writeFile("photo.jpg", "picture");
    scene_support::writeFile("other.jpg", "picture");
    fs::create_symlink("photo.jpg", "soft.jpg");
    fs::create_hard_link("photo.jpg", "hard.jpg");
    EXPECT_TRUE(sameFile("photo.jpg", "photo.jpg"));
    EXPECT_TRUE(sameFile("soft.jpg", "photo.jpg"));
    EXPECT_TRUE(sameFile("photo.jpg", "hard.jpg"));
    EXPECT_TRUE(sameFile("./photo.jpg", folder.path() + "/photo.jpg"));
    EXPECT_FALSE(sameFile("other.jpg", "photo.jpg")) << "equal bytes are not the same file";
    EXPECT_FALSE(sameFile("new.png", "photo.jpg"));
    EXPECT_FALSE(sameFile("-", "-")) << "standard input and output";
}

}  // namespace
