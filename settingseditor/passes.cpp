#include "passes.h"

#include "registry.h"

using plat::TRegistry;

namespace {

// Group 23 belongs to row 64, whose rule in group 22 covers both keys.
bool CoveredByFileIconsRow(int group) { return group == 23; }

} // namespace

void ReadOptions(OptionControls& controls) {
    // The desktop's autostart entry follows the Run value again, also after
    // a program was killed between storing the value and mirroring it.
    plat::RegistryStore::SyncAutostart();
    TRegistry reg;
    reg.RootKey = plat::HKEY_CURRENT_USER;
    for (const OptionGroup& g : OptionGroups) {
        reg.RootKey = g.root;
        if (CoveredByFileIconsRow(g.number)) continue;
        const std::vector<const OptionRow*> rows = RowsOfGroup(g.number);
        if (g.number == 22) {
            // One rule over "cplfile\DefaultIcon" and "dllfile\DefaultIcon".
            for (const OptionRow* r : rows) ReadRule(reg, *r, controls);
            continue;
        }
        const QString key = g.Key();
        if (!reg.KeyExists(key) || !reg.OpenKey(key, false)) continue;
        for (const OptionRow* r : rows) ReadRule(reg, *r, controls);
        reg.CloseKey();
    }
}

void ApplyOptions(const OptionControls& controls) {
    TRegistry reg;
    reg.RootKey = plat::HKEY_CURRENT_USER;
    for (const OptionGroup& g : OptionGroups) {
        reg.RootKey = g.root;
        if (CoveredByFileIconsRow(g.number)) continue;
        const std::vector<const OptionRow*> rows = RowsOfGroup(g.number);
        if (g.number == 22) {
            // Neither key is opened unless the box is marked.
            for (const OptionRow* r : rows)
                if (controls.Marked(r->row)) WriteRule(reg, *r, controls);
            continue;
        }
        // Every openable group key exists after an apply, marked rows or not.
        if (!reg.OpenKey(g.Key(), true)) continue;
        for (const OptionRow* r : rows)
            if (controls.Marked(r->row)) WriteRule(reg, *r, controls);
        reg.CloseKey();
    }
}
