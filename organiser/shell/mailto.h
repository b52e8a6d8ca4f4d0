#pragma once
// A "mailto:" address for the desktop's opener.
#include <QString>

// A new message to the address with the subject (none when empty). The
// address goes in whole as the one recipient, percent-encoded, so that
// nothing in it ("?", "&", ",", a line break) can add recipients or
// headers of its own.
QString MailtoAddress(const QString& address, const QString& subject = {});
