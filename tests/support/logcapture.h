#pragma once
// Collects what the programs log while the object lives, under the given
// filter rules ("" = the programs' defaults); messages of any thread.
#include <QLoggingCategory>
#include <QString>
#include <QStringList>

#include <mutex>
#include <vector>

namespace testing_support {

class LogCapture {
public:
    struct Entry {
        QString category;
        QtMsgType type;
        QString text;
    };

    explicit LogCapture(const QString& rules) {
        QLoggingCategory::setFilterRules(rules);
        std::lock_guard<std::mutex> l(mutex());
        current() = this;
        previous_ = qInstallMessageHandler(&LogCapture::handle);
    }
    ~LogCapture() {
        {
            std::lock_guard<std::mutex> l(mutex());
            qInstallMessageHandler(previous_);
            current() = nullptr;
        }
        QLoggingCategory::setFilterRules(QString());
    }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<Entry> entries() const {
        std::lock_guard<std::mutex> l(mutex());
        return entries_;
    }
    // The texts logged in one category.
    QStringList texts(const QString& category) const {
        QStringList out;
        for (const Entry& e : entries())
            if (e.category == category) out << e.text;
        return out;
    }
    // A text of the category that holds every one of the parts.
    bool has(const QString& category, const QStringList& parts) const {
        for (const QString& t : texts(category)) {
            bool all = true;
            for (const QString& p : parts) all = all && t.contains(p);
            if (all) return true;
        }
        return false;
    }
    // Every text, one a line, for a failure message.
    std::string dump() const {
        QString out;
        for (const Entry& e : entries()) out += e.category + QStringLiteral(": ") + e.text + QLatin1Char('\n');
        return out.toStdString();
    }

private:
    static std::mutex& mutex() {
        static std::mutex m;
        return m;
    }
    static LogCapture*& current() {
        static LogCapture* c = nullptr;
        return c;
    }
    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& text) {
        std::lock_guard<std::mutex> l(mutex());
        if (!current()) return;
        current()->entries_.push_back(
            {QString::fromLatin1(context.category ? context.category : "default"), type, text});
    }

    QtMessageHandler previous_ = nullptr;
    std::vector<Entry> entries_;
};

} // namespace testing_support
