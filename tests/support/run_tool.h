// Runs one of the programs with its arguments, no shell between, and keeps what it wrote and how
// it ended.
#pragma once

#include <cerrno>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#ifdef _WIN32
#include <functional>
#include <thread>
#include <windows.h>
#else
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;
#endif

struct ToolRun {
    int exitCode = -1; // -1 when the program did not start or a signal ended it
    std::string out, err;
    std::string command; // the program and its arguments, for failure messages
};

// An argument list written as one line, split at spaces (no quoting, as no caller needs it).
inline std::vector<std::string> words(const std::string& line) {
    std::vector<std::string> list;
    std::istringstream in(line);
    for (std::string word; in >> word;)
        list.push_back(word);
    return list;
}

#ifdef _WIN32
// One argument as the C runtime's command-line parser reads it back.
inline std::string quotedArgument(const std::string& a) {
    if (!a.empty() && a.find_first_of(" \t\"") == std::string::npos) return a;
    std::string q = "\"";
    size_t slashes = 0;
    for (char c : a) {
        if (c == '\\') {
            ++slashes;
            continue;
        }
        q.append(c == '"' ? slashes * 2 + 1 : slashes, '\\');
        slashes = 0;
        q += c;
    }
    q.append(slashes * 2, '\\');
    return q + "\"";
}

inline ToolRun runTool(const std::string& program, const std::vector<std::string>& arguments,
                       const std::vector<std::string>& environment = {}) {
    ToolRun run;
    run.command = program;
    std::string line = quotedArgument(program);
    for (const std::string& a : arguments) {
        line += " " + quotedArgument(a);
        run.command += " " + a;
    }

    std::string block;
    for (const std::string& e : environment)
        block += e + '\0';
    char* strings = GetEnvironmentStringsA();
    for (const char* e = strings; *e; e += std::strlen(e) + 1) {
        bool replaced = false;
        for (const std::string& set : environment) {
            const size_t name = set.find('=') + 1;
            replaced = replaced || _strnicmp(e, set.c_str(), name) == 0;
        }
        if (!replaced) block += std::string(e) + '\0';
    }
    FreeEnvironmentStringsA(strings);
    block += '\0';

    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE outRead, outWrite, errRead, errWrite;
    if (!CreatePipe(&outRead, &outWrite, &inherit, 0)) return run;
    if (!CreatePipe(&errRead, &errWrite, &inherit, 0)) {
        CloseHandle(outRead);
        CloseHandle(outWrite);
        return run;
    }
    SetHandleInformation(outRead, HANDLE_FLAG_INHERIT, 0);
    SetHandleInformation(errRead, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOA start{};
    start.cb = sizeof start;
    start.dwFlags = STARTF_USESTDHANDLES;
    start.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    start.hStdOutput = outWrite;
    start.hStdError = errWrite;
    PROCESS_INFORMATION process{};
    const bool started = CreateProcessA(program.c_str(), line.data(), nullptr, nullptr, TRUE, 0,
                                        block.data(), nullptr, &start, &process);
    CloseHandle(outWrite);
    CloseHandle(errWrite);
    // Both pipes read together, so that a program filling one while the other waits cannot stall.
    auto drain = [](HANDLE pipe, std::string& into) {
        char buffer[4096];
        DWORD got = 0;
        while (ReadFile(pipe, buffer, sizeof buffer, &got, nullptr) && got > 0)
            into.append(buffer, got);
    };
    std::thread errors(drain, errRead, std::ref(run.err));
    drain(outRead, run.out);
    errors.join();
    CloseHandle(outRead);
    CloseHandle(errRead);
    if (!started) {
        run.err = "cannot start " + program;
        return run;
    }
    // Text written in text mode ends its lines with CR LF; the callers compare lines.
    for (std::string* text : {&run.out, &run.err})
        for (size_t at = 0; (at = text->find("\r\n", at)) != std::string::npos;)
            text->erase(at, 1);
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD code = 0;
    if (GetExitCodeProcess(process.hProcess, &code)) run.exitCode = int(code);
    CloseHandle(process.hProcess);
    CloseHandle(process.hThread);
    return run;
}
#else
// `environment` holds "NAME=value" entries set for the program on top of this process's own.
inline ToolRun runTool(const std::string& program, const std::vector<std::string>& arguments,
                       const std::vector<std::string>& environment = {}) {
    ToolRun run;
    run.command = program;
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& a : arguments) {
        argv.push_back(const_cast<char*>(a.c_str()));
        run.command += " " + a;
    }
    argv.push_back(nullptr);

    std::vector<char*> envp;
    for (const std::string& e : environment)
        envp.push_back(const_cast<char*>(e.c_str()));
    for (char** e = environ; *e; ++e) {
        bool replaced = false;
        for (const std::string& set : environment) {
            const size_t name = set.find('=') + 1;
            replaced = replaced || std::strncmp(*e, set.c_str(), name) == 0;
        }
        if (!replaced) envp.push_back(*e);
    }
    envp.push_back(nullptr);

    int outPipe[2], errPipe[2];
    if (pipe2(outPipe, O_CLOEXEC) != 0) return run;
    if (pipe2(errPipe, O_CLOEXEC) != 0) {
        close(outPipe[0]);
        close(outPipe[1]);
        return run;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, outPipe[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, errPipe[1], STDERR_FILENO);
    pid_t child = -1;
    const int spawned =
        posix_spawn(&child, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(outPipe[1]);
    close(errPipe[1]);

    // Both pipes read together, so that a program filling one while the other waits cannot stall.
    pollfd fds[2] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}};
    std::string* into[2] = {&run.out, &run.err};
    int open = 2;
    while (spawned == 0 && open > 0) {
        if (poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || fds[i].revents == 0) continue;
            char buffer[4096];
            const ssize_t got = read(fds[i].fd, buffer, sizeof buffer);
            if (got > 0) {
                into[i]->append(buffer, size_t(got));
            } else if (got == 0 || errno != EINTR) {
                fds[i].fd = -1;
                --open;
            }
        }
    }
    close(outPipe[0]);
    close(errPipe[0]);
    if (spawned != 0) {
        run.err = "cannot start " + program + ": " + std::strerror(spawned);
        return run;
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0)
        if (errno != EINTR) return run;
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}
#endif
