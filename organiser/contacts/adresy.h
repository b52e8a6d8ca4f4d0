#pragma once
// The addresses a contact's buttons hand to the desktop's opener. The opener
// takes any text, so only a web address or a single mail recipient is built
// from what the user typed.
#include <QString>
#include <optional>

namespace adresy {

// A page address as the opener gets it: http, https or ftp; an address
// without a scheme gets "http://" in front, as a browser's address bar does.
// After the host, what a URL may not hold raw (blanks, quotes, "|", "`",
// ...) is percent-encoded, as the address bar does. Anything else (a local
// path, "file:", another scheme, no host, a blank or "\" in the host,
// control or invisible format characters anywhere) gives nothing.
std::optional<QString> AdresStrony(const QString& tekst);

// "mailto:" followed by the address, percent-encoded, so that "?", "&", ","
// or a line break cannot add headers or recipients of their own.
QString AdresPoczty(const QString& tekst);

} // namespace adresy
