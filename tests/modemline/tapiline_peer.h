/*
 * Gives tests references to the line component's private request counters, so they can be read and
 * set, and read access to its handles, port state, hang-up flag and last script error. Message
 * hands an event straight to the static LineCallback, with zero for the third and last arguments;
 * the line object passed in is not used.
 */
#pragma once
// What the tests read and set of the line component's private state.
#include "modemline/tapiline.h"

struct TTAPILinePeer {
    static plat::LONG& AnswerRequest(TTAPILine& l) { return l.AnswerRequest; }
    static plat::LONG& MakeCallRequest(TTAPILine& l) { return l.MakeCallRequest; }
    static plat::LONG& DropRequest(TTAPILine& l) { return l.DropRequest; }
    static plat::HLINE LineHandle(TTAPILine& l) { return l.LineHandle; }
    static plat::HCALL CallHandle(TTAPILine& l) { return l.CallHandle; }
    static bool PortOpen(TTAPILine& l) { return l.PortOpen; }
    static plat::HANDLE CommHandle(TTAPILine& l) { return l.CommHandle; }
    static bool HangUpRequested(TTAPILine& l) { return l.HangUpRequested; }
    static const QString& LastScriptError(TTAPILine& l) { return l.LastScriptError; }
    static void Message(TTAPILine& l, plat::DWORD hDevice, plat::DWORD message, plat::DWORD p1, plat::DWORD p2) {
        TTAPILine::LineCallback(hDevice, message, 0, p1, p2, 0);
        (void)l;
    }
};
