/*
 * Runs one program as a forked child and measures it. The parent builds argv, forks, and the child
 * sends standard output to /dev/null and standard error into a pipe before exec. The parent drains
 * that pipe to end of file, then reaps the child with wait4 for its resource usage and exit
 * status. If pipe, fork or wait4 fails, the measurements keep their defaults and exitCode stays
 * -1.
 */
#include "bench/ChildRun.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <string>
#include <vector>

namespace qvsearch::bench {

namespace {

// A timeval as milliseconds: 1 s and 2500 µs give 1002.5.
double Milliseconds(const timeval& time) {
    return static_cast<double>(time.tv_sec) * 1e3 + static_cast<double>(time.tv_usec) / 1e3;
}

// Everything written to descriptor until its last writer closes it.
QByteArray ReadAll(int descriptor) {
    QByteArray text;
    char buffer[4096];
    for (;;) {
        // An interrupted read loops again; end of file or any other error ends the text.
        const ssize_t count = read(descriptor, buffer, sizeof buffer);
        if (count > 0) {
            text.append(buffer, count);
        } else if (count == 0 || errno != EINTR) {
            return text;
        }
    }
}

}  // namespace

ChildRun::Result ChildRun::Run(const QString& program, const QStringList& arguments) {
    // Everything the child needs is prepared before fork: only async-signal-safe calls follow.
    std::vector<std::string> texts{program.toStdString()};
    for (const QString& argument : arguments) texts.push_back(argument.toStdString());
    std::vector<char*> argv;
    // argv points into the buffers of texts, so texts must stay unchanged until execv.
    for (std::string& text : texts) argv.push_back(text.data());
    argv.push_back(nullptr);

    Result result;
    int errorPipe[2];
    if (pipe2(errorPipe, O_CLOEXEC) != 0) return result;
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid < 0) {
        close(errorPipe[0]);
        close(errorPipe[1]);
        return result;
    }
    if (pid == 0) {
        const int null = open("/dev/null", O_WRONLY);
        if (null >= 0) dup2(null, STDOUT_FILENO);
        dup2(errorPipe[1], STDERR_FILENO);  // the copy is not closed on exec
        execv(argv[0], argv.data());
        // Reached only when execv fails.
        _exit(127);
    }
    // The parent drops its write end first because ReadAll sees end of file only once every writer
    // has closed. Draining before wait4 keeps a child that fills the pipe from blocking while the
    // parent waits.
    close(errorPipe[1]);
    result.errorText = ReadAll(errorPipe[0]);
    close(errorPipe[0]);
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid) return result;
    // Runs from before fork to after the reap, so it includes fork, exec and the drain.
    result.elapsedMs =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    result.peakKib = usage.ru_maxrss;
    result.cpuMs = Milliseconds(usage.ru_utime) + Milliseconds(usage.ru_stime);
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

}  // namespace qvsearch::bench
