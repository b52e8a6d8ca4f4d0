// What the contact's page and e-mail buttons may hand to the desktop's opener.
#include "contacts/adresy.h"

#include <gtest/gtest.h>

namespace {

// AdresStrony returns an empty optional for a refusal; a null expected value marks a case that
// must be refused.
TEST(AdresStrony, OnlyWebAddressesPass) {
    struct Case {
        const char* text;
        const char* expected;
    } cases[] = {
        // Web addresses go unchanged; without a scheme "http://" comes first.
        {"http://www.example.pl", "http://www.example.pl"},
        {"https://example.pl/a/b?x=1&y=2#c", "https://example.pl/a/b?x=1&y=2#c"},
        {"Http://Example.PL", "Http://Example.PL"},
        {"ftp://ftp.example.pl/pub/plik.zip", "ftp://ftp.example.pl/pub/plik.zip"},
        {"www.example.pl", "http://www.example.pl"},
        {"example.pl/strona.html", "http://example.pl/strona.html"},
        {"localhost:8080/a", "http://localhost:8080/a"},
        {"http://pl.wikipedia.org/wiki/Kraków_(miasto)", "http://pl.wikipedia.org/wiki/Kraków_(miasto)"},
        {"  www.example.pl  ", "http://www.example.pl"},
        // Local files and paths.
        {"/etc/passwd", nullptr},
        {"./plik.html", nullptr},
        {"~/plik.html", nullptr},
        {"C:\\Windows\\notepad.exe", nullptr},
        {"\\\\serwer\\udzial", nullptr},
        {"file:///etc/passwd", nullptr},
        {"FILE:/etc/passwd", nullptr},
        // Other schemes.
        {"javascript:alert(1)", nullptr},
        {"mailto:jan@example.pl", nullptr},
        {"data:text/html,<b>x</b>", nullptr},
        {"smb://serwer/udzial", nullptr},
        {"http:example.pl", nullptr},
        {"http://", nullptr},
        // Ordinary URL characters go as typed; what a URL may not hold raw
        // is percent-encoded after the host, as the address bar does.
        {"http://example.pl/a;b=1", "http://example.pl/a;b=1"},
        {"http://x.pl/a'b", "http://x.pl/a'b"},
        {"http://x.pl/$(id)", "http://x.pl/$(id)"},
        {"http://x.pl/a;id?q=$x&r='y'#f!*,+", "http://x.pl/a;id?q=$x&r='y'#f!*,+"},
        {"http://x.pl/`id`", "http://x.pl/%60id%60"},
        {"http://x.pl/a|id", "http://x.pl/a%7Cid"},
        {"http://x.pl/a>plik<", "http://x.pl/a%3Eplik%3C"},
        {"http://x.pl/a\"b", "http://x.pl/a%22b"},
        {"http://x.pl/a\\b", "http://x.pl/a%5Cb"},
        {"http://x.pl/{a}^[b]", "http://x.pl/%7Ba%7D%5E%5Bb%5D"},
        {"http://x.pl/a b?c d#e f", "http://x.pl/a%20b?c%20d#e%20f"},
        {"x.pl/a b", "http://x.pl/a%20b"},
        {"http://x.pl/100%", "http://x.pl/100%25"},
        {"http://x.pl/a%20b%zz", "http://x.pl/a%20b%25zz"},
        {"http://x.pl/#a#b", "http://x.pl/#a%23b"},
        {"http://x.pl?a=1", "http://x.pl?a=1"},
        // A blank or a backslash in the host, control and format characters.
        {"http://x .pl/a", nullptr},
        {"x.pl a", nullptr},
        {"http://x.pl\\y.pl/", nullptr},
        {"http://x.pl/\nhttp://y.pl", nullptr},
        {"http://x.pl/\ta", nullptr},
        {"http://x.pl/a\x7f", nullptr},
        {"http://x.pl/a\xc2\x85", nullptr},     // C1 next line
        {"http://x.pl/a\xe2\x80\x8b", nullptr}, // zero-width space
        {"http://x.pl/a\xc2\xa0"
         "b",
         nullptr}, // no-break space
        {"http://x.pl/\xe2\x80\xae"
         "gpj.exe",
         nullptr}, // right-to-left override
        {"-a http://x.pl", nullptr},
        {"--help", nullptr},
        {"", nullptr},
        {"   ", nullptr},
    };
    for (const Case& c : cases) {
        // Inputs and expected strings are both built from UTF-8, so non-ASCII cases compare as
        // Unicode text.
        const auto got = adresy::AdresStrony(QString::fromUtf8(c.text));
        if (c.expected) {
            ASSERT_TRUE(got.has_value()) << c.text;
            EXPECT_EQ(*got, QString::fromUtf8(c.expected)) << c.text;
        } else {
            // On a failure the message shows what was returned, to make clear which input got
            // through.
            EXPECT_FALSE(got.has_value()) << c.text << " -> " << got.value_or(QString()).toStdString();
        }
    }
}

// AdresPoczty always returns text: it adds mailto: and percent-encodes everything that could add a
// recipient or a header (blank, ?, =, &, comma, colon, #, CR, LF and % itself), keeping @, dot and
// +; "%2C" becomes "%252C" because the % turns into %25.
TEST(AdresPoczty, OneRecipientNoHeaders) {
    struct Case {
        const char* text;
        const char* expected;
    } cases[] = {
        {"jan@example.pl", "mailto:jan@example.pl"},
        {"jan.kowalski+biuro@example.pl", "mailto:jan.kowalski+biuro@example.pl"},
        {" jan@example.pl", "mailto:%20jan@example.pl"},
        {"a@b.pl?subject=x&body=y", "mailto:a@b.pl%3Fsubject%3Dx%26body%3Dy"},
        {"a@b.pl,c@d.pl", "mailto:a@b.pl%2Cc@d.pl"},
        {"a@b.pl%2Cc@d.pl", "mailto:a@b.pl%252Cc@d.pl"},
        {"a@b.pl\r\nBcc:c@d.pl", "mailto:a@b.pl%0D%0ABcc%3Ac@d.pl"},
        {"a@b.pl#x", "mailto:a@b.pl%23x"},
        {"żaba@example.pl", "mailto:%C5%BCaba@example.pl"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(adresy::AdresPoczty(QString::fromUtf8(c.text)), QString::fromUtf8(c.expected)) << c.text;
}

} // namespace
