#pragma once
// The 39 system objects of the icon page: caption, class key, where the
// icon is stored and the shell icon index, all texts from RegistryStrings.
#include <QString>

enum class IconTarget { ClassAndShellIcon = 0, ClassOnly = 1, ShellIconOnly = 2 };

struct SystemIconRow {
    int row;             // 0 .. 38: list item, image and IconChanged index
    const char* caption; // UTF-8
    int classSlot;       // -1: no class key (rows 9 .. 38)
    IconTarget target;
    const char* valueName; // inside the class's "DefaultIcon"; "" the default value
    int shellSlot;         // slot 0 .. 37 holding the shell index text

    QString Caption() const { return QString::fromUtf8(caption); }
    QString ClassKey() const;
    QString ValueName() const { return QString::fromLatin1(valueName); }
    QString ShellIndex() const;
};

constexpr int SystemIconCount = 39;
extern const SystemIconRow SystemIconTable[SystemIconCount];
