#pragma once
// The result of a line function as an exception with a readable text.
#include "tapi.h"

#include <QString>

// Returns for 0 and positive results (success, request identifiers); raises
// plat::Exception with "TAPI Line: " and the error's constant name, or
// "Unknown Error - " and the number, for a negative one.
void CheckLineResult(plat::LONG Result);

// The text CheckLineResult raises for a negative result.
QString LineResultText(plat::LONG Result);
