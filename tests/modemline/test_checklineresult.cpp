// Line results as exception texts.
#include "modemline/checklineresult.h"

#include "exceptions.h"

#include <gtest/gtest.h>

#include <set>

namespace {

// Runs CheckLineResult on r and returns the message of the plat::Exception it throws, or the
// marker "(nothing)" when it returns normally; an exception of another type is not caught here.
QString raised(plat::LONG r) {
    try {
        CheckLineResult(r);
    } catch (const plat::Exception& e) {
        return e.Message;
    }
    return QStringLiteral("(nothing)");
}

// Reinterprets an unsigned 32-bit pattern as the signed result type, so the cases can be written
// in hex; 0xFFFFFFFF becomes -1 and 0x80000000 the most negative value.
plat::LONG v(std::uint32_t x) { return static_cast<plat::LONG>(x); }

// Zero and every positive value up to the largest signed 32-bit one raise nothing.
TEST(CheckLineResult, SuccessAndRequestIdentifiersPass) {
    for (plat::LONG r : {0, 1, 12345, 0x7FFFFFFF}) EXPECT_EQ(raised(r), QStringLiteral("(nothing)")) << r;
}

// A named error gives its name after the prefix; a gap inside the range and the values just
// outside it (0x80000000 below, 0x8000005D above) fall back to the signed decimal, e.g. 0x80000004
// gives "Unknown Error - -2147483644".
TEST(CheckLineResult, NamedErrorsUnknownValuesAndNeighbours) {
    struct Case {
        std::uint32_t value;
        const char* text;
    } cases[] = {
        {0x80000001, "TAPI Line: LINEERR_ALLOCATED"},
        {0x80000002, "TAPI Line: LINEERR_BADDEVICEID"},
        {0x80000003, "TAPI Line: LINEERR_BEARERMODEUNAVAIL"},
        {0x80000004, "Unknown Error - -2147483644"},
        {0x80000005, "TAPI Line: LINEERR_CALLUNAVAIL"},
        {0x8000000C, "TAPI Line: LINEERR_INCOMPATIBLEAPIVERSION"},
        {0x8000000D, "TAPI Line: LINEERR_INCOMPATIBLEEXTVERSION"},
        {0x8000000E, "TAPI Line: LINEERR_INIFILECORRUPT"},
        {0x8000000F, "TAPI Line: LINEERR_INUSE"},
        {0x8000001F, "TAPI Line: LINEERR_INVALCOMPLETIONID"},
        {0x80000020, "TAPI Line: LINEERR_INVALCONFCALLHANDLE"},
        {0x80000021, "TAPI Line: LINEERR_INVALCONSULTCALLHANDLE"},
        {0x80000030, "TAPI Line: LINEERR_INVALMESSAGEID"},
        {0x80000031, "Unknown Error - -2147483599"},
        {0x80000032, "TAPI Line: LINEERR_INVALPARAM"},
        {0x80000038, "TAPI Line: LINEERR_INVALREQUESTMODE"},
        {0x80000039, "TAPI Line: LINEERR_INVALTERMINALID"},
        {0x8000003A, "TAPI Line: LINEERR_INVALTERMINALMODE"},
        {0x80000048, "TAPI Line: LINEERR_OPERATIONFAILED"},
        {0x80000056, "TAPI Line: LINEERR_NOMULTIPLEINSTANCE"},
        {0x80000057, "TAPI Line: LINEERR_INVALAGENTID"},
        {0x8000005C, "TAPI Line: LINEERR_DIALVOICEDETECT"},
        {0x8000005D, "Unknown Error - -2147483555"},
        {0x80000000, "Unknown Error - -2147483648"},
        {0xFFFFFFFF, "Unknown Error - -1"},
    };
    for (const Case& c : cases) EXPECT_EQ(raised(v(c.value)), QString::fromLatin1(c.text)) << std::hex << c.value;
}

TEST(CheckLineResult, EveryValueOfTheRangeHasItsOwnText) {
    std::set<QString> texts;
    int named = 0;
    // Walks the 92 values from 0x80000001 to 0x8000005C inclusive.
    for (std::uint32_t x = 0x80000001; x <= 0x8000005C; ++x) {
        const QString t = raised(v(x));
        if (t.startsWith(QStringLiteral("TAPI Line: LINEERR_"))) ++named;
        texts.insert(t);
    }
    // 90 named values leave exactly two gaps, the two unknown ones in the case list; 92 distinct
    // texts mean no two values share a text, the gaps included, since their decimals differ.
    EXPECT_EQ(named, 90);
    EXPECT_EQ(texts.size(), 92u);
}

} // namespace
