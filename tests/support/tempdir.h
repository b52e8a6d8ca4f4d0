#pragma once
// A temporary folder for one test, with helpers to write and read files.
#include "cp1250.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <stdexcept>
#include <string>

namespace testing_support {

class TempDir {
public:
    TempDir() { dir_.setAutoRemove(true); }
    QString path() const { return dir_.path(); }
    // With its trailing separator, as the program folder is given.
    QString folder() const { return dir_.path() + QLatin1Char('/'); }
    QString file(const QString& name) const { return dir_.path() + QLatin1Char('/') + name; }
    // A fixture that cannot be written stops the test here, not later.
    void write(const QString& name, const std::string& bytes) const {
        QFile f(file(name));
        if (!f.open(QIODevice::WriteOnly) ||
            f.write(bytes.data(), static_cast<qint64>(bytes.size())) != static_cast<qint64>(bytes.size()) || !f.flush())
            throw std::runtime_error("cannot write the fixture " + f.fileName().toStdString() + ": " +
                                     f.errorString().toStdString());
    }
    std::string read(const QString& name) const {
        QFile f(file(name));
        if (!f.open(QIODevice::ReadOnly)) return {};
        const QByteArray a = f.readAll();
        return std::string(a.constData(), static_cast<size_t>(a.size()));
    }
    bool exists(const QString& name) const { return QFile::exists(file(name)); }

private:
    QTemporaryDir dir_;
};

// A registry store and an autostart folder of the test's own, in force
// while the object lives.
class TempRegistry {
public:
    TempRegistry() {
        qputenv("REGISTRY_STORE_DIR", QFile::encodeName(store.path()));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
    }
    ~TempRegistry() {
        qunsetenv("REGISTRY_STORE_DIR");
        qunsetenv("XDG_CONFIG_HOME");
    }
    TempRegistry(const TempRegistry&) = delete;
    TempRegistry& operator=(const TempRegistry&) = delete;

    TempDir store, config;
};

} // namespace testing_support
