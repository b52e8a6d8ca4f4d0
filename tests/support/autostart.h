#pragma once
// The desktop's autostart entry as another program leaves it when it is
// killed between storing the Run value and mirroring it.
#include "registry.h"

#include <QFile>
#include <QProcess>
#include <QStringList>
#include <gtest/gtest.h>
#include <string>

namespace testing_support {

// The Exec value of the autostart entry (UTF-8); "<none>" when there is no entry.
inline std::string AutostartExec() {
    QFile f(plat::RegistryStore::AutostartEntryPath());
    if (!f.open(QIODevice::ReadOnly)) return "<none>";
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("Exec=")) return line.mid(5).toStdString();
    return "<no Exec>";
}

// The platform's peer program sets the Run value "Kestrova" to the path
// ("-" deletes it) and is killed right after the store file is in place.
// True when it was killed there.
inline bool KilledBetweenStoreAndMirror(const QString& peer, const QString& path) {
    QProcess p;
    p.start(peer, {QStringLiteral("run"), path});
    return p.waitForFinished(60000) && p.exitStatus() == QProcess::CrashExit;
}

// The Run value as the store holds it (UTF-8); "<none>" when there is none.
inline std::string StoredRunValue() {
    plat::TRegistry r;
    r.RootKey = plat::HKEY_CURRENT_USER;
    if (!r.OpenKeyReadOnly(QStringLiteral("\\Software\\Microsoft\\Windows\\CurrentVersion\\Run")) ||
        !r.ValueExists(QStringLiteral("Kestrova")))
        return "<none>";
    return r.ReadString(QStringLiteral("Kestrova")).toStdString();
}

// The Run value mirrored as `before` (null: no value), then changed to
// `change` ("-" deletes it) by the peer, which is killed before it mirrors
// it: the entry is left as it was.
inline void LeaveStaleAutostart(const QString& peer, const QString& before, const QString& change) {
    plat::TRegistry r;
    r.RootKey = plat::HKEY_CURRENT_USER;
    ASSERT_TRUE(r.OpenKey(QStringLiteral("\\Software\\Microsoft\\Windows\\CurrentVersion\\Run"), true));
    r.DeleteValue(QStringLiteral("Kestrova"));
    if (!before.isNull()) r.WriteString(QStringLiteral("Kestrova"), before);
    const std::string mirrored = AutostartExec();
    ASSERT_TRUE(KilledBetweenStoreAndMirror(peer, change));
    ASSERT_EQ(AutostartExec(), mirrored) << "the entry was written before the kill";
    ASSERT_EQ(StoredRunValue(), change == QStringLiteral("-") ? "<none>" : change.toStdString());
}

} // namespace testing_support
