#pragma once
// What the fuzz targets share: a scratch folder of their own for readers
// that take a path, and a check that stops the run on a broken property.
#include <QString>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace fuzz {

// A folder made once per process (under $TMPDIR, else /dev/shm or /tmp),
// removed when the process ends.
const QString& ScratchDir();
// The file name in the scratch folder.
QString ScratchPath(const char* name);
// Replaces the file's bytes (plain write: the readers are under test, not
// the writers).
void WriteFile(const QString& path, std::string_view data);

#define FUZZ_CHECK(cond)                                                                                               \
    do {                                                                                                               \
        if (!(cond)) {                                                                                                 \
            std::fprintf(stderr, "%s:%d: property broken: %s\n", __FILE__, __LINE__, #cond);                           \
            std::abort();                                                                                              \
        }                                                                                                              \
    } while (0)

} // namespace fuzz
