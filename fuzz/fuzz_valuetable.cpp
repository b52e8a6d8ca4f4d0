// The value table loader: any table file loads, and an entry is taken back
// from it for any item.
#include "exceptions.h"
#include "files.h"
#include "fuzzsupport.h"
#include "valuetable.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    const int item = in.ConsumeIntegralInRange<int>(-2, 64);
    const plat::Bytes file = in.ConsumeRemainingBytesAsString();

    static const QString path = fuzz::ScratchPath("table.qvn");
    fuzz::WriteFile(path, file);
    const QStringList items = qvn::ValueTable::Load(path);
    FUZZ_CHECK(static_cast<size_t>(items.size()) == plat::LineList::Split(file).size());
    (void)qvn::ValueTable::TakeEntry(path, item);
    (void)qvn::ValueTable::TakeEntry(path, static_cast<int>(items.size()));
    return 0;
}
