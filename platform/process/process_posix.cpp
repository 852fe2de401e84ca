// POSIX hands a program its arguments and standard streams as they are: nothing to adopt.
#include "platform/process/process.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <initializer_list>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// posix_spawn takes the child's environment explicitly, so the values set by setEnvironmentDefault
// reach children through this.
extern char** environ;

void adoptProcessStart(int&, char**&) {}

void catchEndingSignals(void (*handler)(int)) {
    // The flags stay zero: without SA_RESETHAND the handler remains for a second signal, and
    // without SA_RESTART a blocked waitpid returns with EINTR, which waitProcess retries.
    struct sigaction action = {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    for (int signal : {SIGINT, SIGTERM, SIGHUP})
        sigaction(signal, &action, nullptr);
}

const char* endingSignalName(int signal) {
    return signal == SIGINT ? "Ctrl-C" : signal == SIGTERM ? "SIGTERM" : "SIGHUP";
}

std::string ownProgramPath() {
    std::error_code failed;
    std::filesystem::path path = std::filesystem::read_symlink("/proc/self/exe", failed);
    return failed ? std::string() : path.string();
}

bool startProcess(const std::vector<std::string>& arguments, const std::string& log,
                  ChildProcess& child, std::string& error) {
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    // The pointers borrow from the caller's strings, which outlive the spawn call; the null ends
    // the list.
    argv.push_back(nullptr);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    // These file actions run in the child, so this program's own streams stay as they are.
    posix_spawn_file_actions_addopen(&files, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&files, STDERR_FILENO, log.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    // Group 0 means a new group whose id is the child's own process id.
    posix_spawnattr_setpgroup(&attributes, 0);
    pid_t pid = -1;
    // posix_spawn returns the error number itself, hence strerror on the result and not on errno.
    const int failed =
        posix_spawn(&pid, arguments.at(0).c_str(), &files, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&files);
    posix_spawnattr_destroy(&attributes);
    if (failed) {
        error = "cannot start " + arguments[0] + " (" + std::strerror(failed) + ")";
        return false;
    }
    child.id = pid;
    return true;
}

void signalProcess(const ChildProcess& child, int signal) {
    // The check matters: kill would take 0 as this program's own group and -1 as every process it
    // may signal.
    if (child.id > 0) kill(pid_t(child.id), signal);
}

namespace {

// A child that exits with 3 gives 3; one ended by SIGTERM (15) gives 143.
int exitCodeOf(int status) {
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

} // namespace

bool processEnded(ChildProcess& child, int& code) {
    if (child.id <= 0) {
        code = -1;
        return true;
    }
    int status = 0;
    const pid_t ended = waitpid(pid_t(child.id), &status, WNOHANG);
    // 0 means still running; an interrupted call counts as that too, and the caller asks again.
    if (ended == 0 || (ended < 0 && errno == EINTR)) return false;
    code = ended < 0 ? -1 : exitCodeOf(status);
    // Once reaped, the id may go to another process, so it is forgotten here.
    child.id = -1;
    return true;
}

int waitProcess(ChildProcess& child) {
    if (child.id <= 0) return -1; // waited for already; waitpid would take any child for it
    int status = 0;
    while (waitpid(pid_t(child.id), &status, 0) < 0)
        if (errno != EINTR) return -1;
    child.id = -1;
    return exitCodeOf(status);
}

// The id is recorded on the first call; if the parent has ended before that, the adopter is taken
// for the parent.
bool parentProcessEnded() {
    // An orphan is handed to another process (init or a subreaper), its parent's id changes.
    static const pid_t parent = getppid();
    return getppid() != parent;
}

void setEnvironmentDefault(const char* name, const std::string& value) {
    // The final 0 keeps a value already set, even an empty one.
    setenv(name, value.c_str(), 0);
}
