// The line reader and the code page every text file is read in: lines
// split, joined and split again are the same lines; any bytes joined as one
// line read back as one line; bytes that travel
// through a widget's text come back unchanged.
#include "cp1250.h"
#include "files.h"
#include "fuzzsupport.h"

#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::vector<plat::Bytes> lines = plat::LineList::Split(text);
    for (const plat::Bytes& l : lines) FUZZ_CHECK(l.find_first_of("\r\n") == plat::Bytes::npos);
    FUZZ_CHECK(plat::LineList::Split(plat::LineList::Join(lines)) == lines);
    // Any bytes as one line stay one line of their length.
    const std::vector<plat::Bytes> one = plat::LineList::Split(plat::LineList::Join({plat::Bytes(text)}));
    FUZZ_CHECK(one.size() == 1 && one[0].size() == text.size());

    FUZZ_CHECK(plat::toCp1250(plat::fromCp1250(text)) == text);

    static const QString path = fuzz::ScratchPath("lines.txt");
    fuzz::WriteFile(path, text);
    plat::LineList list;
    FUZZ_CHECK(list.LoadFromFile(path));
    FUZZ_CHECK(list.lines == lines);
    return 0;
}
