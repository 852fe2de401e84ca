/*
 * Adapts the program's UTF-8 strings to the wide Win32 calls, and runs its start, its children and
 * its signals through them. A child is held by its process handle: startProcess obtains it, and
 * processEnded and waitProcess both close it through endedCode once the child has ended. A null
 * handle then marks the child as gone, so a later signal does nothing and a later wait gives -1.
 * The rebuilt arguments and the signal handler live in file-level variables because they are used
 * long after the calls that set them have returned.
 */
#include "platform/process/process.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <string>
#include <vector>

#include <windows.h>

#include <shellapi.h>
#include <tlhelp32.h>

namespace {

// Owns the text that argv points into after adoptProcessStart, so it must stay unchanged for the
// rest of the run. The parameter of startProcess hides it there.
std::vector<std::string> arguments;
std::vector<char*> argumentPointers;

std::string utf8(const wchar_t* text) {
    // Length -1 makes the count include the terminating zero: "é" gives 3 for a string of 2 bytes.
    // A count of 0 (failure) or 1 (empty text) both end as an empty string.
    const int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    std::string result(size_t(size > 0 ? size - 1 : 0), '\0');
    if (size > 1) WideCharToMultiByte(CP_UTF8, 0, text, -1, result.data(), size, nullptr, nullptr);
    return result;
}

bool streamMissing(DWORD which) {
    HANDLE handle = GetStdHandle(which);
    return handle == nullptr || handle == INVALID_HANDLE_VALUE ||
           GetFileType(handle) == FILE_TYPE_UNKNOWN;
}

} // namespace

void adoptProcessStart(int& argc, char**& argv) {
    int count = 0;
    // If the command line cannot be split, argc and argv stay as they were passed in.
    if (wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count)) {
        arguments.clear();
        for (int i = 0; i < count; ++i)
            arguments.push_back(utf8(wide[i]));
        LocalFree(wide);
        argumentPointers.clear();
        // Pointers are taken only once all strings are in place, since a growing vector moves
        // them, and short strings hold their text inside themselves.
        for (std::string& argument : arguments)
            argumentPointers.push_back(argument.data());
        argumentPointers.push_back(nullptr);
        argc = count;
        argv = argumentPointers.data();
    }
    // Redirected streams are kept as they are; only missing ones go to the parent's console.
    const bool outMissing = streamMissing(STD_OUTPUT_HANDLE);
    const bool errorMissing = streamMissing(STD_ERROR_HANDLE);
    // Attaching fails when the parent has no console; the streams are then left alone.
    if ((outMissing || errorMissing) && AttachConsole(ATTACH_PARENT_PROCESS)) {
        SetConsoleOutputCP(CP_UTF8);
        // Reopening binds the C stream to the console; unbuffered, its text shows at once.
        if (outMissing && std::freopen("CONOUT$", "w", stdout))
            std::setvbuf(stdout, nullptr, _IONBF, 0);
        if (errorMissing && std::freopen("CONOUT$", "w", stderr))
            std::setvbuf(stderr, nullptr, _IONBF, 0);
    }
}

namespace {

void (*endingHandler)(int) = nullptr;

// Windows' C library puts the default back before each call: the handler is put in place again.
void onEndingSignal(int signal) {
    // Done before the handler runs, so that a second signal arriving meanwhile is caught as well.
    std::signal(signal, onEndingSignal);
    endingHandler(signal);
}

} // namespace

void catchEndingSignals(void (*handler)(int)) {
    // Set before the signals are hooked, because onEndingSignal calls it without a null check.
    endingHandler = handler;
    for (int signal : {SIGINT, SIGTERM})
        std::signal(signal, onEndingSignal);
}

const char* endingSignalName(int signal) {
    return signal == SIGINT ? "Ctrl-C" : "SIGTERM";
}

namespace {

std::wstring wide(const std::string& text) {
    const int size = MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, nullptr, 0);
    std::wstring result(size_t(size > 0 ? size - 1 : 0), L'\0');
    if (size > 1) MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, result.data(), size);
    return result;
}

// One argument as the C runtime's command-line parser reads it back: in quotes when it holds a
// space, a tab or a quote or is empty, a quote and the backslashes before it escaped.
std::wstring quoted(const std::wstring& argument) {
    // Backslashes alone need no quoting, as they are special only before a quote: C:\a\b passes
    // unchanged.
    if (!argument.empty() && argument.find_first_of(L" \t\"") == std::wstring::npos)
        return argument;
    std::wstring line = L"\"";
    size_t backslashes = 0;
    for (wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        // Before a quote, n backslashes become 2n + 1: the doubled ones read back as n, the last
        // escapes the quote. So one backslash and a quote become three and a quote, while the one
        // in "a b\c" stays single.
        line.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        backslashes = 0;
        line += c;
    }
    // The closing quote follows, so trailing backslashes are doubled; otherwise the last would
    // escape it.
    line.append(backslashes * 2, L'\\');
    return line + L"\"";
}

} // namespace

std::string ownProgramPath() {
    std::vector<wchar_t> path(32768);
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), DWORD(path.size()));
    // A length equal to the buffer's size means the path was cut off; no path is returned rather
    // than a partial one.
    if (length == 0 || length >= path.size()) return {};
    return utf8(path.data());
}

bool startProcess(const std::vector<std::string>& arguments, const std::string& log,
                  ChildProcess& child, std::string& error) {
    std::wstring line;
    for (const std::string& argument : arguments)
        line += (line.empty() ? L"" : L" ") + quoted(wide(argument));
    // The TRUE makes the two handles opened with this inheritable; without it the child could not
    // use them.
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE nothing = CreateFileW(L"NUL", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                 &inherit, OPEN_EXISTING, 0, nullptr);
    HANDLE errors = CreateFileW(wide(log).c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit,
                                CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    STARTUPINFOW start{};
    start.cb = sizeof start;
    start.dwFlags = STARTF_USESTDHANDLES;
    // STARTF_USESTDHANDLES replaces all three streams, so the input is passed on explicitly.
    start.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    start.hStdOutput = nothing;
    start.hStdError = errors;
    PROCESS_INFORMATION process{};
    // The command line goes in as data() because CreateProcessW may write to its buffer.
    const bool started =
        nothing != INVALID_HANDLE_VALUE && errors != INVALID_HANDLE_VALUE &&
        CreateProcessW(wide(arguments.at(0)).c_str(), line.data(), nullptr, nullptr, TRUE,
                       CREATE_NEW_PROCESS_GROUP, nullptr, nullptr, &start, &process);
    // Read before the CloseHandle calls, which may overwrite it.
    const DWORD reason = GetLastError();
    if (nothing != INVALID_HANDLE_VALUE) CloseHandle(nothing);
    if (errors != INVALID_HANDLE_VALUE) CloseHandle(errors);
    if (!started) {
        error = "cannot start " + arguments[0] + " (error " + std::to_string(reason) + ")";
        return false;
    }
    // Only the process handle is kept: waiting, ending the child and reading its exit code all
    // need it.
    CloseHandle(process.hThread);
    child.id = process.dwProcessId;
    child.handle = process.hProcess;
    return true;
}

void signalProcess(const ChildProcess& child, int signal) {
    // SIGTERM (15) gives exit code 143, the same number waitProcess reports on POSIX.
    if (child.handle) TerminateProcess(child.handle, UINT(128 + signal));
}

namespace {

// The exit code of a child that has ended, its handle closed.
int endedCode(ChildProcess& child) {
    DWORD code = 0;
    const bool known = GetExitCodeProcess(child.handle, &code);
    CloseHandle(child.handle);
    child.handle = nullptr;
    child.id = -1;
    return known ? int(code) : -1;
}

} // namespace

bool processEnded(ChildProcess& child, int& code) {
    if (!child.handle) {
        code = -1;
        return true;
    }
    // A zero timeout only asks; any answer but WAIT_TIMEOUT, a failed wait included, counts as
    // ended.
    if (WaitForSingleObject(child.handle, 0) == WAIT_TIMEOUT) return false;
    code = endedCode(child);
    return true;
}

int waitProcess(ChildProcess& child) {
    if (!child.handle || WaitForSingleObject(child.handle, INFINITE) != WAIT_OBJECT_0) return -1;
    return endedCode(child);
}

bool parentProcessEnded() {
    // The parent's id, from a snapshot of the processes, opened at once: the handle stands for
    // that process even after its id is given to another.
    static const HANDLE parent = [] {
        HANDLE found = nullptr;
        HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
        if (snapshot == INVALID_HANDLE_VALUE) return found;
        PROCESSENTRY32W entry{};
        // Process32FirstW fails unless the structure's size is filled in first.
        entry.dwSize = sizeof entry;
        const DWORD own = GetCurrentProcessId();
        for (BOOL more = Process32FirstW(snapshot, &entry); more && !found;
             more = Process32NextW(snapshot, &entry))
            if (entry.th32ProcessID == own)
                found = OpenProcess(SYNCHRONIZE, FALSE, entry.th32ParentProcessID);
        CloseHandle(snapshot);
        return found;
    }();
    // The handle becomes signalled when the parent exits. A parent that could not be found or
    // opened counts as ended.
    return !parent || WaitForSingleObject(parent, 0) == WAIT_OBJECT_0;
}

void setEnvironmentDefault(const char* name, const std::string& value) {
    // With no environment block passed to CreateProcessW, children inherit what is set here.
    if (!std::getenv(name)) _putenv_s(name, value.c_str());
}
