// vantrel-3ds FILE [--prepared]: reads a 3DS file with the program's reader and prints one object
// a line, tab-separated: name, vertex count, face count, texture-coordinate count, then min x,
// max x, min y, max y, min z, max z in the reader's axis order ("-" for an object without
// vertices), control bytes of a name as \xNN. With --prepared the counts are those after mesh
// preparation. A file the reader refuses gives a message on standard error and exit code 1.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "model/model.h"
#include "platform/files/whole_file.h"
#include "platform/process/process.h"
#include "tools/input/input_file.h"

namespace {

constexpr size_t maxFileBytes = 64u << 20; // as the program takes

std::string extents(const std::vector<Vec3>& vertices) {
    if (vertices.empty()) return "-\t-\t-\t-\t-\t-";
    Vec3 lo = vertices[0], hi = vertices[0];
    for (const Vec3& v : vertices) {
        lo = {std::min(lo.x, v.x), std::min(lo.y, v.y), std::min(lo.z, v.z)};
        hi = {std::max(hi.x, v.x), std::max(hi.y, v.y), std::max(hi.z, v.z)};
    }
    char text[160];
    std::snprintf(text, sizeof text, "%g\t%g\t%g\t%g\t%g\t%g", lo.x, hi.x, lo.y, hi.y, lo.z, hi.z);
    return text;
}

} // namespace

int main(int argc, char** argv) {
    adoptProcessStart(argc, argv);
    std::string path;
    int files = 0;
    bool prepared = false;
    CommandLine line{
        .program = "vantrel-3ds",
        .synopsis = "[OPTION]... FILE",
        .description =
            "Reads a 3DS file with the intro's model reader and prints one object a line,\n"
            "tab-separated: name, vertex count, face count, texture-coordinate count, then\n"
            "min x, max x, min y, max y, min z, max z in the reader's axis order.",
        .options = {{"--prepared", nullptr, "give the counts after mesh preparation",
                     setFlag(prepared)}},
        .positional =
            [&](const char* word) {
                if (files++ > 0) return std::string("unexpected argument \"") + word + "\"";
                path = word;
                return std::string();
            },
        .examples = "  vantrel-3ds build/assets/player.3ds --prepared\n",
        .exitCodes = "  0    the objects were printed\n"
                     "  1    the file cannot be read or the reader refuses it\n"
                     "  2    a bad command line\n",
    };
    int exitCode = takeCommandLine(line, argc, argv);
    if (exitCode >= 0) return exitCode;
    if (files == 0) {
        printCommandError(line, "FILE is missing");
        return 2;
    }
    std::vector<uint8_t> bytes;
    std::string error;
    if (!readInputFile(path, maxFileBytes, bytes, error)) {
        std::fprintf(stderr, "vantrel-3ds: %s\n", error.c_str());
        return 1;
    }
    std::unique_ptr<Model> model(readModel(bytes.data(), bytes.size()));
    if (model->fault != ModelFault::None) {
        std::fprintf(stderr, "vantrel-3ds: %s: %s at byte %zu\n", printableName(path).c_str(),
                     modelFaultText(model->fault), model->faultOffset);
        return 1;
    }

    std::string out;
    for (size_t i = 0; i < model->objects.size(); ++i) {
        ModelObject& object = model->objects[i];
        std::string box = extents(object.vertices);
        if (prepared && !prepareMesh(object)) {
            std::fprintf(stderr,
                         "vantrel-3ds: %s: object %zu (%s) has a face with a missing vertex\n",
                         printableName(path).c_str(), i, printableName(object.name).c_str());
            return 1;
        }
        out += printableName(object.name) + "\t" + std::to_string(object.vertices.size()) + "\t" +
               std::to_string(object.faces.size()) + "\t" + std::to_string(object.uvs.size()) +
               "\t" + box + "\n";
    }
    std::fwrite(out.data(), 1, out.size(), stdout);
    return 0;
}
