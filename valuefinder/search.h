#pragma once
// The snapshot search: START takes the first candidates from the save
// file, each continue pass narrows them by comparing every candidate's
// byte now with the search value, with its byte at the previous pass, or
// both. Candidates and their previous bytes live in working files, read
// and written in order, so a pass holds a few buffers whatever the size
// of the save file.
#include "rawfile.h"

#include <QString>
#include <QStringList>
#include <cstdint>

namespace qvn {

enum SearchMode : int { NormalSearch = 0, ChangeByValueSearch = 1, ChangeVectorSearch = 2 };

// The sign button's caption: "?" until first pressed, then "-", "+", "=".
enum class ChangeSign { Unknown, Minus, Plus, Equal };
ChangeSign ChangeSignFromCaption(const QString& caption);
// "?" and "=" go to "-", "-" to "+", "+" to "=".
QString NextChangeSignCaption(const QString& caption);

constexpr int ProgressSteps = 18;
constexpr int MaxListedCandidates = 50;

// Working file names, in the search's folder.
inline constexpr const char* CandidateListName = "plk_adr.tmp";
inline constexpr const char* SnapshotName = "sav_tm.sav";
inline constexpr const char* NextCandidateListName = "plk_adr2.tmp";
inline constexpr const char* NextSnapshotName = "sav_tm2.sav";

// The window's side of a pass.
class PassView {
public:
    virtual ~PassView() = default;
    // A working file or the save file could not be opened; the pass goes
    // on when this returns.
    virtual void Message(const QString& text) = 0;
    // The progress bar's position, 0 .. ProgressSteps.
    virtual void Progress(int position) = 0;
};

// Whether a candidate stays, from its byte now and its previous byte.
class KeepRule {
public:
    KeepRule(SearchMode mode, ChangeSign sign, std::uint8_t value);
    bool Keeps(std::uint8_t now, std::uint8_t before) const {
        switch (test_) {
        case Test::ByteIs: return keeps<Test::ByteIs>(now, before, value_, change_);
        case Test::ChangedBy: return keeps<Test::ChangedBy>(now, before, value_, change_);
        case Test::Lower: return keeps<Test::Lower>(now, before, value_, change_);
        case Test::Higher: return keeps<Test::Higher>(now, before, value_, change_);
        case Test::Never: break;
        }
        return false;
    }

    // keep[i] = Keeps(now[i], before[i]) as 0 or 1 for n bytes; before
    // may be null when the rule looks at the byte now only (mode 0).
    void Mark(const std::uint8_t* now, const std::uint8_t* before, std::size_t n, std::uint8_t* keep) const;

private:
    enum class Test { ByteIs, ChangedBy, Lower, Higher, Never };
    // The rule, for one candidate and for a stretch alike.
    template <Test T>
    static constexpr bool keeps(std::uint8_t now, std::uint8_t before, std::uint8_t value, int change) {
        const int n = static_cast<std::int8_t>(now), o = static_cast<std::int8_t>(before);
        if constexpr (T == Test::ByteIs) return now == value;
        else if constexpr (T == Test::ChangedBy) return n == o + change; // whole numbers: nothing wraps around
        else if constexpr (T == Test::Lower) return n < o;
        else if constexpr (T == Test::Higher) return n > o;
        else return false;
    }
    template <Test T>
    void markAll(const std::uint8_t* now, const std::uint8_t* before, std::size_t n, std::uint8_t* keep) const;
    Test test_ = Test::Never;
    std::uint8_t value_ = 0;
    int change_ = 0;
};

// Counts items and moves the bar one place every n / ProgressSteps items,
// never past ProgressSteps; with n below ProgressSteps it does not move.
class ProgressCounter {
public:
    ProgressCounter(PassView& view, std::int64_t n);
    void Tick() {
        if (++done_ == nextAt_) moved();
    }
    void Advance(std::int64_t items) {
        done_ += items;
        if (done_ >= nextAt_) moved();
    }
    int Position() const { return position_; }

private:
    void moved();
    PassView& view_;
    std::int64_t step_;
    std::int64_t done_ = 0;
    std::int64_t nextAt_;
    int position_ = 0;
};

class SnapshotSearch {
public:
    // An empty folder means the current directory.
    explicit SnapshotSearch(QString folder = {});

    QString Folder() const { return folder_; }
    QString PathOf(const char* name) const;

    // The search state, alive for the whole run of the program.
    std::int64_t CurrentAddress = -1;
    std::int64_t FoundCount = 0;     // found or kept so far in the running pass
    std::int64_t CandidateCount = 0; // left by the last pass

    // START. valueText is read in mode 0 only. Raises EFCreateError when
    // the new working files cannot be written whole; the old ones then stay.
    void Start(const QString& saveFile, SearchMode mode, const QString& valueText, PassView& view);
    // A continue pass. False when the next working files could not be
    // written ("Blad4" shown): the old ones and the counters then stay.
    bool Continue(const QString& saveFile, SearchMode mode, ChangeSign sign, const QString& valueText, PassView& view);
    // After the pass's result is shown: CandidateCount takes FoundCount.
    void EndPass();
    // Back to the start state; deletes the snapshot and the candidate list.
    void Reset();
    // Working files replaced or deleted by a pass are freed by a worker
    // once this is called (after the result is shown), not inside the pass.
    void ReleaseReplacedFiles() { released_.ReleaseInBackground(); }

    // The candidate list as the result list shows it (at most
    // MaxListedCandidates lines). Raises EFOpenError when it cannot be read.
    QStringList ListedCandidates() const;
    // The address of the listed item: the (itemIndex + 1)-th number of the
    // candidate list, or the last one read before the list ended, or 0.
    std::int64_t CandidateAt(int itemIndex) const;

private:
    // The next files take the working names: the list, and with a
    // snapshot both of them or neither. Answers the working file that
    // could not be replaced, or null.
    const char* replaceWorkingFiles(bool snapshot);
    QString folder_;
    FileRelease released_;
};

} // namespace qvn
