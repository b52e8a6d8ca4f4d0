/*
 * Tests a snapshot search over a save file, driven through `SnapshotSearch` in a temporary
 * directory. A START pass writes candidate addresses to plk_adr.tmp and a copy of the save to
 * sav_tm.sav. In `NormalSearch` it lists only the bytes equal to the value's low 8 bits and writes
 * no snapshot. Each continue pass pairs the k-th listed address with the k-th snapshot byte and
 * keeps candidates whose new byte passes the keep rule. The survivors and their new bytes go to
 * plk_adr2.tmp and sav_tm2.sav, which then take the working names. The fixture's helpers call
 * `EndPass` after each pass that replaced files, and a `RecordingView` captures every message and
 * progress step the passes report.
 */
#include "search.h"

#include "exceptions.h"
#include "rawfile.h"
#include "tempdir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <string>
#include <vector>

namespace {

using qvn::ChangeSign;
using qvn::SearchMode;
using testing_support::TempDir;

// Records each message and progress position in call order, so tests can compare exact sequences;
// `onProgress` lets a test act in the middle of a pass, such as deleting a next file at the last
// step.
class RecordingView : public qvn::PassView {
public:
    std::vector<QString> messages;
    std::vector<int> progress;
    std::function<void(int)> onProgress; // a test's own step at a position
    void Message(const QString& text) override { messages.push_back(text); }
    void Progress(int position) override {
        progress.push_back(position);
        if (onProgress) onProgress(position);
    }
};

// Builds text in the list file's format: each address in decimal followed by CRLF, so {0, 1} gives
// "0\r\n1\r\n" and an empty list gives an empty string.
std::string listText(std::initializer_list<long long> addresses) {
    std::string out;
    for (long long a : addresses) out += std::to_string(a) + "\r\n";
    return out;
}

// Each int is narrowed to one char, so 0xFF becomes the byte 255; used for save and snapshot
// contents.
std::string bytes(std::initializer_list<int> values) {
    std::string out;
    for (int v : values) out += static_cast<char>(v);
    return out;
}

// `dir` is declared before `search`, so the search is built with an existing path and destroyed
// before the directory goes away.
class SearchTest : public ::testing::Test {
protected:
    TempDir dir;
    qvn::SnapshotSearch search{dir.path()};
    RecordingView view;

    QString save() const { return dir.file(QStringLiteral("game.sav")); }
    void writeSave(const std::string& data) { dir.write(QStringLiteral("game.sav"), data); }
    // Ends the pass right after `Start`, as `next` does after a `Continue` that returned true; a
    // `Continue` that returned false replaced nothing, so `next` does not end it.
    void start(SearchMode mode, const QString& value = {}) {
        search.Start(save(), mode, value, view);
        search.EndPass();
    }
    bool next(SearchMode mode, ChangeSign sign, const QString& value = {}) {
        const bool replaced = search.Continue(save(), mode, sign, value, view);
        if (replaced) search.EndPass();
        return replaced;
    }
    // Read the working list and snapshot by their fixed names in the directory.
    std::string list() const { return dir.read(QStringLiteral("plk_adr.tmp")); }
    std::string snapshot() const { return dir.read(QStringLiteral("sav_tm.sav")); }
};

// ---- START

TEST_F(SearchTest, StartInMode1ListsEveryAddressAndCopiesTheFile) {
    const std::string data = bytes({5, 0, 0xFF, 0x80, 7, 7, 1, 2, 3, 4});
    writeSave(data);
    // `ChangeByValueSearch` lists every address whatever the value and copies the whole file;
    // `FoundCount` stays 0 and `CurrentAddress` stays -1 after a start.
    start(qvn::ChangeByValueSearch);
    EXPECT_EQ(list(), listText({0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_EQ(snapshot(), data);
    EXPECT_EQ(search.CandidateCount, 10);
    EXPECT_EQ(search.FoundCount, 0);
    EXPECT_EQ(search.CurrentAddress, -1);
    // Below 18 bytes the bar does not move.
    EXPECT_EQ(view.progress, std::vector<int>{0});
    EXPECT_TRUE(view.messages.empty());
    EXPECT_EQ(search.ListedCandidates(), QStringList({"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"}));
    // After `EndPass` neither next file remains under its own name, because the pair has taken the
    // working names.
    EXPECT_FALSE(dir.exists(QStringLiteral("plk_adr2.tmp")));
    EXPECT_FALSE(dir.exists(QStringLiteral("sav_tm2.sav")));
}

// `ListedCandidates` gives at most 50 addresses in list order: both 50 and 51 candidates give "0"
// through "49".
TEST_F(SearchTest, ListedCandidatesStopAtFifty) {
    for (int n : {50, 51}) {
        writeSave(std::string(size_t(n), 'a'));
        start(qvn::ChangeVectorSearch);
        EXPECT_EQ(search.CandidateCount, n);
        const QStringList listed = search.ListedCandidates();
        EXPECT_EQ(listed.size(), 50);
        EXPECT_EQ(listed.front(), "0");
        EXPECT_EQ(listed.back(), "49");
    }
}

TEST_F(SearchTest, StartInMode0FindsTheLow8BitsOfTheValue) {
    writeSave(bytes({0x00, 0xC8, 0x0C, 0xFD, 0xC8, 0x00, 0x0D}));
    struct Case {
        const char* value;
        std::string found;
    };
    // The value is cut to its low 8 bits. "200", "-56" and "456" (256 + 200) all match 0xC8 at 1
    // and 4. "12.9" truncates to 12 (0x0C), so 0x0D is not matched; "-3.7" gives -3, which is
    // 0xFD. An empty or non-numeric value acts as 0, matching 0 and 5, and "99" matches nothing,
    // leaving an empty list.
    const Case cases[] = {
        {"200", listText({1, 4})}, {"-56", listText({1, 4})}, {"456", listText({1, 4})}, {"12.9", listText({2})},
        {"-3.7", listText({3})},   {"", listText({0, 5})},    {"abc", listText({0, 5})}, {"99", ""},
    };
    for (const Case& c : cases) {
        start(qvn::NormalSearch, QString::fromLatin1(c.value));
        EXPECT_EQ(list(), c.found) << c.value;
        EXPECT_FALSE(dir.exists(QStringLiteral("sav_tm.sav"))) << "mode 0 writes no snapshot";
    }
}

// A second START overwrites the list rather than appending, so numbering restarts at 0; a
// `NormalSearch` start with "1" then leaves only address 0.
TEST_F(SearchTest, StartAgainWithoutResetNumbersFromZeroAgain) {
    writeSave(bytes({1, 2, 3, 4, 5}));
    start(qvn::ChangeVectorSearch);
    const std::string first = list();
    start(qvn::ChangeVectorSearch);
    EXPECT_EQ(list(), first);
    EXPECT_EQ(search.CandidateCount, 5);
    start(qvn::NormalSearch, QStringLiteral("1"));
    EXPECT_EQ(list(), listText({0}));
}

// An empty path and a missing file both show Blad1 exactly once, yet still leave an empty list and
// an empty snapshot behind, with a count of 0.
TEST_F(SearchTest, StartWithoutASaveFileShowsBlad1AndLeavesEmptyFiles) {
    for (const QString& missing : {QString(), dir.file(QStringLiteral("nothere.sav"))}) {
        view.messages.clear();
        search.Start(missing, qvn::ChangeByValueSearch, {}, view);
        EXPECT_EQ(search.FoundCount, 0);
        search.EndPass();
        EXPECT_EQ(view.messages, std::vector<QString>{"Blad1"});
        EXPECT_EQ(list(), "");
        EXPECT_TRUE(dir.exists(QStringLiteral("sav_tm.sav")));
        EXPECT_EQ(snapshot(), "");
        EXPECT_EQ(search.CandidateCount, 0);
    }
}

// ---- progress

TEST_F(SearchTest, ProgressMovesEveryNthItemUpTo18AndNoFurther) {
    struct Case {
        int size;
        std::vector<int> positions;
    };
    std::vector<int> all;
    for (int i = 0; i <= 18; ++i) all.push_back(i);
    // 17 items report only position 0, while 18 or more report each position 0 through 18 once. 35
    // and 36 sit either side of twice 18, and 1000 checks that the positions still stop at 18.
    const Case cases[] = {{17, {0}}, {18, all}, {35, all}, {36, all}, {1000, all}};
    for (const Case& c : cases) {
        writeSave(std::string(size_t(c.size), 'x'));
        view.progress.clear();
        start(qvn::ChangeVectorSearch);
        EXPECT_EQ(view.progress, c.positions) << "START over " << c.size;
        view.progress.clear();
        // An `Equal` pass over the unchanged file keeps every candidate and must report the same
        // positions as the start did.
        next(qvn::ChangeVectorSearch, ChangeSign::Equal);
        EXPECT_EQ(view.progress, c.positions) << "continue over " << c.size;
    }
}

// ---- keep rules

struct KeepCase {
    SearchMode mode;
    ChangeSign sign;
    const char* value;
    int before;
    int now;
    bool kept;
};

class KeepRuleTest : public SearchTest, public ::testing::WithParamInterface<KeepCase> {};

// One candidate goes through the rule alone; a long stretch of them is
// compared a chunk at a time after its first lines.
TEST_P(KeepRuleTest, ContinuePassKeepsWhatTheRuleSays) {
    const KeepCase& c = GetParam();
    // With n identical byte pairs, either every candidate survives or none does, so a single
    // expected list covers both the single and the chunked path.
    for (const int n : {1, 300}) {
        SCOPED_TRACE(n);
        const std::string before(size_t(n), char(c.before)), now(size_t(n), char(c.now));
        writeSave(before);
        start(qvn::ChangeByValueSearch);
        writeSave(now);
        ASSERT_TRUE(next(c.mode, c.sign, QString::fromLatin1(c.value)));
        EXPECT_EQ(search.CandidateCount, c.kept ? n : 0);
        std::string every;
        for (int i = 0; i < n; ++i) every += std::to_string(i) + "\r\n";
        EXPECT_EQ(list(), c.kept ? every : "");
        // The change modes rewrite the snapshot with the kept new bytes; `NormalSearch` only
        // compares the new byte with the value and leaves the old snapshot.
        if (c.mode != qvn::NormalSearch) EXPECT_EQ(snapshot(), c.kept ? now : "");
        else EXPECT_EQ(snapshot(), before) << "mode 0 leaves the snapshot";
    }
}

// `NormalSearch` keeps a byte equal to the value's low 8 bits, whatever the sign: 0xFF matches
// "-1". By value, bytes are signed and the sum is not wrapped, so 10 - 3 = 7 is kept, but 0x80
// (-128) minus 1 is not 0x7F. `ChangeVectorSearch` compares signed bytes: 0x05 to 0xF0 (-16)
// counts as going down, and `Unknown` keeps none of the three pairs given.
INSTANTIATE_TEST_SUITE_P(
    Rules, KeepRuleTest,
    ::testing::Values(
        KeepCase{qvn::NormalSearch, ChangeSign::Unknown, "7", 1, 7, true},
        KeepCase{qvn::NormalSearch, ChangeSign::Plus, "7", 7, 8, false},
        KeepCase{qvn::NormalSearch, ChangeSign::Minus, "-1", 3, 0xFF, true},
        KeepCase{qvn::ChangeByValueSearch, ChangeSign::Minus, "3", 10, 7, true},
        KeepCase{qvn::ChangeByValueSearch, ChangeSign::Minus, "3", 10, 13, false},
        KeepCase{qvn::ChangeByValueSearch, ChangeSign::Minus, "1", 0x80, 0x7F, false}, // -128 - 1 is not 127
        KeepCase{qvn::ChangeByValueSearch, ChangeSign::Plus, "1", 5, 6, true},
        KeepCase{qvn::ChangeByValueSearch, ChangeSign::Plus, "1", 0x7F, 0x80, false}, // 127 + 1 is not -128
        KeepCase{qvn::ChangeByValueSearch, ChangeSign::Plus, "255", 6, 5, true},      // 255 acts as -1
        KeepCase{qvn::ChangeByValueSearch, ChangeSign::Plus, "200", 100, 44, true},   // 200 acts as -56
        KeepCase{qvn::ChangeByValueSearch, ChangeSign::Minus, "-2", 0xFE, 0, true},   // -2 - -2 = 0
        KeepCase{qvn::ChangeByValueSearch, ChangeSign::Equal, "5", 9, 9, true},
        KeepCase{qvn::ChangeByValueSearch, ChangeSign::Equal, "5", 9, 10, false},
        KeepCase{qvn::ChangeByValueSearch, ChangeSign::Unknown, "5", 5, 0, true},
        KeepCase{qvn::ChangeByValueSearch, ChangeSign::Unknown, "0", 5, 5, false},
        KeepCase{qvn::ChangeVectorSearch, ChangeSign::Minus, "", 0x05, 0xF0, true}, // 5 to -16
        KeepCase{qvn::ChangeVectorSearch, ChangeSign::Minus, "", 0xF0, 0x05, false},
        KeepCase{qvn::ChangeVectorSearch, ChangeSign::Minus, "", 4, 4, false},
        KeepCase{qvn::ChangeVectorSearch, ChangeSign::Plus, "", 0xF0, 0x05, true},
        KeepCase{qvn::ChangeVectorSearch, ChangeSign::Plus, "", 0x05, 0xF0, false},
        KeepCase{qvn::ChangeVectorSearch, ChangeSign::Equal, "", 0x80, 0x80, true},
        KeepCase{qvn::ChangeVectorSearch, ChangeSign::Equal, "", 1, 2, false},
        KeepCase{qvn::ChangeVectorSearch, ChangeSign::Unknown, "", 1, 1, false},
        KeepCase{qvn::ChangeVectorSearch, ChangeSign::Unknown, "", 1, 2, false},
        KeepCase{qvn::ChangeVectorSearch, ChangeSign::Unknown, "", 2, 1, false}));

// Going up as signed bytes keeps 0 (1 to 2), 2 (3 to 4), 6 (7 to 8) and 9 (10 to 11). Address 5
// went from 6 to 0x90, which is -112, so it went down.
TEST_F(SearchTest, KeptCandidatesKeepTheirOrderAndTheirNewBytes) {
    writeSave(bytes({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
    start(qvn::ChangeVectorSearch);
    writeSave(bytes({2, 2, 4, 4, 5, 0x90, 8, 8, 9, 11, 11, 12}));
    ASSERT_TRUE(next(qvn::ChangeVectorSearch, ChangeSign::Plus));
    EXPECT_EQ(list(), listText({0, 2, 6, 9}));
    EXPECT_EQ(snapshot(), bytes({2, 4, 8, 11}));
    EXPECT_EQ(search.CandidateCount, 4);
    // The next pass pairs each candidate with its own byte of that pass.
    writeSave(bytes({3, 2, 4, 4, 5, 0x90, 7, 8, 9, 12, 11, 12}));
    // Pairs each candidate with its own snapshot byte: 0 went from 2 to 3 and 9 from 11 to 12,
    // both kept; 2 stayed at 4 and 6 fell from 8 to 7, so both drop.
    ASSERT_TRUE(next(qvn::ChangeByValueSearch, ChangeSign::Plus, QStringLiteral("1")));
    EXPECT_EQ(list(), listText({0, 9}));
    EXPECT_EQ(snapshot(), bytes({3, 12}));
    EXPECT_FALSE(dir.exists(QStringLiteral("plk_adr2.tmp")));
    EXPECT_FALSE(dir.exists(QStringLiteral("sav_tm2.sav")));
}

TEST_F(SearchTest, Mode0PassLeavesTheSnapshotAlone) {
    writeSave(bytes({1, 2, 3, 2}));
    start(qvn::ChangeByValueSearch);
    // The new bytes equal to 2 are at 1 and 3; the snapshot still holds the four bytes of the
    // start.
    ASSERT_TRUE(next(qvn::NormalSearch, ChangeSign::Unknown, QStringLiteral("2")));
    EXPECT_EQ(list(), listText({1, 3}));
    EXPECT_EQ(snapshot(), bytes({1, 2, 3, 2}));
}

TEST_F(SearchTest, PassesAcrossManyBuffersMatchAPlainComputation) {
    // Larger than every buffer of a pass, so refills and window moves happen.
    const int n = 3 * (1 << 20) + 7;
    std::string data(size_t(n), '\0');
    // A byte pattern of period 256 makes the list and the snapshot differ along their whole
    // length.
    for (int i = 0; i < n; ++i) data[size_t(i)] = char((i * 7) % 256);
    writeSave(data);
    start(qvn::ChangeVectorSearch);
    EXPECT_EQ(search.CandidateCount, n);
    std::string every;
    for (int i = 0; i < n; ++i) every += std::to_string(i) + "\r\n";
    EXPECT_TRUE(list() == every) << "START's list differs";
    std::string changed = data;
    // Raises one byte in every 1000, starting at 500.
    for (int i = 500; i < n; i += 1000) changed[size_t(i)] = char(changed[size_t(i)] + 1);
    writeSave(changed);
    ASSERT_TRUE(next(qvn::ChangeVectorSearch, ChangeSign::Equal));
    const std::string kept = list();
    std::string expected;
    std::string expectedSnap;
    for (int i = 0; i < n; ++i) {
        if (data[size_t(i)] == changed[size_t(i)]) {
            expected += std::to_string(i) + "\r\n";
            expectedSnap += changed[size_t(i)];
        }
    }
    EXPECT_TRUE(kept == expected) << "kept list differs";
    EXPECT_TRUE(snapshot() == expectedSnap) << "snapshot differs";
    // (n - 500 + 999) / 1000 counts the changed bytes rounded up: n = 3145735 gives 3146 changed
    // and 3142589 kept.
    EXPECT_EQ(search.CandidateCount, n - (n - 500 + 999) / 1000);

    // And back to the few that changed, by their direction.
    writeSave(data);
    start(qvn::ChangeVectorSearch);
    writeSave(changed);
    // Of the raised bytes, only those that wrapped from 0x7F to 0x80 compare lower as signed
    // chars, so only they are kept.
    ASSERT_TRUE(next(qvn::ChangeVectorSearch, ChangeSign::Minus));
    std::string down;
    for (int i = 500; i < n; i += 1000)
        if (static_cast<signed char>(changed[size_t(i)]) < static_cast<signed char>(data[size_t(i)]))
            down += std::to_string(i) + "\r\n";
    EXPECT_EQ(list(), down);
}

// Long stretches of consecutive addresses are compared a chunk at a time;
// their edges (a shorter save file or snapshot, a gap, a foreign line, a
// growing digit count) must give what one candidate at a time gives.
struct StretchCase {
    const char* name;
    int saveLength; // the save file at the continue pass
    int snapLength; // the snapshot it is compared with
    SearchMode mode;
    ChangeSign sign;
    // Passed to the pass as decimal text and to the reference rule cut to 8 bits.
    int value;
    int gapAt;  // a missing line, or -1
    int wordAt; // a line "x" in place of this address, or -1
};

// Makes gtest print the case name instead of the raw bytes of the struct.
void PrintTo(const StretchCase& c, std::ostream* os) { *os << c.name; }

class StretchTest : public SearchTest, public ::testing::WithParamInterface<StretchCase> {};

TEST_P(StretchTest, MatchesOneCandidateAtATime) {
    const StretchCase& c = GetParam();
    const int n = 250000; // 9 999 -> 10 000 and 99 999 -> 100 000 inside
    std::string before(size_t(n), '\0'), now(size_t(c.saveLength), '\0');
    // 251 is prime, so the pattern does not line up with the 256 byte values.
    for (int i = 0; i < n; ++i) before[size_t(i)] = char((i * 13) % 251);
    for (int i = 0; i < c.saveLength; ++i)
        now[size_t(i)] = char(i % 97 == 5 ? before[size_t(i % n)] - 1 : before[size_t(i % n)]);
    std::string listed;
    std::vector<int> addresses;
    // The gap takes no line at all, while the word line stays in the list and records -1, so it
    // still takes snapshot position k.
    for (int i = 0; i < n; ++i) {
        if (i == c.gapAt) continue;
        if (i == c.wordAt) {
            listed += "x\r\n";
            addresses.push_back(-1);
            continue;
        }
        listed += std::to_string(i) + "\r\n";
        addresses.push_back(i);
    }
    dir.write(QStringLiteral("plk_adr.tmp"), listed);
    dir.write(QStringLiteral("sav_tm.sav"), before.substr(0, size_t(c.snapLength)));
    writeSave(now);
    // The list was written by hand, so the count is set to its number of lines, the word line
    // included.
    search.CandidateCount = std::int64_t(addresses.size());
    const qvn::KeepRule rule(c.mode, c.sign, std::uint8_t(c.value));
    std::string expectList, expectSnap;
    std::int64_t kept = 0;
    for (size_t k = 0; k < addresses.size(); ++k) {
        const int a = addresses[k];
        // The snapshot is indexed by list position k and the save by address a. A word line, an
        // address past the save's end, or a position past the snapshot's end is dropped.
        if (a < 0 || a >= c.saveLength || int(k) >= c.snapLength) continue;
        // `Keeps` takes the new byte first, then the snapshot byte.
        const std::uint8_t b = std::uint8_t(before[k]), x = std::uint8_t(now[size_t(a)]);
        if (!rule.Keeps(x, b)) continue;
        expectList += std::to_string(a) + "\r\n";
        expectSnap += char(x);
        ++kept;
    }
    ASSERT_TRUE(next(c.mode, c.sign, QString::number(c.value)));
    EXPECT_EQ(search.CandidateCount, kept);
    EXPECT_TRUE(list() == expectList) << "the kept list differs";
    if (c.mode != qvn::NormalSearch) {
        EXPECT_TRUE(snapshot() == expectSnap) << "the snapshot differs";
    }
    EXPECT_EQ(view.progress.back(), qvn::ProgressSteps);
}

// The odd lengths and positions fall inside the stretch; 99998 sits beside the change from five to
// six digits at 100000.
INSTANTIATE_TEST_SUITE_P(
    Edges, StretchTest,
    ::testing::Values(
        StretchCase{"AllStay", 250000, 250000, qvn::ChangeVectorSearch, ChangeSign::Equal, 0, -1, -1},
        StretchCase{"FewStay", 250000, 250000, qvn::ChangeVectorSearch, ChangeSign::Minus, 0, -1, -1},
        StretchCase{"ByValue", 250000, 250000, qvn::ChangeByValueSearch, ChangeSign::Minus, 1, -1, -1},
        StretchCase{"ByteNow", 250000, 250000, qvn::NormalSearch, ChangeSign::Unknown, 7, -1, -1},
        StretchCase{"SaveEndsInside", 123457, 250000, qvn::ChangeVectorSearch, ChangeSign::Equal, 0, -1, -1},
        StretchCase{"SnapshotEndsInside", 250000, 65541, qvn::ChangeVectorSearch, ChangeSign::Equal, 0, -1, -1},
        StretchCase{"AGap", 250000, 250000, qvn::ChangeVectorSearch, ChangeSign::Equal, 0, 70001, -1},
        StretchCase{"AWord", 250000, 250000, qvn::ChangeVectorSearch, ChangeSign::Equal, 0, -1, 99998},
        StretchCase{"SaveLonger", 300000, 250000, qvn::ChangeVectorSearch, ChangeSign::Plus, 0, -1, -1}),
    [](const ::testing::TestParamInfo<StretchCase>& info) { return std::string(info.param.name); });

// ---- working files given up

int noExchange(const char*, const char*) {
    errno = EINVAL;
    return -1;
}

// Counts the process's open descriptors through /proc/self/fd, which exists only on Linux.
int openFiles() { return int(QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::Files | QDir::System).size()); }

TEST_F(SearchTest, ReplacedAndDeletedFilesAreHeldUntilReleasedAndThenClosed) {
    // Also where the file system cannot swap two names.
    for (const bool exchange : {true, false}) {
        SCOPED_TRACE(exchange ? "exchange" : "no exchange");
        if (!exchange) qvn::SetExchangeCall(noExchange);
        const int before = openFiles();
        {
            qvn::SnapshotSearch s(dir.path());
            writeSave(bytes({1, 2, 3}));
            s.Start(save(), qvn::ChangeVectorSearch, {}, view);
            s.EndPass();
            // The second START replaces both files; the old ones stay open.
            s.Start(save(), qvn::ChangeVectorSearch, {}, view);
            s.EndPass();
            // The two files replaced by the second START are still held open.
            EXPECT_EQ(openFiles(), before + 2);
            EXPECT_EQ(list(), listText({0, 1, 2}));
            // Swapped out, the old files keep hidden names until released; then
            // nothing is left beside the working files.
            auto names = [&] {
                QStringList n = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System);
                n.removeAll(QFileInfo(save()).fileName());
                n.sort();
                return n;
            };
            const QStringList working{QStringLiteral("plk_adr.tmp"), QStringLiteral("sav_tm.sav")};
            EXPECT_EQ(names(), (QStringList{QStringLiteral(".plk_adr.tmp.old"), QStringLiteral(".sav_tm.sav.old"),
                                            QStringLiteral("plk_adr.tmp"), QStringLiteral("sav_tm.sav")}));
            s.ReleaseReplacedFiles();
            // Release happens away from this thread, so the test polls for up to ten seconds until
            // only the working names remain.
            for (int i = 0; i < 1000 && names() != working; ++i) QThread::msleep(10);
            EXPECT_EQ(names(), working);
            EXPECT_EQ(list(), listText({0, 1, 2}));
            // A pass right after another waits for the release of the names it writes.
            s.Start(save(), qvn::ChangeVectorSearch, {}, view);
            s.EndPass();
            s.Start(save(), qvn::ChangeVectorSearch, {}, view);
            s.EndPass();
            EXPECT_EQ(list(), listText({0, 1, 2}));
            s.ReleaseReplacedFiles();
            s.Reset();
            EXPECT_FALSE(dir.exists(QStringLiteral("plk_adr.tmp")));
            EXPECT_FALSE(dir.exists(QStringLiteral("sav_tm.sav")));
            // A release with nothing held must also pass quietly.
            s.ReleaseReplacedFiles();
        }
        // The worker closed everything when the search went.
        EXPECT_EQ(openFiles(), before);
        // Restores the default exchange call so the next loop round and later tests use it.
        qvn::SetExchangeCall(nullptr);
    }
}

// ---- candidates that have no byte to compare

TEST_F(SearchTest, ACandidatePastTheEndOfTheSaveFileIsDropped) {
    writeSave(bytes({1, 1, 1, 1, 1, 1}));
    start(qvn::ChangeVectorSearch);
    writeSave(bytes({1, 1, 1}));
    ASSERT_TRUE(next(qvn::ChangeVectorSearch, ChangeSign::Equal));
    // The save shrank to three bytes, so addresses 3 to 5 have nothing to compare and drop out.
    EXPECT_EQ(list(), listText({0, 1, 2}));
    writeSave(bytes({0, 0, 0}));
    // `NormalSearch` also drops nothing among the three remaining addresses, since each new byte
    // is 0.
    ASSERT_TRUE(next(qvn::NormalSearch, ChangeSign::Unknown, QStringLiteral("0")));
    EXPECT_EQ(list(), listText({0, 1, 2}));
}

TEST_F(SearchTest, CandidatesBeyondTheSnapshotAreDropped) {
    writeSave(bytes({4, 4, 4, 4, 4}));
    start(qvn::ChangeVectorSearch);
    // A two-byte snapshot leaves candidates 2 to 4 without a snapshot byte.
    dir.write(QStringLiteral("sav_tm.sav"), bytes({4, 4}));
    ASSERT_TRUE(next(qvn::ChangeVectorSearch, ChangeSign::Equal));
    EXPECT_EQ(list(), listText({0, 1}));
    EXPECT_EQ(snapshot(), bytes({4, 4}));
}

TEST_F(SearchTest, AHandEditedListDropsWhatIsNotAnAddressAndStaysInStepWithTheSnapshot) {
    writeSave(bytes({10, 11, 12, 13, 14, 15, 16, 17}));
    start(qvn::ChangeVectorSearch);
    // Words, a blank line, a sign, leading zeros, a huge number; each word
    // still takes its byte of the snapshot.
    dir.write(QStringLiteral("plk_adr.tmp"), "3\r\nabc\r\n\r\n-1\r\n0005\r\n99999999999999999999\r\n7");
    dir.write(QStringLiteral("sav_tm.sav"), bytes({13, 99, 99, 15, 99, 17}));
    search.CandidateCount = 6;
    ASSERT_TRUE(next(qvn::ChangeVectorSearch, ChangeSign::Equal));
    EXPECT_EQ(list(), listText({3, 5, 7}));
    EXPECT_EQ(snapshot(), bytes({13, 15, 17}));
}

TEST_F(SearchTest, AListShorterThanTheCountEndsThePassNormally) {
    writeSave(bytes({1, 2, 3}));
    start(qvn::NormalSearch, QStringLiteral("2"));
    // The count claims 40 while the list holds one line; the pass still ends at position 18.
    search.CandidateCount = 40;
    view.progress.clear();
    ASSERT_TRUE(next(qvn::NormalSearch, ChangeSign::Unknown, QStringLiteral("2")));
    EXPECT_EQ(list(), listText({1}));
    EXPECT_EQ(view.progress.back(), 18);
}

// ---- failed opens

TEST_F(SearchTest, ContinueWithoutTheSaveFileShowsBlad2AndKeepsNothing) {
    writeSave(bytes({1, 2}));
    start(qvn::ChangeVectorSearch);
    QFile::remove(save());
    // `Continue` still reports true: with the save gone, the pass replaces the files with an empty
    // list.
    ASSERT_TRUE(next(qvn::ChangeVectorSearch, ChangeSign::Equal));
    EXPECT_EQ(view.messages, std::vector<QString>{"Blad2"});
    EXPECT_EQ(list(), "");
    EXPECT_EQ(search.CandidateCount, 0);
}

TEST_F(SearchTest, ContinueAfterResetShowsBald5AndBlad3) {
    writeSave(bytes({1, 2}));
    start(qvn::ChangeVectorSearch);
    // `Reset` removes both working files and zeroes the count.
    search.Reset();
    EXPECT_FALSE(dir.exists(QStringLiteral("plk_adr.tmp")));
    EXPECT_FALSE(dir.exists(QStringLiteral("sav_tm.sav")));
    EXPECT_EQ(search.CandidateCount, 0);
    search.CandidateCount = 2;
    ASSERT_TRUE(next(qvn::ChangeVectorSearch, ChangeSign::Equal));
    // The two messages come in this order, and nothing survives.
    EXPECT_EQ(view.messages, (std::vector<QString>{"Bald5", "Blad3"}));
    EXPECT_EQ(search.CandidateCount, 0);
}

TEST_F(SearchTest, Mode1AfterAMode0StartWithoutSnapshotShowsBald5) {
    writeSave(bytes({2, 2}));
    // A `NormalSearch` start writes no snapshot, so a by-value pass has nothing to compare with.
    start(qvn::NormalSearch, QStringLiteral("2"));
    ASSERT_TRUE(next(qvn::ChangeByValueSearch, ChangeSign::Equal, QStringLiteral("0")));
    EXPECT_EQ(view.messages, std::vector<QString>{"Bald5"});
    EXPECT_EQ(list(), "");
}

TEST_F(SearchTest, WhenTheNextListCannotBeWrittenTheOldFilesAndCountStay) {
    writeSave(bytes({1, 2, 3}));
    start(qvn::ChangeVectorSearch);
    // A folder with something in it where the next list would go.
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("plk_adr2.tmp/x")));
    // `Continue` reports the failure by returning false and showing Blad4; the working pair, the
    // count and `FoundCount` stay as they were, and no next snapshot is left behind.
    EXPECT_FALSE(search.Continue(save(), qvn::ChangeVectorSearch, ChangeSign::Equal, {}, view));
    EXPECT_EQ(view.messages, std::vector<QString>{"Blad4"});
    EXPECT_EQ(list(), listText({0, 1, 2}));
    EXPECT_EQ(snapshot(), bytes({1, 2, 3}));
    EXPECT_EQ(search.CandidateCount, 3);
    EXPECT_EQ(search.FoundCount, 0);
    EXPECT_FALSE(dir.exists(QStringLiteral("sav_tm2.sav")));
}

TEST_F(SearchTest, WhenTheNextSnapshotCannotBeWrittenNothingIsReplaced) {
    writeSave(bytes({1, 2, 3}));
    start(qvn::ChangeVectorSearch);
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("sav_tm2.sav/x")));
    // Here the next snapshot cannot be created, and the next list must not be left behind either.
    EXPECT_FALSE(search.Continue(save(), qvn::ChangeVectorSearch, ChangeSign::Equal, {}, view));
    EXPECT_EQ(view.messages, std::vector<QString>{"Blad4"});
    EXPECT_EQ(list(), listText({0, 1, 2}));
    EXPECT_FALSE(dir.exists(QStringLiteral("plk_adr2.tmp")));
}

TEST_F(SearchTest, StartThatCannotWriteItsListRaisesAndKeepsTheOldFiles) {
    writeSave(bytes({1, 2, 3}));
    start(qvn::ChangeVectorSearch);
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("plk_adr2.tmp/x")));
    writeSave(bytes({9}));
    // START reports the same failure by throwing `EFCreateError` rather than showing a message,
    // and the files from before stay.
    EXPECT_THROW(search.Start(save(), qvn::ChangeVectorSearch, {}, view), plat::EFCreateError);
    EXPECT_EQ(list(), listText({0, 1, 2}));
    EXPECT_EQ(snapshot(), bytes({1, 2, 3}));
    EXPECT_EQ(search.CandidateCount, 3);
}

// A next file that is gone when the pass swaps it in: the other one of
// the pair must not stay swapped in alone.
struct SwapFaultCase {
    const char* name;
    bool start;            // START, or a continue pass
    const char* vanishing; // the next file removed at the pass's last progress step
    bool exchange;         // the file system can swap two names
};

void PrintTo(const SwapFaultCase& c, std::ostream* os) { *os << c.name; }

class SwapFaultTest : public SearchTest, public ::testing::WithParamInterface<SwapFaultCase> {
protected:
    // Each case installs the failing exchange call, and `TearDown` restores the default, so it
    // does not reach other tests.
    void SetUp() override {
        if (!GetParam().exchange) qvn::SetExchangeCall(noExchange);
    }
    void TearDown() override { qvn::SetExchangeCall(nullptr); }
};

TEST_P(SwapFaultTest, TheWorkingFilesStayTheOldPairAndTheNextPassWorks) {
    const SwapFaultCase& c = GetParam();
    const std::string first = bytes({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20});
    writeSave(first);
    start(qvn::ChangeVectorSearch);
    std::string second = first;
    second[3] = 9;
    second[7] = 0;
    writeSave(second);
    ASSERT_TRUE(next(qvn::ChangeVectorSearch, ChangeSign::Equal));
    const std::string oldList = list(), oldSnapshot = snapshot();
    // 18 of the 20 candidates survive, because addresses 3 and 7 changed.
    ASSERT_EQ(search.CandidateCount, 18);

    std::string third = second;
    third[0] = 0x7F;
    writeSave(third);
    const QString vanishing = QString::fromLatin1(c.vanishing);
    // The next file is removed at the last progress step, before the pass gives the pair the
    // working names.
    view.onProgress = [&](int position) {
        if (position == qvn::ProgressSteps) QFile::remove(dir.file(vanishing));
    };
    if (c.start) {
        EXPECT_THROW(search.Start(save(), qvn::ChangeVectorSearch, {}, view), plat::EFCreateError);
    } else {
        EXPECT_THROW(search.Continue(save(), qvn::ChangeVectorSearch, ChangeSign::Equal, {}, view),
                     plat::EFCreateError);
    }
    view.onProgress = nullptr;
    // Releases the held files so the working names settle before they are read.
    search.ReleaseReplacedFiles();
    EXPECT_EQ(list(), oldList);
    EXPECT_TRUE(snapshot() == oldSnapshot) << "the snapshot is not the list's own";
    EXPECT_EQ(search.CandidateCount, 18);
    EXPECT_FALSE(dir.exists(QStringLiteral("plk_adr2.tmp")));
    EXPECT_FALSE(dir.exists(QStringLiteral("sav_tm2.sav")));

    // The old pair still works: only address 0 changed since it was written.
    ASSERT_TRUE(next(qvn::ChangeVectorSearch, ChangeSign::Plus));
    EXPECT_EQ(list(), listText({0}));
    EXPECT_EQ(snapshot(), bytes({0x7F}));
    // Released, the replaced files leave no hidden name behind.
    search.ReleaseReplacedFiles();
    const QStringList working{QStringLiteral("game.sav"), QStringLiteral("plk_adr.tmp"), QStringLiteral("sav_tm.sav")};
    auto names = [&] {
        QStringList n = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System);
        n.sort();
        return n;
    };
    // Release happens away from this thread, so the test polls for up to five seconds.
    for (int i = 0; i < 500 && names() != working; ++i) QThread::msleep(10);
    EXPECT_EQ(names(), working);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, SwapFaultTest,
    ::testing::Values(SwapFaultCase{"StartLosesItsList", true, "plk_adr2.tmp", true},
                      SwapFaultCase{"StartLosesItsSnapshot", true, "sav_tm2.sav", true},
                      SwapFaultCase{"ContinueLosesItsList", false, "plk_adr2.tmp", true},
                      SwapFaultCase{"ContinueLosesItsSnapshot", false, "sav_tm2.sav", true},
                      SwapFaultCase{"NoExchangeStartLosesItsList", true, "plk_adr2.tmp", false},
                      SwapFaultCase{"NoExchangeStartLosesItsSnapshot", true, "sav_tm2.sav", false},
                      SwapFaultCase{"NoExchangeContinueLosesItsList", false, "plk_adr2.tmp", false},
                      SwapFaultCase{"NoExchangeContinueLosesItsSnapshot", false, "sav_tm2.sav", false}),
    [](const ::testing::TestParamInfo<SwapFaultCase>& info) { return std::string(info.param.name); });

TEST_F(SearchTest, AFirstStartThatLosesItsListLeavesNoSnapshotEither) {
    writeSave(std::string(40, '\x05'));
    // With no earlier pair to fall back to, losing the list must also take the new snapshot away.
    view.onProgress = [&](int position) {
        if (position == qvn::ProgressSteps) QFile::remove(dir.file(QStringLiteral("plk_adr2.tmp")));
    };
    EXPECT_THROW(search.Start(save(), qvn::ChangeByValueSearch, {}, view), plat::EFCreateError);
    // The listing includes hidden files, so no held `.old` name may remain either.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).join(QLatin1Char(' ')),
              QStringLiteral("game.sav"));
}

TEST_F(SearchTest, ListedCandidatesRaiseWhenTheListIsMissing) {
    // Unlike `CandidateAt`, `ListedCandidates` raises `EFOpenError` when the list file is missing.
    EXPECT_THROW(search.ListedCandidates(), plat::EFOpenError);
}

// ---- picking a candidate

TEST_F(SearchTest, CandidateAtGivesTheListedAddressOrTheLastOneRead) {
    dir.write(QStringLiteral("plk_adr.tmp"), listText({17, 250, 4096}));
    EXPECT_EQ(search.CandidateAt(0), 17);
    EXPECT_EQ(search.CandidateAt(1), 250);
    EXPECT_EQ(search.CandidateAt(2), 4096);
    // An index past the end gives the last address read; -1, or a missing list file, gives 0.
    EXPECT_EQ(search.CandidateAt(3), 4096);
    EXPECT_EQ(search.CandidateAt(-1), 0);
    QFile::remove(dir.file(QStringLiteral("plk_adr.tmp")));
    EXPECT_EQ(search.CandidateAt(1), 0);
}

TEST(ChangeSignCaption, RunsFromQuestionMarkThroughMinusPlusEqualsAndNeverBack) {
    QString caption = QStringLiteral("?");
    QStringList seen;
    // The captions cycle -, +, = from the first step on, and "?" never comes back.
    for (int i = 0; i < 7; ++i) seen << (caption = qvn::NextChangeSignCaption(caption));
    EXPECT_EQ(seen, QStringList({"-", "+", "=", "-", "+", "=", "-"}));
    EXPECT_EQ(qvn::ChangeSignFromCaption(QStringLiteral("?")), ChangeSign::Unknown);
    EXPECT_EQ(qvn::ChangeSignFromCaption(QStringLiteral("-")), ChangeSign::Minus);
    EXPECT_EQ(qvn::ChangeSignFromCaption(QStringLiteral("+")), ChangeSign::Plus);
    EXPECT_EQ(qvn::ChangeSignFromCaption(QStringLiteral("=")), ChangeSign::Equal);
}

} // namespace
