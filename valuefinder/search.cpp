/*
 * Runs one search pass over a save file and writes a candidate list of addresses, one decimal text
 * line ending in CR LF per address, plus a snapshot of their bytes for the change modes. Start
 * reads the whole save file in blocks: a normal search lists each offset that holds the value
 * byte, and the change modes list every address and copy every byte. Continue reads the old list
 * with WordReader, the save file through ByteWindow and the old snapshot in order, and keeps the
 * addresses whose bytes pass a KeepRule. Both passes write under the next-pass names and then
 * rename over the working files through replaceWorkingFiles. EndPass turns the found count into
 * the candidate count for the next pass.
 */
#include "search.h"

#include "exceptions.h"
#include "qvnlog.h"
#include "cp1250.h"
#include "files.h"
#include "numbertext.h"
#include "rawfile.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <limits>
#include <vector>

namespace qvn {
namespace {

// A progress threshold no count reaches; used when the step is zero or all steps have been shown.
constexpr std::int64_t kNever = std::numeric_limits<std::int64_t>::max();
constexpr std::size_t kBlock = 1u << 20;

QString nativePath(const QString& path) { return QDir::toNativeSeparators(path); }

[[noreturn]] void cannotCreate(const QString& path) {
    throw plat::EFCreateError(plat::CannotCreateText(nativePath(path)));
}

// Appends "address\r\n".
inline void putAddress(OutputFile& out, std::int64_t address) {
    // A signed 64-bit value needs at most 20 characters, so CR and LF at end[0] and end[1] still
    // fit; 4096 becomes "4096\r\n", six bytes.
    char line[24];
    char* end = std::to_chars(line, line + 20, address).ptr;
    end[0] = '\r';
    end[1] = '\n';
    out.Put(line, static_cast<std::size_t>(end + 2 - line));
}

// Consecutive addresses, counted up in their decimal text.
class AddressCounter {
public:
    // line_ holds the address right-aligned in 20 digit places filled with zeros, then CR LF;
    // start_ indexes its first digit, so first = 0 gives start_ = 19 and the line "0\r\n".
    explicit AddressCounter(std::int64_t first) {
        char* end = std::to_chars(text_, text_ + 20, first).ptr;
        const std::size_t n = static_cast<std::size_t>(end - text_);
        start_ = 20 - n;
        // Zeros before the first digit, where a carry lands.
        std::memset(line_, '0', 20);
        std::memmove(line_ + start_, text_, n);
        line_[20] = '\r';
        line_[21] = '\n';
    }
    // After writing, the text counts up: trailing nines become zeros, and a carry past start_
    // turns the zero before it into '1'; 99 (start_ 18) becomes 100 with start_ 17. tenReady_ is
    // cleared because the line has changed.
    void PutAndAdvance(OutputFile& out) {
        out.Put(line_ + start_, 22 - start_);
        tenReady_ = false;
        std::size_t i = 19;
        while (i >= start_ && line_[i] == '9') line_[i--] = '0';
        if (i < start_) {
            line_[i] = '1';
            start_ = i;
        } else {
            ++line_[i];
        }
    }
    // n lines from the current address on; whole tens go out as one block
    // of ten lines, kept and counted up in place.
    void PutRun(OutputFile& out, std::size_t n) {
        // The ten-line block is used only when at least ten lines remain, the ones digit is '0'
        // and a tens digit exists (start_ <= 18). From 0 with n = 25: 0..9 go singly, 10..19 go as
        // one block, and 20..24 go singly.
        while (n > 0) {
            if (n < 10 || line_[19] != '0' || start_ > 18) {
                PutAndAdvance(out);
                --n;
                continue;
            }
            if (!tenReady_) makeTen();
            out.Put(ten_, 10 * length_);
            n -= 10;
            // The tens digit goes up; a carry past it makes the block anew.
            std::size_t i = 18;
            while (i >= start_ && line_[i] == '9') line_[i--] = '0';
            // Only the ones digit stays '0' after a block; the carry starts at the tens digit. A
            // carry into a higher digit changes every line, so the block must be rebuilt.
            if (i < start_) {
                line_[i] = '1';
                start_ = i;
                tenReady_ = false;
            } else {
                ++line_[i];
                // Only the tens digit moved, so each of the ten lines gets it bumped in place; it
                // sits four bytes from a line's end (tens, ones, CR, LF).
                if (i == 18)
                    for (std::size_t d = 0; d < 10; ++d) ++ten_[d * length_ + length_ - 4];
                else tenReady_ = false;
            }
        }
    }

private:
    // Copies the current line ten times with ones digits 0 to 9; ten_ has room for ten lines of up
    // to 22 bytes.
    void makeTen() {
        length_ = 22 - start_;
        for (std::size_t d = 0; d < 10; ++d) {
            std::memcpy(ten_ + d * length_, line_ + start_, length_);
            ten_[d * length_ + length_ - 3] = static_cast<char>('0' + d);
        }
        tenReady_ = true;
    }
    // Scratch space for to_chars in the constructor.
    char text_[24];
    char line_[24];
    std::size_t start_;
    char ten_[10 * 22];
    std::size_t length_ = 0;
    bool tenReady_ = false;
};

} // namespace

// Any caption other than the three signs gives Unknown.
ChangeSign ChangeSignFromCaption(const QString& caption) {
    if (caption == QLatin1String("-")) return ChangeSign::Minus;
    if (caption == QLatin1String("+")) return ChangeSign::Plus;
    if (caption == QLatin1String("=")) return ChangeSign::Equal;
    return ChangeSign::Unknown;
}

// Cycles "-" to "+" to "=" and back to "-"; any other caption also gives "-".
QString NextChangeSignCaption(const QString& caption) {
    if (caption == QLatin1String("-")) return QStringLiteral("+");
    if (caption == QLatin1String("+")) return QStringLiteral("=");
    return QStringLiteral("-");
}

// The byte is read as signed, so 0xFB is -5; with Minus, change_ becomes 5. In ChangeVectorSearch
// the byte is ignored, and Unknown gives Never, so Mark keeps nothing.
KeepRule::KeepRule(SearchMode mode, ChangeSign sign, std::uint8_t value) {
    const int amount = static_cast<std::int8_t>(value);
    switch (mode) {
    case NormalSearch:
        test_ = Test::ByteIs;
        value_ = value;
        break;
    case ChangeByValueSearch:
        switch (sign) {
        case ChangeSign::Minus:
            test_ = Test::ChangedBy;
            change_ = -amount;
            break;
        case ChangeSign::Plus:
            test_ = Test::ChangedBy;
            change_ = amount;
            break;
        case ChangeSign::Equal:
            test_ = Test::ChangedBy;
            change_ = 0;
            break;
        // The expected value stays at 0.
        case ChangeSign::Unknown:
            test_ = Test::ByteIs;
            value_ = 0;
            break;
        }
        break;
    case ChangeVectorSearch:
        switch (sign) {
        case ChangeSign::Minus: test_ = Test::Lower; break;
        case ChangeSign::Plus: test_ = Test::Higher; break;
        case ChangeSign::Equal:
            test_ = Test::ChangedBy;
            change_ = 0;
            break;
        case ChangeSign::Unknown: test_ = Test::Never; break;
        }
        break;
    }
}

// For ByteIs, before is never read, so it may be null; Continue passes null when it has no
// snapshot.
template <KeepRule::Test T>
void KeepRule::markAll(const std::uint8_t* now, const std::uint8_t* before, std::size_t n, std::uint8_t* keep) const {
    // Held here: keep may alias anything, this rule included, and a plain
    // loop over the bytes needs them fixed.
    const std::uint8_t value = value_;
    const int change = change_;
    if constexpr (T == Test::ByteIs) {
        for (std::size_t i = 0; i < n; ++i) keep[i] = keeps<T>(now[i], 0, value, change);
    } else {
        for (std::size_t i = 0; i < n; ++i) keep[i] = keeps<T>(now[i], before[i], value, change);
    }
}

// Never falls out of the switch to the memset: every mark is zero.
void KeepRule::Mark(const std::uint8_t* now, const std::uint8_t* before, std::size_t n, std::uint8_t* keep) const {
    // One loop per test, so that each is a plain loop over the bytes.
    switch (test_) {
    case Test::ByteIs: return markAll<Test::ByteIs>(now, before, n, keep);
    case Test::ChangedBy: return markAll<Test::ChangedBy>(now, before, n, keep);
    case Test::Lower: return markAll<Test::Lower>(now, before, n, keep);
    case Test::Higher: return markAll<Test::Higher>(now, before, n, keep);
    case Test::Never: break;
    }
    std::memset(keep, 0, n);
}

// When n is below ProgressSteps, including -1 for a save file that is not open, step_ is 0 and
// nextAt_ is kNever, so moved() never divides by zero.
ProgressCounter::ProgressCounter(PassView& view, std::int64_t n)
    : view_(view), step_(n / ProgressSteps), nextAt_(step_ > 0 ? step_ : kNever) {
    view_.Progress(0);
}

// p is capped at ProgressSteps; nextAt_ becomes the count at which the next step is due.
void ProgressCounter::moved() {
    // One place at a time, also when a block of items passes several.
    const int p = static_cast<int>(std::min<std::int64_t>(ProgressSteps, done_ / step_));
    while (position_ < p) view_.Progress(++position_);
    nextAt_ = position_ >= ProgressSteps ? kNever : step_ * (position_ + 1);
}

SnapshotSearch::SnapshotSearch(QString folder) : folder_(std::move(folder)) {}

// With no folder, the bare name is used and resolves against the current directory.
QString SnapshotSearch::PathOf(const char* name) const {
    const QString n = QString::fromLatin1(name);
    return folder_.isEmpty() ? n : QDir(folder_).filePath(n);
}

// Earlier releases must finish before these names are written again, and a pair left half replaced
// by a kill is mended before new files are made.
void SnapshotSearch::Start(const QString& saveFile, SearchMode mode, const QString& valueText, PassView& view) {
    released_.ReleaseInBackground();
    released_.Settle();
    RecoverFilePair(PathOf(SnapshotName), PathOf(CandidateListName));
    FoundCount = 0;
    const bool snapshot = mode != NormalSearch;
    // The new files are written under the next-pass names and take the
    // working names only when complete.
    const QString listPath = PathOf(NextCandidateListName);
    const QString snapPath = PathOf(NextSnapshotName);
    OutputFile list;
    // The error names the working file that this file is meant to replace.
    if (!list.Create(listPath)) cannotCreate(PathOf(CandidateListName));

    InputFile save(saveFile);
    // A missing save file is only reported: the size of -1 skips the loop, and empty files still
    // replace the working ones.
    if (!save.IsOpen()) view.Message(QStringLiteral("Blad1"));
    const std::uint8_t value = mode == NormalSearch ? ByteFromText(valueText) : 0;
    OutputFile snap;
    if (snapshot && !snap.Create(snapPath)) {
        list.Discard();
        cannotCreate(PathOf(SnapshotName));
    }

    const std::int64_t size = save.IsOpen() ? save.Size() : -1;
    ProgressCounter progress(view, size);
    BigByteBuffer block(kBlock);
    std::int64_t address = 0;
    std::int64_t remaining = size;
    AddressCounter counter(0);
    // remaining bounds each read by the size seen at the start, so a file that grows is read only
    // up to that size.
    while (remaining > 0) {
        const std::size_t want =
            static_cast<std::size_t>(std::min<std::int64_t>(remaining, std::int64_t(block.size())));
        const std::size_t got = save.Read(block.data(), want);
        // The file became shorter: only what was read gets listed.
        if (got == 0) break; // the file became shorter
        if (snapshot) {
            snap.Put(reinterpret_cast<const char*>(block.data()), got);
            // In the change modes every address is a candidate, and they run from 0 on, so the
            // counter writes them as consecutive text.
            counter.PutRun(list, got);
            FoundCount += static_cast<std::int64_t>(got);
        } else {
            const std::uint8_t* p = block.data();
            const std::uint8_t* end = p + got;
            // memchr finds each byte equal to the value; its address is the block's start plus its
            // offset in the block.
            while ((p = static_cast<const std::uint8_t*>(std::memchr(p, value, std::size_t(end - p)))) != nullptr) {
                putAddress(list, address + (p - block.data()));
                ++FoundCount;
                ++p;
            }
        }
        address += static_cast<std::int64_t>(got);
        remaining -= static_cast<std::int64_t>(got);
        CurrentAddress = address - 1;
        progress.Advance(static_cast<std::int64_t>(got));
    }
    save.Close();

    bool ok = list.Close();
    // snap.Close() runs first, so the snapshot is closed even when the list failed.
    if (snapshot) ok = snap.Close() && ok;
    if (!ok) {
        list.Discard();
        snap.Discard();
        FoundCount = 0;
        cannotCreate(PathOf(CandidateListName));
    }
    // replaceWorkingFiles answers the name of the working file that could not be replaced, or
    // null.
    if (const char* failed = replaceWorkingFiles(snapshot)) {
        list.Discard();
        snap.Discard();
        FoundCount = 0;
        cannotCreate(PathOf(failed));
    }
}

// Errors while making the next files come back as false, with the old list left in place; only a
// failed rename throws.
bool SnapshotSearch::Continue(const QString& saveFile, SearchMode mode, ChangeSign sign, const QString& valueText,
                              PassView& view) {
    released_.ReleaseInBackground();
    released_.Settle();
    RecoverFilePair(PathOf(SnapshotName), PathOf(CandidateListName));
    const bool snapshot = mode != NormalSearch;
    InputFile save(saveFile);
    // Unopened inputs are only reported: an unopened list reads as empty, and an unopened snapshot
    // gives -1 bytes, which drop every candidate.
    if (!save.IsOpen()) view.Message(QStringLiteral("Blad2"));
    InputFile before;
    if (snapshot && !before.Open(PathOf(SnapshotName))) view.Message(QStringLiteral("Bald5"));
    FoundCount = 0;
    InputFile list(PathOf(CandidateListName));
    if (!list.IsOpen()) view.Message(QStringLiteral("Blad3"));

    const QString listPath = PathOf(NextCandidateListName);
    const QString snapPath = PathOf(NextSnapshotName);
    // Without a complete next list the old one stays as it is.
    auto giveUp = [&](OutputFile& a, OutputFile& b) {
        a.Discard();
        b.Discard();
        FoundCount = 0;
        CurrentAddress = -1;
        view.Message(QStringLiteral("Blad4"));
        return false;
    };
    OutputFile nextList, nextSnap;
    if (!nextList.Create(listPath)) return giveUp(nextList, nextSnap);

    // Lower and Higher compare now with before, so ChangeVectorSearch reads no value.
    const std::uint8_t value = mode == ChangeVectorSearch ? 0 : ByteFromText(valueText);
    const KeepRule rule(mode, sign, value);
    // Progress counts candidates from the last pass, not bytes.
    ProgressCounter progress(view, CandidateCount);
    if (snapshot && !nextSnap.Create(snapPath)) return giveUp(nextList, nextSnap);

    WordReader words(list);
    ByteWindow now(save);
    SequentialReader old(before);
    // A stretch of consecutive addresses is compared and copied a chunk at
    // a time: their bytes now and before lie side by side, and the kept
    // ones' lines are whole pieces of the list's text.
    constexpr std::size_t kChunk = 1u << 16;
    std::vector<std::uint8_t> keep(kChunk);
    // Receives consecutive addresses starting at first, together with their list lines, each
    // lineLength long; line i of text is the line for first + i.
    auto stretch = [&](std::int64_t first, std::int64_t n, const char* text, std::size_t lineLength) {
        std::int64_t i = 0;
        while (i < n) {
            std::size_t k = static_cast<std::size_t>(std::min<std::int64_t>(n - i, std::int64_t(kChunk)));
            const std::uint8_t* was = nullptr;
            if (snapshot) {
                // Peek can give fewer bytes than asked, and k shrinks to match, so the snapshot
                // and the save bytes stay aligned.
                k = old.Peek(k, was);
                // The snapshot ended: the rest have no byte before.
                if (k == 0) break;
            }
            std::size_t avail = 0;
            const std::uint8_t* is = now.Span(first + i, k, avail);
            if (avail == 0) {
                // Past the end of the save file: dropped, their snapshot bytes used up.
                if (snapshot) old.Skip(k);
                i += static_cast<std::int64_t>(k);
                continue;
            }
            // The window may hold fewer than k bytes; the rest go round the loop again.
            k = avail;
            rule.Mark(is, was, k, keep.data());
            const std::uint8_t* marks = keep.data();
            std::size_t j = 0;
            while (j < k) {
                const void* from = std::memchr(marks + j, 1, k - j);
                if (!from) break;
                j = static_cast<std::size_t>(static_cast<const std::uint8_t*>(from) - marks);
                const void* to = std::memchr(marks + j, 0, k - j);
                const std::size_t e = to ? static_cast<std::size_t>(static_cast<const std::uint8_t*>(to) - marks) : k;
                nextList.Put(text + (std::size_t(i) + j) * lineLength, (e - j) * lineLength);
                if (snapshot) nextSnap.Put(reinterpret_cast<const char*>(is + j), e - j);
                FoundCount += static_cast<std::int64_t>(e - j);
                j = e;
            }
            if (snapshot) old.Skip(k);
            i += static_cast<std::int64_t>(k);
        }
        // Set to the stretch's last address even when the snapshot ended early; progress moves by
        // the whole stretch.
        CurrentAddress = first + n - 1;
        progress.Advance(n);
    };
    const std::int64_t read = words.ScanRuns(
        CandidateCount, stretch, [&](WordReader::Kind kind, std::int64_t address, std::string_view word) {
            // Every word takes its byte of the snapshot, so the rest stay paired.
            const int b = snapshot ? old.Next() : 0;
            if (kind == WordReader::Number) {
                CurrentAddress = address;
                // A candidate without a byte now or before is dropped.
                const int n = now.At(address);
                if (n >= 0 && b >= 0 && rule.Keeps(static_cast<std::uint8_t>(n), static_cast<std::uint8_t>(b))) {
                    if (snapshot) nextSnap.PutByte(static_cast<std::uint8_t>(n));
                    // A word with leading zeros, such as "007", is written again as "7"; any other
                    // word is the address's own text.
                    if (word[0] != '0' || word.size() == 1) {
                        // The word is already the address's text.
                        const std::size_t len = word.size();
                        char* out = nextList.Reserve(32);
                        // Reserve(32) gives room for the 16 bytes copied here; only len + 2 bytes
                        // are committed, so the extra ones are written over by the next output.
                        if (len <= 16) std::memcpy(out, word.data(), 16); // the reader keeps spare bytes after it
                        else std::memcpy(out, word.data(), len);
                        out[len] = '\r';
                        out[len + 1] = '\n';
                        nextList.Commit(len + 2);
                    } else {
                        putAddress(nextList, address);
                    }
                    ++FoundCount;
                }
            }
            // Every word counts as a candidate for progress, including words that are not numbers.
            progress.Tick();
        });
    // A list shorter than the count: nothing more to keep.
    if (read < CandidateCount) progress.Advance(CandidateCount - read);
    save.Close();
    before.Close();
    list.Close();

    // nextSnap.Close() runs whatever the list's result, so both files are closed before giveUp.
    bool ok = nextList.Close();
    if (snapshot) ok = nextSnap.Close() && ok;
    if (!ok) return giveUp(nextList, nextSnap);
    if (const char* failed = replaceWorkingFiles(snapshot)) {
        nextList.Discard();
        nextSnap.Discard();
        FoundCount = 0;
        cannotCreate(PathOf(failed));
    }
    return true;
}

// A normal search replaces only the list and leaves the snapshot as it is. In a change search, the
// snapshot goes first and the list second, and listFailed tells which name to report.
const char* SnapshotSearch::replaceWorkingFiles(bool snapshot) {
    const QString list = PathOf(CandidateListName);
    if (!snapshot) return ReplaceFile(PathOf(NextCandidateListName), list, &released_) ? nullptr : CandidateListName;
    // The list and its snapshot belong together: both or neither.
    bool listFailed = false;
    if (ReplaceFilePair(PathOf(NextSnapshotName), PathOf(SnapshotName), PathOf(NextCandidateListName), list, &released_,
                        &listFailed))
        return nullptr;
    return listFailed ? CandidateListName : SnapshotName;
}

// This pass's results become the next pass's candidates.
void SnapshotSearch::EndPass() {
    CurrentAddress = -1;
    CandidateCount = FoundCount;
    FoundCount = 0;
}

// Removing through released_ means the blocks are freed in the background once released.
void SnapshotSearch::Reset() {
    CandidateCount = 0;
    CurrentAddress = -1;
    FoundCount = 0;
    // Not told to the user; a file already gone is what was wanted.
    for (const char* name : {SnapshotName, CandidateListName})
        if (!released_.Remove(PathOf(name)) && errno != ENOENT)
            qCDebug(lcQvnSearch) << "cannot remove" << PathOf(name) << std::strerror(errno);
}

QStringList SnapshotSearch::ListedCandidates() const {
    const QString path = PathOf(CandidateListName);
    InputFile file(path);
    if (!file.IsOpen()) throw plat::EFOpenError(plat::CannotOpenText(nativePath(path)));
    // Only the first lines are wanted; a list that long is never shown whole.
    plat::Bytes data;
    char chunk[4096];
    int lineEnds = 0; // CR LF counts twice, so twice the lines wanted is enough
    // Reads until enough line-end bytes are seen or 1 MiB is held: 2 * MaxListedCandidates + 2 CR
    // and LF bytes cover at least MaxListedCandidates + 1 lines.
    while (lineEnds <= 2 * MaxListedCandidates + 2 && data.size() < (1u << 20)) {
        const std::size_t got = file.Read(chunk, sizeof chunk);
        if (got == 0) break;
        for (std::size_t i = 0; i < got; ++i) lineEnds += chunk[i] == '\n' || chunk[i] == '\r';
        data.append(chunk, got);
    }
    QStringList out;
    for (const plat::Bytes& line : plat::LineList::Split(data)) {
        if (out.size() == MaxListedCandidates) break;
        // Each line is decoded as code page 1250.
        out << plat::fromCp1250(line);
    }
    return out;
}

// Reads words 0 through itemIndex and answers the last number among them. A word that is not a
// number counts as an item but leaves the value unchanged. The answer is 0 when there is no
// number, including when the list cannot be opened.
std::int64_t SnapshotSearch::CandidateAt(int itemIndex) const {
    InputFile file(PathOf(CandidateListName));
    WordReader words(file, 1u << 16);
    std::int64_t value = 0;
    for (int k = 0; k <= itemIndex; ++k) {
        std::int64_t v = 0;
        std::string_view word;
        const WordReader::Kind kind = words.NextNumber(v, word);
        if (kind == WordReader::End) break;
        if (kind == WordReader::Number) value = v;
    }
    return value;
}

} // namespace qvn
