#include "platform/process/process.h"

#include <csignal>
#include <cstdio>
#include <initializer_list>
#include <string>
#include <vector>

#include <windows.h>

#include <shellapi.h>

namespace {

std::vector<std::string> arguments;
std::vector<char*> argumentPointers;

std::string utf8(const wchar_t* text) {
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
    if (wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count)) {
        arguments.clear();
        for (int i = 0; i < count; ++i)
            arguments.push_back(utf8(wide[i]));
        LocalFree(wide);
        argumentPointers.clear();
        for (std::string& argument : arguments)
            argumentPointers.push_back(argument.data());
        argumentPointers.push_back(nullptr);
        argc = count;
        argv = argumentPointers.data();
    }
    // Redirected streams are kept as they are; only missing ones go to the parent's console.
    const bool outMissing = streamMissing(STD_OUTPUT_HANDLE);
    const bool errorMissing = streamMissing(STD_ERROR_HANDLE);
    if ((outMissing || errorMissing) && AttachConsole(ATTACH_PARENT_PROCESS)) {
        SetConsoleOutputCP(CP_UTF8);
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
    std::signal(signal, onEndingSignal);
    endingHandler(signal);
}

} // namespace

void catchEndingSignals(void (*handler)(int)) {
    endingHandler = handler;
    for (int signal : {SIGINT, SIGTERM})
        std::signal(signal, onEndingSignal);
}

const char* endingSignalName(int signal) {
    return signal == SIGINT ? "Ctrl-C" : "SIGTERM";
}
