// What a screen reader costs the list box at the end of a long shift: the list filled with
// readings as the window logs them, then the questions a screen reader asks after each new
// reading (how long the text is, the new line, where the caret is, the line at an offset),
// each timed at the list's end. The answers must take the same time at any length.
//
//   build-test/bench/bench_memo [lines, default 400000]

#include "BenchSupport.h"
#include "MemoEdit.h"
#include "VezoraApplication.h"

#include <QAccessible>
#include <QAccessibleTextInterface>
#include <QElapsedTimer>

namespace {

double millisecondsFor(const std::function<void()> &work, int times = 100)
{
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < times; ++i)
        work();
    return double(timer.nsecsElapsed()) / 1e6 / times;
}

} // namespace

int main(int argc, char *argv[])
{
    offscreenUnlessChosen();
    VezoraApplication app(argc, argv);
    const int largest = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 400000;
    MemoEdit memo;
    memo.resize(273, 99);
    memo.show();
    QAccessibleTextInterface *reader =
        QAccessible::queryAccessibleInterface(&memo)->textInterface();
    print("%10s %10s %12s %14s %12s %12s %12s\n", "lines", "append µs", "first ms", "characters ms",
          "new line ms", "caret ms", "line at ms");
    int lines = 0;
    for (int size : {1000, 10000, 100000, largest}) {
        if (size > largest || size <= lines)
            continue;
        QElapsedTimer filling;
        filling.start();
        const int added = size - lines;
        for (; lines < size; ++lines)
            memo.appendLine(
                QStringLiteral("S S      1.%1 kg").arg(lines % 1000, 3, 10, QChar(u'0')),
                QStringLiteral(" - 7.03.2026 14:05:09"));
        const double append = double(filling.nsecsElapsed()) / 1e3 / added;
        // The first question counts the lines added since the last one, once.
        const double first = millisecondsFor([&] { reader->characterCount(); }, 1);
        // After each reading a screen reader asks again: each question follows one append.
        const auto afterAReading = [&](const std::function<void()> &question) {
            return millisecondsFor([&] {
                memo.appendLine(QStringLiteral("S S      1.234 kg"));
                ++lines;
                question();
            });
        };
        const double count = afterAReading([&] { reader->characterCount(); });
        const double newLine = afterAReading([&] {
            const int end = reader->characterCount();
            reader->text(end - 40, end);
        });
        const double caret = afterAReading([&] { reader->cursorPosition(); });
        const double lineAt = afterAReading([&] {
            int start = 0;
            int end = 0;
            reader->textAtOffset(reader->characterCount() - 5, QAccessible::LineBoundary, &start,
                                 &end);
        });
        print("%10d %10.2f %12.3f %14.4f %12.4f %12.4f %12.4f\n", lines, append, first, count,
              newLine, caret, lineAt);
    }
    return 0;
}
