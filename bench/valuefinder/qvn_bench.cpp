// Bench program for the value finder's search passes; run.sh drives it.
//   qvn_bench make DIR MIB               save.bin, and save2.bin with one byte in a thousand changed
//   qvn_bench start DIR MODE             START over save.bin
//   qvn_bench continue DIR MODE SIGN N   a continue pass over N candidates against save2.bin
//   qvn_bench measure LABEL OUT -- CMD... runs CMD with its output to the file OUT, prints LABEL,
//                                        wall seconds and peak memory (KiB)
#include "search.h"

#include <QString>

#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

namespace {

class QuietView : public qvn::PassView {
public:
    void Message(const QString& text) override { std::fprintf(stderr, "message: %s\n", text.toUtf8().constData()); }
    void Progress(int) override {}
};

int usage() {
    std::fprintf(stderr, "usage: qvn_bench make|start|continue|measure ...\n");
    return 2;
}

qvn::ChangeSign sign(const char* s) { return qvn::ChangeSignFromCaption(QString::fromLatin1(s)); }

int make(const std::string& dir, long mib) {
    const std::size_t n = std::size_t(mib) << 20;
    std::vector<unsigned char> block(1 << 20);
    std::FILE* a = std::fopen((dir + "/save.bin").c_str(), "wb");
    std::FILE* b = std::fopen((dir + "/save2.bin").c_str(), "wb");
    if (!a || !b) return 1;
    unsigned x = 2463534242u;
    for (std::size_t done = 0; done < n; done += block.size()) {
        for (auto& c : block) {
            x ^= x << 13;
            x ^= x >> 17;
            x ^= x << 5;
            c = static_cast<unsigned char>(x >> 24);
        }
        std::fwrite(block.data(), 1, block.size(), a);
        // One byte in a thousand goes up by one.
        for (std::size_t i = 0; i < block.size(); ++i)
            if ((done + i) % 1000 == 500) block[i] = static_cast<unsigned char>(block[i] + 1);
        std::fwrite(block.data(), 1, block.size(), b);
    }
    return std::fclose(a) == 0 && std::fclose(b) == 0 ? 0 : 1;
}

int measure(const char* label, const char* outFile, char** argv) {
    // A new output file each time: truncating the last run's output would
    // put the freeing of its blocks into this run's time.
    ::unlink(outFile);
    const auto t0 = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        // A real file: cmp stops at the first difference when it writes to /dev/null.
        const int out = open(outFile, O_WRONLY | O_CREAT | O_EXCL, 0644);
        if (out < 0) _exit(126);
        dup2(out, 1);
        execvp(argv[0], argv);
        _exit(127);
    }
    int status = 0;
    rusage ru{};
    wait4(pid, &status, 0, &ru);
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    std::printf("%s\t%.3f\t%ld\n", label, s, ru.ru_maxrss);
    const int code = WIFEXITED(status) ? WEXITSTATUS(status) : 1;
    // cmp answers 1 when the files differ, which is what it is run for.
    return code <= 1 ? 0 : code;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) return usage();
    const std::string cmd = argv[1];
    if (cmd == "measure" && argc >= 6 && std::strcmp(argv[4], "--") == 0) return measure(argv[2], argv[3], argv + 5);
    if (argc < 4) return usage();
    const std::string dir = argv[2];
    if (cmd == "make") return make(dir, std::atol(argv[3]));
    QuietView view;
    qvn::SnapshotSearch search(QString::fromLocal8Bit(dir.c_str()));
    const QString save = QString::fromLocal8Bit(dir.c_str()) + QStringLiteral("/save.bin");
    const QString save2 = QString::fromLocal8Bit(dir.c_str()) + QStringLiteral("/save2.bin");
    const auto mode = static_cast<qvn::SearchMode>(std::atoi(argv[3]));
    // The pass alone, without the program's start and exit, goes to stdout.
    const auto t0 = std::chrono::steady_clock::now();
    auto passTime = [&] {
        std::printf("pass\t%.3f\n", std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    };
    if (cmd == "start") {
        search.Start(save, mode, QStringLiteral("0"), view);
        passTime();
        // As the window does once the result is shown.
        search.ReleaseReplacedFiles();
        std::fprintf(stderr, "found %lld\n", static_cast<long long>(search.FoundCount));
        return 0;
    }
    if (cmd == "continue" && argc >= 6) {
        search.CandidateCount = std::atoll(argv[5]);
        if (!search.Continue(save2, mode, sign(argv[4]), QStringLiteral("1"), view)) return 1;
        passTime();
        search.ReleaseReplacedFiles();
        std::fprintf(stderr, "kept %lld\n", static_cast<long long>(search.FoundCount));
        return 0;
    }
    return usage();
}
