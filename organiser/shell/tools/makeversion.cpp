// Build tool: turns the version resource text into a source file whose one
// array lands in the program file's version section.
//   makeversion RESOURCE.ver OUTPUT.cpp
#include "versioninfo.h"

#include <QFile>
#include <QString>
#include <QStringList>

#include <cstdio>

// Reads the resource text line by line. Blank lines and lines starting with # are skipped, [name]
// starts a table, and each Name=Value line adds one entry keyed StringFileInfo\table\Name, both
// parts converted to code page 1250. An input error stops with exit code 1 before the output file
// is opened; wrong arguments give 2.
int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: makeversion RESOURCE.ver OUTPUT.cpp\n");
        return 2;
    }
    QFile in(QString::fromLocal8Bit(argv[1]));
    if (!in.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "makeversion: cannot read %s\n", argv[1]);
        return 1;
    }
    std::vector<std::pair<plat::Bytes, plat::Bytes>> entries;
    QString table;
    int lineNo = 0;
    for (const QString& raw : QString::fromUtf8(in.readAll()).split(QLatin1Char('\n'))) {
        ++lineNo;
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#'))) continue;
        // The text between the brackets becomes the table for the lines that follow; for example
        // [T] then A=b gives the key StringFileInfo\T\A.
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            table = line.mid(1, line.size() - 2);
            continue;
        }
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        // eq <= 0 also rejects a line starting with '=', which has no name. A Name=Value line
        // before any table is an error as well.
        if (eq <= 0 || table.isEmpty()) {
            std::fprintf(stderr, "%s:%d: expected [table] or Name=Value\n", argv[1], lineNo);
            return 1;
        }
        bool ok = true;
        const plat::Bytes key =
            plat::toCp1250(QStringLiteral("StringFileInfo\\") + table + QLatin1Char('\\') + line.left(eq), &ok);
        const plat::Bytes value = plat::toCp1250(line.mid(eq + 1), &ok);
        // ok goes through both conversions and is checked once after them.
        if (!ok) {
            std::fprintf(stderr, "%s:%d: not representable in code page 1250\n", argv[1], lineNo);
            return 1;
        }
        entries.emplace_back(key, value);
    }
    const plat::Bytes block = plat::MakeVersionBlock(entries);
    // The array goes into the section that holds the version block. It is marked used so the
    // compiler keeps it although nothing refers to it, and aligned(1) so it is byte-aligned.
    QString out = QStringLiteral("// Made at build time by makeversion from the version resource text.\n"
                                 "__attribute__((section(\"%1\"), used, aligned(1)))\n"
                                 "extern const unsigned char KestrovaVersionBlock[] = {")
                      .arg(QLatin1String(plat::VersionSectionName));
    for (std::size_t i = 0; i < block.size(); ++i) {
        // Sixteen values per output line, each byte written as its unsigned decimal value.
        if (i % 16 == 0) out += QStringLiteral("\n   ");
        out += QStringLiteral(" %1,").arg(static_cast<unsigned char>(block[i]));
    }
    out += QStringLiteral("\n};\n");
    QFile file(QString::fromLocal8Bit(argv[2]));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(out.toUtf8()) < 0) {
        std::fprintf(stderr, "makeversion: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
