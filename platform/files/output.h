// Writing an output file (a picture, a sound, a video) so that its name never holds a half-written
// file and an old file is never lost to a failed write.
//
// The target is the file the given name leads to: a symlink is followed, so the link stays and
// the file it names gets the new content (a dangling link's file is created). Bytes go to a
// temporary NAME-XXXXXX.part in that file's folder, named after it; finishing flushes it to the
// disk, gives it the old file's permissions (or the umask's for a new one) and renames it over the
// target. Any failure removes the temporary file and leaves the target as it was. A temporary
// file is locked while its writer lives, so that one left by a killed writer can be told from one
// in use.
//
// Every function may be called from any thread; one OutputFile is used by one thread at a time.
// Messages are one line naming the path given and the system's reason.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct OutputFile;

// Whether `path` can take an output, checked before any work: its target is missing (in a folder
// that exists and may be written) or a regular file that may be written. A folder, a pipe, a
// device or a socket is refused, since writing there would fail late, block or never end.
bool outputCheck(const std::string& path, std::string& error);

// Removes the temporary files of `path`'s target that a writer left when it was killed (their
// lock is free); returns their names for the caller to report.
std::vector<std::string> outputRemoveStale(const std::string& path);

// Creates the temporary file for `path`; null with `error` set when it cannot be made.
OutputFile* outputOpen(const std::string& path, std::string& error);

// The temporary file's name, for a writer that opens files by name itself (the video muxer). Its
// writes count as the OutputFile's own; the writer closes its handle before outputFinish.
const std::string& outputTemporaryName(const OutputFile* file);

// Appends bytes, or writes them at `offset` (a header filled in at the end). False after the first
// failure, whose reason outputFinish gives.
bool outputWrite(OutputFile* file, const void* bytes, size_t size);
bool outputWriteAt(OutputFile* file, uint64_t offset, const void* bytes, size_t size);

// Flushes, closes and renames the file over the target. On failure (this or an earlier write's)
// the temporary file is removed and `error` says why. Frees the file either way.
bool outputFinish(OutputFile* file, std::string& error);

// Removes the temporary file, leaving the target as it was. Frees the file.
void outputAbort(OutputFile* file);

// A whole file in one call: open, write, finish.
bool outputWriteFile(const std::string& path, const void* bytes, size_t size, std::string& error);

// Removes every temporary file still open, without freeing anything: for a signal handler that
// ends the program at once (it calls only async-signal-safe functions).
void outputRemoveAllNow();
