#pragma once
// The option parts of the read and apply passes: the 25 groups in order,
// the rules of their rows. The window wraps them with its change marks and
// the icon steps.
#include "optiontable.h"

// Sets every control of a group whose key exists from the registry; opens
// keys only without creating them, so it never changes the registry.
// Raises only for a registry file that cannot be read or parsed.
void ReadOptions(OptionControls& controls);

// Opens (creating) the key of every group, writes the marked rows and
// skips silently a group whose key does not open. A failing write raises
// and ends the pass there: what was written stays, nothing after it runs.
void ApplyOptions(const OptionControls& controls);
