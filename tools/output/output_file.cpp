#include "output/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "output/ending_signals.h"

namespace {

std::string errorText(int error) { return std::strerror(error); }

// The mode a newly created file gets: 0666 less the umask.
mode_t newFileMode() {
    const mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

// mkstemp makes the file for its owner alone: the replacement takes the mode
// (and, for root, the owner) of the file it replaces, or what a new file gets.
bool permitAsTheFileItReplaces(int fd, const OutputPlace& place) {
    if (!place.exists) return fchmod(fd, newFileMode()) == 0;
    if (geteuid() == 0 && fchown(fd, place.owner, place.group) != 0) return false;
    return fchmod(fd, place.mode) == 0;
}

std::string openReplacement(OutputFile& output) {
    const std::string pattern = temporaryNameBeside(output.place.path);
    if (pattern.size() >= kTemporaryPathMax) return errorText(ENAMETOOLONG);
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    int fd = -1;
    {
        // Made and recorded as one step: an ending signal in between would leave it behind.
        EndingSignalsHeld held;
        fd = mkostemp(name.data(), O_CLOEXEC);
        if (fd < 0) return errorText(errno);
        output.slot = recordTemporary(name.data());
    }
    output.temporaryPath = name.data();
    if (!permitAsTheFileItReplaces(fd, output.place) || !(output.stream = fdopen(fd, "wb"))) {
        const int saved = errno;
        close(fd);
        abandonOutput(output);
        return errorText(saved);
    }
    return {};
}

std::string openStream(OutputFile& output) {
    const OutputPlace& place = output.place;
    const int fd = place.kind == OutputPlace::Kind::descriptor
                       ? fcntl(place.descriptor, F_DUPFD_CLOEXEC, 0)
                       : open(place.path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return errorText(errno);
    output.stream = fdopen(fd, "wb");
    if (!output.stream) {
        const int saved = errno;
        close(fd);
        return errorText(saved);
    }
    return {};
}

}  // namespace

std::string openOutput(const std::string& name, OutputFile& output) {
    catchEndingSignals();
    output = OutputFile{};
    if (std::string why = findOutputPlace(name, output.place); !why.empty()) return why;
    return output.place.kind == OutputPlace::Kind::replaced ? openReplacement(output) : openStream(output);
}

std::string finishOutput(OutputFile& output) {
    const bool written = std::fflush(output.stream) == 0 && !std::ferror(output.stream);
    const int writeError = errno;
    const bool closed = std::fclose(output.stream) == 0;
    const int closeError = errno;
    output.stream = nullptr;
    if (!written || !closed) {
        abandonOutput(output);
        return errorText(written ? closeError : writeError);
    }
    if (output.temporaryPath.empty()) return {};
    EndingSignalsHeld held;  // renamed and forgotten as one step
    if (std::rename(output.temporaryPath.c_str(), output.place.path.c_str()) != 0) {
        const int saved = errno;
        abandonOutput(output);
        return errorText(saved);
    }
    forgetTemporary(output.slot);
    output.slot = -1;
    output.temporaryPath.clear();
    return {};
}

void abandonOutput(OutputFile& output) {
    if (output.stream) std::fclose(output.stream);
    output.stream = nullptr;
    if (output.temporaryPath.empty()) return;
    EndingSignalsHeld held;
    unlink(output.temporaryPath.c_str());
    forgetTemporary(output.slot);
    output.slot = -1;
    output.temporaryPath.clear();
}

std::string writeOutput(const std::string& name, const std::function<std::string(std::FILE*)>& write,
                        bool& placeFailed) {
    OutputFile output;
    placeFailed = true;
    std::string why = openOutput(name, output);
    if (!why.empty()) return why;
    placeFailed = false;
    why = write(output.stream);
    if (!why.empty()) {
        abandonOutput(output);
        return why;
    }
    return finishOutput(output);
}
