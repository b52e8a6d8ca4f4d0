#pragma once
// Text on disk is code page 1250 bytes; widgets see Unicode. Conversion
// happens only at the widget boundary. The five byte values the code page
// leaves undefined map to private-use characters so that they come back
// unchanged when a text travels through a widget and is stored again.
#include <QString>
#include <string>
#include <string_view>

namespace plat {

using Bytes = std::string;

QString fromCp1250(std::string_view bytes);
// Characters the code page cannot store become '?'; *ok (if given) tells
// whether every character was stored.
Bytes toCp1250(const QString& text, bool* ok = nullptr);
bool isCp1250(QChar c);
bool isCp1250(const QString& text);

} // namespace plat
