// The registry store reader: any file the store may meet. What it parses
// it must write back in a form it parses again to the same keys.
#include "exceptions.h"
#include "fuzzsupport.h"
#include "registry.h"

#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const plat::Bytes root = "HKEY_CURRENT_USER";
    plat::RegistryHive hive;
    try {
        hive = plat::RegistryHive::Parse(text, QStringLiteral("fuzz.reg"), root);
    } catch (const plat::ERegistryException&) {
        return 0;
    }
    const plat::Bytes written = hive.Serialize(root);
    plat::RegistryHive again;
    try {
        again = plat::RegistryHive::Parse(written, QStringLiteral("fuzz.reg"), root);
    } catch (const plat::ERegistryException&) {
        FUZZ_CHECK(!"a written store reads back");
    }
    FUZZ_CHECK(again.Serialize(root) == written);
    // The accessors walk the parsed keys.
    for (const plat::Bytes& name : hive.subkeys(""))
        if (const plat::RegKey* k = hive.key(name)) (void)k->find("");
    return 0;
}
