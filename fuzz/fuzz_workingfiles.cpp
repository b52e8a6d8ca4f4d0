// The value finder's working files: the candidate list read word by word
// (its fast paths against a plain reading of the same words), and a
// continue pass over any candidate list, snapshot and save file.
#include "cp1250.h"
#include "exceptions.h"
#include "fuzzsupport.h"
#include "rawfile.h"
#include "search.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <QDir>

#include <cstdint>
#include <string_view>
#include <vector>

namespace {

// One word as a reader reports it. The defaulted == compares kind, value and text, so both sides
// set value to 0 for every word that is not a Number.
struct Word {
    qvn::WordReader::Kind kind;
    std::int64_t value;
    std::string word;
    bool operator==(const Word&) const = default;
};

// The words as the reader must see them, none longer than the reader's
// window.
std::vector<Word> plainWords(std::string_view text, std::size_t& longest) {
    // This is the reference reading. Words are runs of bytes that are not isSpace. A word is a
    // Number only if all its bytes are digits and it has at most 18 of them; 10^18-1 stays below
    // 2^63, so v cannot overflow. For example, "12 x3 0007" gives Number 12, Other "x3", and
    // Number 7 with the text "0007".
    std::vector<Word> out;
    longest = 0;
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && qvn::WordReader::isSpace(text[i])) ++i;
        if (i == text.size()) break;
        const std::size_t s = i;
        while (i < text.size() && !qvn::WordReader::isSpace(text[i])) ++i;
        const std::string_view w = text.substr(s, i - s);
        // The longest word is reported so that the caller can skip inputs whose words would not
        // fit in the reader's window.
        longest = std::max(longest, w.size());
        Word word{qvn::WordReader::Number, 0, std::string(w)};
        if (w.size() > 18) word.kind = qvn::WordReader::Other;
        std::uint64_t v = 0;
        for (char c : w) {
            if (c < '0' || c > '9') word.kind = qvn::WordReader::Other;
            else v = v * 10 + static_cast<unsigned>(c - '0');
        }
        if (word.kind == qvn::WordReader::Number) word.value = static_cast<std::int64_t>(v);
        out.push_back(std::move(word));
    }
    return out;
}

// The view ignores messages and checks that every progress position lies in 0..ProgressSteps.
class QuietView : public qvn::PassView {
public:
    void Message(const QString&) override {}
    void Progress(int position) override { FUZZ_CHECK(position >= 0 && position <= qvn::ProgressSteps); }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    // The small windows (64, 100) force buffer refills in the middle of words; 1<<16 reads most
    // lists in one fill.
    static const std::size_t windows[] = {64, 100, 4096, 1u << 16};
    const std::size_t window = windows[in.ConsumeIntegralInRange<int>(0, 3)];
    const int mode = in.ConsumeIntegralInRange<int>(0, 2);
    const int sign = in.ConsumeIntegralInRange<int>(0, 3);
    const std::uint8_t value = in.ConsumeIntegral<std::uint8_t>();
    // A count of -1 stands for "the number of words in the list" when CandidateCount is set below,
    // and it is also used as a negative index for CandidateAt.
    const int count = in.ConsumeIntegralInRange<int>(-1, 5000);
    const plat::Bytes save = in.ConsumeRandomLengthString(4096);
    const plat::Bytes snapshot = in.ConsumeRandomLengthString(4096);
    const plat::Bytes list = in.ConsumeRemainingBytesAsString();

    // Every working file is placed in the scratch folder through PathOf.
    qvn::SnapshotSearch search(fuzz::ScratchDir());
    const QString listPath = search.PathOf(qvn::CandidateListName);
    fuzz::WriteFile(listPath, list);

    std::size_t longest = 0;
    const std::vector<Word> expected = plainWords(list, longest);
    // The three reading paths are compared only when every word fits strictly inside the window.
    if (longest < window) {
        qvn::InputFile a(listPath);
        qvn::WordReader one(a, window);
        std::vector<Word> got;
        for (;;) {
            Word w{};
            std::string_view text;
            w.kind = one.NextNumber(w.value, text);
            if (w.kind == qvn::WordReader::End) break;
            w.word = std::string(text);
            // NextNumber may leave a value behind for non-numbers; it is cleared to 0 to match
            // plainWords.
            if (w.kind != qvn::WordReader::Number) w.value = 0;
            got.push_back(std::move(w));
        }
        FUZZ_CHECK(got == expected);

        qvn::InputFile b(listPath);
        qvn::WordReader scan(b, window);
        std::vector<Word> scanned;
        // The limit is set 3 above the word count, so Scan must stop at the end of the file, call
        // back once per word and return exactly the number of words.
        const std::int64_t n =
            scan.Scan(static_cast<std::int64_t>(expected.size()) + 3,
                      [&](qvn::WordReader::Kind kind, std::int64_t v, std::string_view text) {
                          scanned.push_back({kind, kind == qvn::WordReader::Number ? v : 0, std::string(text)});
                      });
        FUZZ_CHECK(n == static_cast<std::int64_t>(expected.size()));
        FUZZ_CHECK(scanned == expected);

        qvn::InputFile c(listPath);
        qvn::WordReader words(c, window);
        std::vector<std::string> plain;
        std::string_view text;
        while (words.NextWord(text)) plain.emplace_back(text);
        FUZZ_CHECK(plain.size() == expected.size());
        for (size_t i = 0; i < plain.size(); ++i) FUZZ_CHECK(plain[i] == expected[i].word);
    }

    // The result list and a click on it.
    try {
        // ListedCandidates may throw; when it answers, it must never list more than
        // MaxListedCandidates.
        FUZZ_CHECK(search.ListedCandidates().size() <= qvn::MaxListedCandidates);
    } catch (const plat::Exception&) {}
    (void)search.CandidateAt(count);

    // A continue pass.
    const QString savePath = QDir(fuzz::ScratchDir()).filePath(QStringLiteral("game.sav"));
    fuzz::WriteFile(savePath, save);
    fuzz::WriteFile(search.PathOf(qvn::SnapshotName), snapshot);
    // The count the pass is told need not match the list file, so a mismatch is exercised too.
    search.CandidateCount = count < 0 ? static_cast<std::int64_t>(expected.size()) : count;
    QuietView view;
    static const qvn::ChangeSign signs[] = {qvn::ChangeSign::Unknown, qvn::ChangeSign::Minus, qvn::ChangeSign::Plus,
                                            qvn::ChangeSign::Equal};
    try {
        // After a successful pass, the list is reread with a 64K window. Every word must be a
        // Number that is an offset inside the save file, and there must be exactly FoundCount of
        // them, no more than CandidateCount.
        if (search.Continue(savePath, static_cast<qvn::SearchMode>(mode), signs[sign], QString::number(value), view)) {
            FUZZ_CHECK(search.FoundCount <= search.CandidateCount);
            // What the pass kept is a list of addresses inside the save file.
            qvn::InputFile kept(listPath);
            qvn::WordReader again(kept, 1u << 16);
            std::int64_t v = 0, found = 0;
            std::string_view w;
            for (qvn::WordReader::Kind k; (k = again.NextNumber(v, w)) != qvn::WordReader::End; ++found) {
                FUZZ_CHECK(k == qvn::WordReader::Number);
                FUZZ_CHECK(v >= 0 && v < static_cast<std::int64_t>(save.size()));
            }
            FUZZ_CHECK(found == search.FoundCount);
        }
    } catch (const plat::Exception&) {}
    return 0;
}
