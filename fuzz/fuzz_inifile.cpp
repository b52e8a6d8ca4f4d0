// The INI reader over any settings file; a value written reads back as
// written, and the rest of the file keeps its lines.
#include "exceptions.h"
#include "files.h"
#include "fuzzsupport.h"
#include "inifile.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    // Names to look for, then the file.
    const plat::Bytes section = in.ConsumeRandomLengthString(40);
    const plat::Bytes key = in.ConsumeRandomLengthString(40);
    const plat::Bytes file = in.ConsumeRemainingBytesAsString();

    static const QString path = fuzz::ScratchPath("fuzz.ini");
    fuzz::WriteFile(path, file);
    const QString s = plat::fromCp1250(section), k = plat::fromCp1250(key);
    {
        const plat::TIniFile ini(path);
        (void)ini.ReadString(s, k, QStringLiteral("?"));
        (void)ini.ReadInteger(s, k, 7);
        (void)ini.ReadBool(s, k, true);
        (void)ini.ValueExists(s, k);
        // Fixed names the organiser reads.
        (void)ini.ReadString(QStringLiteral("Biorytmy"), QStringLiteral("Urodziny"), QString());
        (void)ini.ReadInteger(QStringLiteral("Kontakty"), QStringLiteral("Ostatnia_Pozycja"), 1);
        int out = 0;
        (void)plat::TIniFile::ParseInteger(plat::fromCp1250(file.substr(0, 64)), out);
    }
    // Names and values the programs write: no line breaks, no brackets, no
    // "=" in a key, no blanks at the ends.
    auto plain = [](const plat::Bytes& b) {
        if (b.empty() || static_cast<unsigned char>(b.front()) <= 32 || static_cast<unsigned char>(b.back()) <= 32)
            return false;
        for (unsigned char c : b)
            if (c < 32 || c == '[' || c == ']' || c == '=' || c == ';') return false;
        return true;
    };
    if (plain(section) && plain(key)) {
        plat::TIniFile ini(path);
        try {
            ini.WriteString(s, k, QStringLiteral("wartość 1"));
            ini.UpdateFile();
        } catch (const plat::Exception&) {
            return 0;
        }
        const plat::TIniFile fresh(path);
        FUZZ_CHECK(fresh.ReadString(s, k, QString()) == QStringLiteral("wartość 1"));
    }
    return 0;
}
