#include "rawfile.h"
#include "search.h"
#include "tempdir.h"

#include <QDir>
#include <QFile>
#include <QThread>
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>

#include <optional>
#include <string>
#include <vector>

namespace {

using testing_support::TempDir;

// What NextNumber yields, as text: numbers as digits, other words as "?".
std::vector<std::string> numbersOf(const QString& path, std::size_t bufferSize) {
    qvn::InputFile file(path);
    qvn::WordReader words(file, bufferSize);
    std::vector<std::string> out;
    for (;;) {
        std::int64_t v = -1;
        std::string_view word;
        const auto kind = words.NextNumber(v, word);
        if (kind == qvn::WordReader::End) break;
        if (kind == qvn::WordReader::Number) {
            out.push_back(std::to_string(v));
        } else {
            out.push_back("?");
        }
    }
    return out;
}

TEST(WordReader, NumbersAndOtherWordsComeOutTheSameWhateverTheBufferSize) {
    TempDir dir;
    std::string text;
    std::vector<std::string> expected;
    for (int i = 0; i < 400; ++i) {
        switch (i % 7) {
        case 0:
            text += std::to_string(i * 7919) + "\r\n";
            expected.push_back(std::to_string(i * 7919));
            break;
        case 1:
            text += "abc\r\n";
            expected.push_back("?");
            break;
        case 2:
            text += "\r\n\r\n  \t" + std::to_string(i) + " ";
            expected.push_back(std::to_string(i));
            break;
        case 3:
            text += "-5\n";
            expected.push_back("?");
            break;
        case 4:
            text += "0007\r";
            expected.push_back("7");
            break;
        case 5:
            text += std::string(19, '9') + "\r\n";
            expected.push_back("?");
            break; // past 18 digits
        case 6:
            text += std::string(100, 'x') + "\r\n";
            expected.push_back("?");
            break; // longer than a small buffer
        }
    }
    text += "42"; // no line end after the last word
    expected.push_back("42");
    dir.write("list.txt", text);
    for (std::size_t size :
         {std::size_t(24), std::size_t(33), std::size_t(64), std::size_t(65), std::size_t(100), std::size_t(1) << 16}) {
        EXPECT_EQ(numbersOf(dir.file("list.txt"), size), expected) << "buffer " << size;
    }
}

TEST(WordReader, LongNumbersReadExactlyUpTo18Digits) {
    TempDir dir;
    const std::vector<std::string> words = {"12345678",
                                            "123456789",
                                            "99999999",
                                            "10000000",
                                            "1234567890123456",
                                            "9999999999999999",
                                            "12345678901234567",
                                            "123456789012345678",
                                            "1234567890123456789",
                                            "0",
                                            "00000000000000000",
                                            "7"};
    const std::vector<std::string> expected = {"12345678",
                                               "123456789",
                                               "99999999",
                                               "10000000",
                                               "1234567890123456",
                                               "9999999999999999",
                                               "12345678901234567",
                                               "123456789012345678",
                                               "?",
                                               "0",
                                               "0",
                                               "7"};
    std::string text;
    for (const std::string& w : words) text += w + "\r\n";
    dir.write("long.txt", text);
    for (std::size_t size : {std::size_t(24), std::size_t(40), std::size_t(1) << 16})
        EXPECT_EQ(numbersOf(dir.file("long.txt"), size), expected) << "buffer " << size;
}

// What Scan yields, taking at most `step` words a call.
std::vector<std::string> scannedOf(const QString& path, std::size_t bufferSize, std::int64_t step) {
    qvn::InputFile file(path);
    qvn::WordReader words(file, bufferSize);
    std::vector<std::string> out;
    for (;;) {
        const std::int64_t got =
            words.Scan(step, [&](qvn::WordReader::Kind kind, std::int64_t v, std::string_view word) {
                if (kind == qvn::WordReader::Number) {
                    EXPECT_EQ(std::to_string(v),
                              std::string(word).erase(0, std::min(word.find_first_not_of('0'), word.size() - 1)));
                    out.push_back(std::to_string(v));
                } else {
                    out.push_back("?");
                }
            });
        if (got < step) break;
    }
    return out;
}

// Words split at white space, each a number when it is 1 to 18 digits.
std::vector<std::string> wordsOf(const std::string& text) {
    std::vector<std::string> out;
    std::string word;
    auto flush = [&] {
        if (word.empty()) return;
        const bool digits = word.size() <= 18 && word.find_first_not_of("0123456789") == std::string::npos;
        out.push_back(digits ? std::to_string(std::stoll(word)) : "?");
        word.clear();
    };
    for (char c : text) {
        if (c == ' ' || c == '\r' || c == '\n' || c == '\t') flush();
        else word += c;
    }
    flush();
    return out;
}

TEST(WordReader, ScanFollowsRunsOfConsecutiveAddressesAndEveryBreakInThem) {
    TempDir dir;
    std::string text;
    for (long long i = 0; i < 30000; ++i) {
        if (i == 501 || i == 777) continue; // gaps
        if (i == 1000) {
            text += "01000\r\n";
            continue;
        } // a leading zero
        if (i == 2000) {
            text += "x\r\n";
            continue;
        } // a word
        if (i == 3000) {
            text += "3000\n";
            continue;
        } // LF only
        if (i == 4000) {
            text += "4000\r\n\r\n";
            continue;
        } // a blank line after it
        if (i == 5000) {
            text += "5000 5001\r\n";
            ++i;
            continue;
        }
        if (i == 6000) {
            text += "6000\r";
            continue;
        } // CR only
        if (i == 7000) {
            text += "7000\r\n7000\r\n";
            continue;
        } // twice
        text += std::to_string(i) + "\r\n";
    }
    text += "999999\r\n1000000\r\n1000001\r\n99999999999999\r\n100000000000000\r\n100000000000001";
    dir.write("run.txt", text);
    const std::vector<std::string> expected = wordsOf(text);
    for (std::size_t size : {std::size_t(64), std::size_t(100), std::size_t(4096), std::size_t(1) << 16}) {
        for (std::int64_t step : {std::int64_t(1), std::int64_t(7), std::int64_t(1) << 40}) {
            EXPECT_EQ(scannedOf(dir.file("run.txt"), size, step), expected) << "buffer " << size << " step " << step;
        }
    }
}

TEST(WordReader, MissingFileHasNoWords) {
    qvn::InputFile file(QStringLiteral("/nonexistent/list.txt"));
    qvn::WordReader words(file);
    std::int64_t v = 0;
    std::string_view w;
    EXPECT_EQ(words.NextNumber(v, w), qvn::WordReader::End);
    EXPECT_FALSE(words.NextWord(w));
}

TEST(WordReader, AWordLongerThanTheBufferComesBackCutAndTheNextWordIsWhole) {
    TempDir dir;
    dir.write("t.txt", std::string(300, 'a') + " 12 b");
    qvn::InputFile file(dir.file("t.txt"));
    qvn::WordReader words(file, 40);
    std::string_view w;
    bool cut = false;
    ASSERT_TRUE(words.NextWord(w, &cut));
    EXPECT_TRUE(cut);
    EXPECT_EQ(w.size(), 40u);
    ASSERT_TRUE(words.NextWord(w, &cut));
    EXPECT_FALSE(cut);
    EXPECT_EQ(w, "12");
    ASSERT_TRUE(words.NextWord(w, &cut));
    EXPECT_EQ(w, "b");
    EXPECT_FALSE(words.NextWord(w, &cut));
}

TEST(ByteWindow, ServesEveryOffsetAndNoneOutsideTheFile) {
    TempDir dir;
    std::string data;
    for (int i = 0; i < 10000; ++i) data += char(i * 31 % 251);
    dir.write("s.bin", data);
    qvn::InputFile file(dir.file("s.bin"));
    qvn::ByteWindow window(file, 4096 + 100);
    // Forward, backward and jumping reads.
    for (std::int64_t a : {0, 1, 4095, 4096, 9999, 5000, 3, 8191, 8192, 9000, 0}) {
        EXPECT_EQ(window.At(a), static_cast<unsigned char>(data[size_t(a)])) << a;
    }
    EXPECT_EQ(window.At(10000), -1);
    EXPECT_EQ(window.At(123456789), -1);
    EXPECT_EQ(window.At(-1), -1);
    EXPECT_EQ(window.At(17), static_cast<unsigned char>(data[17]));
}

TEST(InputFile, AFolderOrANamedPipeIsNotASaveFile) {
    TempDir dir;
    const QString fifo = dir.file("pipe.sav");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // A pipe without a writer must not hold the window up.
    for (const QString& path : {dir.path(), fifo}) {
        qvn::InputFile file(path);
        EXPECT_FALSE(file.IsOpen()) << path.toStdString();
        EXPECT_EQ(file.Size(), -1) << path.toStdString();
    }
}

TEST(InputFile, ARegularFileReadsInBlockingMode) {
    TempDir dir;
    dir.write("s.bin", std::string(100000, 'z'));
    qvn::InputFile file(dir.file("s.bin"));
    ASSERT_TRUE(file.IsOpen());
    std::string buf(100000, '\0');
    EXPECT_EQ(file.Read(buf.data(), buf.size()), 100000u);
    EXPECT_EQ(buf, std::string(100000, 'z'));
}

// ---- replacing the pair of working files

int noExchange(const char*, const char*) {
    errno = EINVAL;
    return -1;
}

struct PairCase {
    const char* name;
    bool release;     // a release holds the replaced files
    bool exchange;    // the file system can swap two names
    bool oldFiles;    // there is an old pair to replace
    bool secondThere; // the new second file is there to take its name
};

void PrintTo(const PairCase& c, std::ostream* os) { *os << c.name; }

class ReplacePairTest : public ::testing::TestWithParam<PairCase> {
protected:
    void SetUp() override {
        if (!GetParam().exchange) qvn::SetExchangeCall(noExchange);
    }
    void TearDown() override { qvn::SetExchangeCall(nullptr); }
    QStringList names() const {
        QStringList n = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System);
        n.sort();
        return n;
    }
    TempDir dir;
};

TEST_P(ReplacePairTest, BothFilesOrNeitherAndNothingLeftBeside) {
    const PairCase& c = GetParam();
    if (c.oldFiles) {
        dir.write("a", "old a");
        dir.write("b", "old b");
    }
    dir.write("a2", "new a");
    if (c.secondThere) dir.write("b2", "new b");
    std::optional<qvn::FileRelease> release;
    if (c.release) release.emplace();
    bool secondFailed = false;
    const bool ok = qvn::ReplaceFilePair(dir.file("a2"), dir.file("a"), dir.file("b2"), dir.file("b"),
                                         release ? &*release : nullptr, &secondFailed);
    EXPECT_EQ(ok, c.secondThere);
    EXPECT_EQ(secondFailed, !c.secondThere);
    if (c.secondThere) {
        EXPECT_EQ(dir.read("a"), "new a");
        EXPECT_EQ(dir.read("b"), "new b");
    } else if (c.oldFiles) {
        EXPECT_EQ(dir.read("a"), "old a");
        EXPECT_EQ(dir.read("b"), "old b");
    } else {
        EXPECT_FALSE(dir.exists("a"));
    }
    // Once released, only the working names are left (and a new first file
    // that did not take its name, for the caller to discard).
    if (release) release->ReleaseInBackground();
    QStringList expected;
    if (c.secondThere || c.oldFiles) expected << QStringLiteral("a") << QStringLiteral("b");
    if (!c.secondThere) expected.prepend(QStringLiteral("a2"));
    expected.sort();
    for (int i = 0; i < 500 && names() != expected; ++i) QThread::msleep(10);
    EXPECT_EQ(names(), expected);
}

INSTANTIATE_TEST_SUITE_P(Pairs, ReplacePairTest,
                         ::testing::Values(PairCase{"Replaced", true, true, true, true},
                                           PairCase{"Undone", true, true, true, false},
                                           PairCase{"NoExchangeReplaced", true, false, true, true},
                                           PairCase{"NoExchangeUndone", true, false, true, false},
                                           PairCase{"NoReleaseReplaced", false, true, true, true},
                                           PairCase{"NoReleaseUndone", false, true, true, false},
                                           PairCase{"NoReleaseNoExchangeUndone", false, false, true, false},
                                           PairCase{"FirstPairUndone", true, true, false, false},
                                           PairCase{"FirstPairNoExchangeUndone", true, false, false, false},
                                           PairCase{"FirstPairNoReleaseUndone", false, true, false, false}),
                         [](const ::testing::TestParamInfo<PairCase>& info) { return std::string(info.param.name); });

// ---- what a kill in the middle of a replacement leaves

class QuietView : public qvn::PassView {
public:
    std::vector<QString> messages;
    void Message(const QString& text) override { messages.push_back(text); }
    void Progress(int) override {}
};

// The working files as a kill left them, each name given as 'P' (the
// file of the pair the next pass must continue from), 'Q' (a file of
// the other pair), '=' (a second link to the file under the name before
// it), '-' (none).
struct KillCase {
    const char* name;
    const char* files; // snapshot, its hidden name, its next name, list, its hidden name, its next name
};

void PrintTo(const KillCase& c, std::ostream* os) { *os << c.name; }

// Continues from what `code` names and answers the names left beside.
std::string continueAfterKill(const std::string& code) {
    TempDir dir;
    // Compared with the save file now, the pair P keeps addresses 0 and 2;
    // with the other pair's snapshot, or none, nothing stays.
    const std::string snapshots[] = {std::string("\x01\x02\x03\x04"), std::string("\x05\x07")};
    const std::string lists[] = {"0\r\n1\r\n2\r\n3\r\n", "0\r\n2\r\n"};
    const QString names[] = {QStringLiteral("sav_tm.sav"),       QStringLiteral(".sav_tm.sav.old"),
                             QStringLiteral("sav_tm2.sav"),      QStringLiteral("plk_adr.tmp"),
                             QStringLiteral(".plk_adr.tmp.old"), QStringLiteral("plk_adr2.tmp")};
    for (std::size_t i = 0; i < 6; ++i) {
        if (code[i] == 'P' || code[i] == 'Q') dir.write(names[i], (i < 3 ? snapshots : lists)[code[i] == 'Q']);
        if (code[i] == '=') {
            EXPECT_EQ(::link(QFile::encodeName(dir.file(names[i - 1])).constData(),
                             QFile::encodeName(dir.file(names[i])).constData()),
                      0);
        }
    }
    dir.write("game.sav", "\x01\x09\x03\x09");
    QuietView view;
    {
        qvn::SnapshotSearch search(dir.path());
        search.CandidateCount = 4;
        EXPECT_TRUE(search.Continue(dir.file("game.sav"), qvn::ChangeVectorSearch, qvn::ChangeSign::Equal, {}, view));
        EXPECT_EQ(search.FoundCount, 2);
    } // the release lets the replaced files go
    EXPECT_TRUE(view.messages.empty());
    EXPECT_EQ(dir.read("plk_adr.tmp"), "0\r\n2\r\n");
    EXPECT_EQ(dir.read("sav_tm.sav"), "\x01\x03");
    QStringList left = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System);
    left.sort();
    return left.join(QLatin1Char(' ')).toStdString();
}

class KilledReplaceTest : public ::testing::TestWithParam<KillCase> {
protected:
    void TearDown() override { qvn::SetExchangeCall(nullptr); }
};

TEST_P(KilledReplaceTest, TheNextPassContinuesFromAWholePairAndNoHiddenFileStays) {
    ASSERT_EQ(std::string(GetParam().files).size(), 6u);
    // The pass itself may swap names or not.
    for (const bool exchange : {true, false}) {
        SCOPED_TRACE(exchange ? "exchange" : "no exchange");
        qvn::SetExchangeCall(exchange ? nullptr : noExchange);
        EXPECT_EQ(continueAfterKill(GetParam().files), "game.sav plk_adr.tmp sav_tm.sav");
    }
}

INSTANTIATE_TEST_SUITE_P(Kills, KilledReplaceTest,
                         ::testing::Values(
                             // Without the swap call and without links, inside the snapshot's
                             // replacement, between the two, inside the list's.
                             KillCase{"SnapshotOnlyHidden", "-PQP-Q"},
                             KillCase{"NewSnapshotBesideTheOldList", "QP-P-Q"},
                             KillCase{"NewSnapshotAndTheListOnlyHidden", "QP--PQ"},
                             // With links: a link made, its rename not yet.
                             KillCase{"SnapshotLinked", "P=QP-Q"}, KillCase{"NewSnapshotAndTheListLinked", "QP-P=Q"},
                             // A pass that replaces the list alone.
                             KillCase{"ListAloneOnlyHidden", "P---PQ"},
                             // With the swap call: each old file is linked under its hidden name
                             // before its swap, so it keeps that name beside the next one; between
                             // the two swaps, with the list's link made or not yet.
                             KillCase{"SwappedSnapshotBesideTheOldList", "QP=P-Q"},
                             KillCase{"SwappedSnapshotAndTheListLinked", "QP=P=Q"},
                             // After both swaps, before and after the next names let go.
                             KillCase{"BothSwapped", "PQ=PQ="}, KillCase{"BothSwappedSnapshotKept", "PQ-PQ="},
                             // The pair replaced whole (swapped, only the list's old file hidden
                             // yet; or released in part): what is hidden is a leftover.
                             KillCase{"ReplacedNotReleased", "PQ-PQ-"}, KillCase{"SwappedListHidden", "P-QPQ-"},
                             KillCase{"SnapshotReleased", "P--PQ-"},
                             // The other pair whole under the next names, nothing hidden (a pass
                             // killed while writing them): the working pair is left alone.
                             KillCase{"NextPairBeside", "P-QP-Q"}),
                         [](const ::testing::TestParamInfo<KillCase>& info) { return std::string(info.param.name); });

// ---- a pass killed for real in the middle of its replacement

// The child's exchange call: at its stopAt-th call the child stops itself,
// before or after the call's work, and the parent kills it there.
struct StopAt {
    bool exchange; // the call swaps, or fails as where the file system cannot
    int call;
    bool after;
};
StopAt stopAt;
int exchangeCalls = 0;

int stoppingExchange(const char* first, const char* second) {
    const bool here = ++exchangeCalls == stopAt.call;
    if (here && !stopAt.after) ::raise(SIGSTOP);
    int result = -1;
    if (stopAt.exchange) result = ::renameat2(AT_FDCWD, first, AT_FDCWD, second, RENAME_EXCHANGE);
    else errno = EINVAL;
    const int error = errno;
    if (here && stopAt.after) ::raise(SIGSTOP);
    errno = error;
    return result;
}

struct RealKillCase {
    const char* name;
    StopAt at;
    bool replaced; // the pass got far enough to count: the new pair, else the old one
};

void PrintTo(const RealKillCase& c, std::ostream* os) { *os << c.name; }

class RealKillTest : public ::testing::TestWithParam<RealKillCase> {};

TEST_P(RealKillTest, AfterTheRecoveryTheOldPairOrTheNewOneIsThereByteForByteAndNothingHidden) {
    const RealKillCase& c = GetParam();
    TempDir dir;
    dir.write("sav_tm.sav", "\x01\x02\x03\x04");
    dir.write("plk_adr.tmp", "0\r\n1\r\n2\r\n3\r\n");
    dir.write("game.sav", "\x01\x09\x03\x09");
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        stopAt = c.at;
        qvn::SetExchangeCall(stoppingExchange);
        QuietView view;
        qvn::SnapshotSearch search(dir.path());
        search.CandidateCount = 4;
        search.Continue(dir.file("game.sav"), qvn::ChangeVectorSearch, qvn::ChangeSign::Equal, {}, view);
        ::_exit(3); // never stopped
    }
    int status = 0;
    const bool waited = ::waitpid(child, &status, WUNTRACED) == child;
    const bool stopped = waited && WIFSTOPPED(status);
    if (stopped) {
        ::kill(child, SIGKILL);
        ::waitpid(child, &status, 0);
    }
    ASSERT_TRUE(stopped) << "the pass ended without reaching the stop";
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);

    qvn::RecoverFilePair(dir.file("sav_tm.sav"), dir.file("plk_adr.tmp"));
    if (c.replaced) {
        EXPECT_EQ(dir.read("sav_tm.sav"), "\x01\x03");
        EXPECT_EQ(dir.read("plk_adr.tmp"), "0\r\n2\r\n");
    } else {
        EXPECT_EQ(dir.read("sav_tm.sav"), "\x01\x02\x03\x04");
        EXPECT_EQ(dir.read("plk_adr.tmp"), "0\r\n1\r\n2\r\n3\r\n");
    }
    EXPECT_FALSE(dir.exists(QStringLiteral(".sav_tm.sav.old")));
    EXPECT_FALSE(dir.exists(QStringLiteral(".plk_adr.tmp.old")));
}

INSTANTIATE_TEST_SUITE_P(Kills, RealKillTest,
                         ::testing::Values(RealKillCase{"BeforeTheSnapshotsSwap", {true, 1, false}, false},
                                           RealKillCase{"BetweenTheSwaps", {true, 1, true}, false},
                                           RealKillCase{"BeforeTheListsSwap", {true, 2, false}, false},
                                           RealKillCase{"AfterBothSwaps", {true, 2, true}, true},
                                           RealKillCase{"NoExchangeAtTheSnapshot", {false, 1, true}, false},
                                           RealKillCase{"NoExchangeAtTheList", {false, 2, true}, false}),
                         [](const ::testing::TestParamInfo<RealKillCase>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
