#pragma once
// The programs' one trim rule, as the class library's Trim has it: every
// character of code 32 or less (blanks and control characters) goes from
// both ends of a text; nothing else does.
#include <QString>
#include <string_view>

namespace plat {

namespace trim_detail {
inline unsigned code(QChar c) { return c.unicode(); }
inline unsigned code(char c) { return static_cast<unsigned char>(c); }

// The bounds of what stays, for Unicode texts and code page bytes alike.
template <class Text>
void bounds(const Text& s, qsizetype& b, qsizetype& e) {
    b = 0;
    e = static_cast<qsizetype>(s.size());
    while (b < e && code(s[b]) <= 32) ++b;
    while (e > b && code(s[e - 1]) <= 32) --e;
}
} // namespace trim_detail

inline QString Trim(const QString& s) {
    qsizetype b, e;
    trim_detail::bounds(s, b, e);
    return s.mid(b, e - b);
}

inline std::string_view Trim(std::string_view s) {
    qsizetype b, e;
    trim_detail::bounds(s, b, e);
    return s.substr(static_cast<size_t>(b), static_cast<size_t>(e - b));
}

} // namespace plat
