#pragma once
// The exception tree the programs raise and the standard error box shows.
#include <QString>
#include <exception>
#include <string>

namespace plat {

class Exception : public std::exception {
public:
    explicit Exception(QString message) : Message(std::move(message)), utf8_(Message.toStdString()) {}
    const char* what() const noexcept override { return utf8_.c_str(); }
    QString Message;

private:
    std::string utf8_;
};

// A text that is not a number or a date.
class EConvertError : public Exception {
    using Exception::Exception;
};
// The conversion error's text for a text that is no whole number.
inline QString NotAnIntegerText(const QString& text) {
    return QStringLiteral("'%1' nie jest poprawną liczbą całkowitą").arg(text);
}
// A file that could not be created or written whole.
class EFCreateError : public Exception {
    using Exception::Exception;
};
// A file that could not be opened or read.
class EFOpenError : public Exception {
    using Exception::Exception;
};
// A file whose data is not a picture that can be read, or is too large.
class EInvalidGraphic : public Exception {
    using Exception::Exception;
};
// A registry store that could not be read, parsed or written.
class ERegistryException : public Exception {
    using Exception::Exception;
};
// A registry store file that is not REGEDIT4 text; names the file and line.
class ERegistryParseError : public ERegistryException {
    using ERegistryException::ERegistryException;
};
// A print job that could not be started or finished.
class EPrinter : public Exception {
    using Exception::Exception;
};

} // namespace plat
