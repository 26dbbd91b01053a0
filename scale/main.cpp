// vezora-scale: a scale on a pseudo-terminal, to try Vezora without one.
#include "ByteEscapes.h"
#include "ScaleSetup.h"
#include "StandardRates.h"
#include "SystemCalls.h"
#include "WrongRate.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>

#include <algorithm>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <pty.h>
#include <sys/stat.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

namespace {

// Set by the SIGINT, SIGTERM and SIGHUP handlers; the main loop checks it once per pass, then
// removes the link and closes the terminal.
volatile std::sig_atomic_t g_stop = 0;

// A replayed file is a list of readings, not a stream: anything larger is a mistake.
constexpr qint64 kLargestReplay = 64 * 1024 * 1024;

const char kUsage[] =
    "Kullanım: vezora-scale [--format AD] [--rate N] [--baud HIZ] [--parity 8N1|7E1|7O1]\n"
    "                       [--pace byte|usb[=MS]|line] [--off AYARLAR] [--unit BİRİM]\n"
    "                       [--end SATIRSONU] [--on-demand İSTEK] [--weight KG]\n"
    "                       [--change SANİYE] [--file ÇERÇEVELER] [--link YOL] [--seconds N]\n"
    "       vezora-scale --list\n"
    "Bir sanal seri port açar, yolunu ilk satıra yazar ve oradan bir terazi indikatörü gibi\n"
    "okuma gönderir.\n"
    "\n"
    "  --format AD       gönderme biçimi (--list hepsini gösterir; varsayılan st-gs)\n"
    "  --rate N          saniyede N okuma (varsayılan biçimin kendi hızı)\n"
    "  --baud HIZ        indikatörün baud hızı (varsayılan 9600): baytlar bu hızda gider;\n"
    "                    portu başka hızda açan, yanlış hızda okuyan bir alıcının gördüğünü alır\n"
    "  --parity P        indikatörün karakter biçimi: 8N1 (varsayılan), 7E1, 7O1\n"
    "  --pace P          baytların bilgisayara nasıl ulaştığı: byte (tek tek, anakarttaki bir\n"
    "                    seri port; varsayılan), usb[=MS] (bir USB seri çeviricinin gecikme\n"
    "                    zamanlayıcısı gibi MS milisaniyede bir toplu; varsayılan 16), line (her\n"
    "                    okuma tek parça, satırları toplayan bir çevirici ya da ağ köprüsü)\n"
    "  --off AYARLAR     indikatörde kapatılan alanlar, virgülle: status (durum ve tür\n"
    "                    bilgisi), separator (ağırlıkla birim arasındaki ayırıcı), trailer\n"
    "                    (birimden sonra gelenler), checksum (checksum baytı), tare (dara)\n"
    "  --unit BİRİM      indikatörün gönderdiği birim (kg, KG, lb; varsayılan biçiminki)\n"
    "  --end SATIRSONU   satır sonu, C kaçışlarıyla (\"\\r\\n\", \"\\r\"; varsayılan biçiminki)\n"
    "  --on-demand İSTEK yalnız İSTEK gelince bir okuma gönderir (ör. \"SI\\r\\n\", \"\\x05\")\n"
    "  --weight KG       kefedeki ağırlık (varsayılan 1.234; 0 ve eksi de olur)\n"
    "  --change SANİYE   ağırlık bu kadar saniyede bir değişir (varsayılan 5; 0: hiç)\n"
    "  --file DOSYA      okumaları dosyadan alır: her satır olduğu gibi; Vezora'nın kaydettiği\n"
    "                    bir liste zaman damgaları atılarak teraziden geldiği gibi gönderilir\n"
    "  --link YOL        YOL'a sanal seri porta giden bir sembolik bağlantı koyar\n"
    "                    (ör. /tmp/scale); çıkışta kaldırılır\n"
    "  --seconds N       N saniye sonra durur (varsayılan: Ctrl+C'ye dek)\n";

// Prints the problem and a hint to stderr; main returns this 2 for every bad option or value.
int usageError(const QString &problem)
{
    std::fprintf(stderr, "vezora-scale: %s\n'vezora-scale --help' seçenekleri gösterir.\n",
                 problem.toLocal8Bit().constData());
    return 2;
}

void writeAll(int fd, const QByteArray &bytes)
{
    // A line nobody reads loses what is sent, as a real one does; the sender never waits.
    allBytes(bytes.size(), [&](qsizetype done) {
        // Each call writes whatever remains after the `done` bytes that allBytes passes in.
        return ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
    });
}

// A number option: finite and within its range, or nothing.
std::optional<double> numberIn(const QString &text, double low, double high)
{
    bool ok = false;
    const double value = text.toDouble(&ok);
    // The isfinite test is needed because NaN fails both the < and the > test and would otherwise
    // pass.
    if (!ok || !std::isfinite(value) || value < low || value > high)
        return std::nullopt;
    return value;
}

// The link is ours only while it points at our terminal: anything else at that path, or a
// link another simulator put there since, is left alone.
bool ownsLink(const QByteArray &link, const QByteArray &target)
{
    char buffer[4096];
    // readlink does not NUL-terminate, so exactly n bytes are compared; a failed call (-1) or an
    // empty result counts as not ours.
    const ssize_t n = ::readlink(link.constData(), buffer, sizeof buffer);
    return n > 0 && QByteArray(buffer, n) == target;
}

} // namespace

// Parses options, builds the scale and an optional replay list, and opens a pseudo-terminal. It
// then runs one loop: watch the port, hand over due chunks, send a frame when one is due, and
// sleep until the next event.
int main(int argc, char *argv[])
{
    ScaleSetup scale;
    QString formatName = QStringLiteral("st-gs");
    QString file;
    QString link;
    std::optional<QByteArray> request;
    double seconds = 0;
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    // Every option except -h, --help and --list takes the next argument as its value; those three
    // act at once and end the program, even after other options.
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString &a = args[i];
        if (a == u"-h" || a == u"--help") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (a == u"--list") {
            for (const ScaleFormat &f : scaleFormats())
                std::printf("%-9s %s\n", f.name.toLocal8Bit().constData(),
                            f.description.toLocal8Bit().constData());
            return 0;
        }
        static const QStringList withValue = {
            "--format", "--rate",      "--baud",   "--parity", "--pace", "--off",  "--unit",
            "--end",    "--on-demand", "--weight", "--change", "--file", "--link", "--seconds"};
        if (!withValue.contains(a))
            return usageError(QStringLiteral("bilinmeyen seçenek: ") + a);
        if (i + 1 >= args.size())
            return usageError(a + QStringLiteral(" bir değer ister"));
        const QString v = args[++i];
        bool ok = true;
        if (a == u"--format") {
            formatName = v;
        } else if (a == u"--rate") {
            // Slower than one reading a day is no scale; faster than the line is no use.
            scale.framesPerSecond = numberIn(v, 1.0 / 86400, 10000);
            ok = scale.framesPerSecond.has_value();
        } else if (a == u"--baud") {
            const auto baud = numberIn(v, 50, 4000000);
            // The baud rate must be a whole number. scale.baud becomes 0 on failure, but the usage
            // error returns before that value is used.
            ok = baud && *baud == std::floor(*baud);
            scale.baud = ok ? int(*baud) : 0;
        } else if (a == u"--parity") {
            const auto parity = parityFrom(v);
            ok = parity.has_value();
            scale.parity = parity.value_or(Parity::None8);
        } else if (a == u"--pace") {
            const auto pace = paceFrom(v);
            ok = pace.has_value();
            scale.pace = pace.value_or(Pace{});
        } else if (a == u"--off") {
            ok = switchOff(scale.settings, v);
        } else if (a == u"--unit") {
            scale.settings.unit = v.toLatin1();
        } else if (a == u"--end") {
            // Only an empty optional is reported as an invalid value, so an empty line end is
            // accepted here, unlike an empty request.
            scale.settings.end = bytesFromEscapes(v);
            ok = scale.settings.end.has_value();
        } else if (a == u"--on-demand") {
            request = bytesFromEscapes(v);
            // An empty request is refused because indexOf would match it at 0, and the counting
            // loop in watchPort would then never end.
            ok = request && !request->isEmpty();
        } else if (a == u"--weight") {
            const auto weight = numberIn(v, -999999, 999999);
            ok = weight.has_value();
            scale.weight = weight.value_or(0);
        } else if (a == u"--change") {
            const auto change = numberIn(v, 0, 86400);
            ok = change.has_value();
            scale.changeEvery = change.value_or(0);
        } else if (a == u"--file") {
            file = v;
        } else if (a == u"--link") {
            link = v;
        } else {
            // The last branch is --seconds. It refuses 0, so seconds stays 0, meaning run until
            // stopped, only when the option is absent.
            const auto limit = numberIn(v, 0.001, 366 * 86400.0);
            ok = limit.has_value();
            seconds = limit.value_or(0);
        }
        if (!ok)
            return usageError(QStringLiteral("geçersiz değer: %1 %2").arg(a, v));
    }
    scale.format = scaleFormat(formatName);
    if (!scale.format)
        return usageError(QStringLiteral("bilinmeyen biçim: %1 (--list)").arg(formatName));
    QList<QByteArray> replay;
    if (!file.isEmpty()) {
        const QFileInfo info(file);
        if (!info.isFile())
            return usageError(QStringLiteral("%1 bir dosya değil").arg(file));
        if (info.size() > kLargestReplay)
            return usageError(QStringLiteral("%1 çok büyük (en çok %2 MB)")
                                  .arg(file)
                                  .arg(kLargestReplay / (1024 * 1024)));
        QFile f(file);
        if (!f.open(QIODevice::ReadOnly))
            return usageError(QStringLiteral("%1 okunamadı: %2").arg(file, f.errorString()));
        // The size was checked before opening, and the read is capped one byte past the limit, so
        // a file that grew in between is still bounded.
        replay = framesFromFile(f.read(kLargestReplay + 1));
        if (replay.isEmpty())
            return usageError(QStringLiteral("%1 içinde gönderilecek satır yok").arg(file));
    }
    const QByteArray linkPath = link.toLocal8Bit();
    struct stat existing {};
    // Any existing path, even a dangling link, is refused before the terminal is opened, so the
    // link is only ever made where nothing stood.
    if (!link.isEmpty() && ::lstat(linkPath.constData(), &existing) == 0)
        return usageError(QStringLiteral("%1 zaten var; sembolik bağlantı için var olmayan bir "
                                         "yol verin")
                              .arg(link));

    int master = -1;
    int slave = -1;
    if (::openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) {
        std::fprintf(stderr, "vezora-scale: sanal seri port açılamadı: %s\n", std::strerror(errno));
        return 1;
    }
    ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);
    // The slave's name is taken before the slave is closed; it is printed, linked to, and compared
    // by ownsLink at exit.
    const QByteArray path = ::ttyname(slave);
    // Only a program that holds the port open hears the scale, as on a real line: with no
    // other end open, reading the master fails with EIO, and nothing is sent then.
    ::close(slave);
    if (!link.isEmpty() && ::symlink(path.constData(), linkPath.constData()) != 0) {
        std::fprintf(stderr, "vezora-scale: %s sembolik bağlantısı konamadı: %s\n",
                     linkPath.constData(), std::strerror(errno));
        return 1;
    }
    // The handlers only set g_stop; the loop sleeps at most 10 ms, so it notices the flag soon
    // after a signal.
    std::signal(SIGINT, [](int) { g_stop = 1; });
    std::signal(SIGTERM, [](int) { g_stop = 1; });
    std::signal(SIGHUP, [](int) { g_stop = 1; });
    // The path goes alone on stdout's first line and is flushed at once, so a script can read it
    // while the simulator keeps running; the hint goes to stderr.
    std::printf("%s\n", path.constData());
    std::fflush(stdout);
    const QString asked = request ? QStringLiteral(", yalnız istenince")
                                  : QStringLiteral(", saniyede %1 okuma").arg(scale.rate());
    std::fprintf(stderr,
                 "Vezora'da port kutusuna %s yazın. Biçim %s, %d baud%s. Durdurmak için "
                 "Ctrl+C.\n",
                 link.isEmpty() ? path.constData() : linkPath.constData(),
                 formatName.toLocal8Bit().constData(), scale.baud, asked.toLocal8Bit().constData());

    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    const auto secondsNow = [start] {
        return std::chrono::duration<double>(Clock::now() - start).count();
    };
    const auto timeAt = [start](double s) {
        return start +
               std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(s));
    };
    // Only a program that holds the port open hears the scale; it sets the line up just
    // after opening it, so frames go out from a moment later.
    double openedAt = -1; // below 0 while nobody has the port open
    QByteArray heard;     // what the program sent, looked through for requests
    // Requests found but not yet answered; each due pass answers one, so requests that arrive
    // together get one frame per loop pass.
    int requests = 0;
    const auto watchPort = [&] {
        char buffer[256];
        ssize_t n;
        // Reads until the non-blocking read has nothing left; with no request set, the bytes are
        // read and dropped.
        while ((n = ::read(master, buffer, sizeof buffer)) > 0) {
            if (!request)
                continue;
            heard.append(buffer, n);
            qsizetype at;
            while ((at = heard.indexOf(*request)) >= 0) {
                ++requests;
                heard.remove(0, at + request->size());
            }
            // Keeping the last request-length bytes catches a request split across reads, such as
            // "SI\r\n" read as "S" and then "I\r\n"; no full match can remain in them.
            heard = heard.right(request->size());
        }
        // EIO means no program holds the slave open, and any other end of the read loop counts as
        // open. A newly seen open records its time for the 50 ms delay before frames are heard.
        const bool open = !(n < 0 && errno == EIO);
        if (!open)
            openedAt = -1;
        else if (openedAt < 0)
            openedAt = secondsNow();
    };
    const double period = 1 / scale.rate();
    // Places the adapter's timer at a point within one latency period, taken from the process id.
    // For example, pid 1000 gives fmod(3.7, 0.016) = 0.004 s.
    const double phase = std::fmod(double(::getpid()) * 0.0037, scale.pace.latencyMs / 1000);
    LineDelivery line(scale.pace, scale.baud, phase);
    double nextFrame = 0;
    qint64 sent = 0;
    while (!g_stop) {
        const double now = secondsNow();
        if (seconds > 0 && now >= seconds)
            break;
        watchPort();
        // The scale sends whether anyone listens or not; a program that opens the port
        // hears it from wherever the line then is, often the middle of a frame. An answer to
        // a request starts after the request, so all of it is heard.
        const bool listening = openedAt >= 0 && (request || now - openedAt >= 0.05);
        // Chunks due by now are taken whether or not anyone listens, so bytes sent while nobody
        // has the port open are lost, not delivered late.
        for (const Chunk &chunk : line.takeBefore(now))
            if (listening)
                writeAll(master, chunk.bytes);
        const bool due = request ? requests > 0 : now >= nextFrame;
        if (due) {
            // nextFrame moves by whole periods past now, so a late pass skips missed frames
            // instead of sending a burst. With period 0.1, nextFrame 1.0 and now 1.25, it moves 3
            // periods to 1.3.
            if (request)
                --requests;
            else
                nextFrame += period * std::max(1.0, std::floor((now - nextFrame) / period) + 1);
            // A replay goes through its frames in order and starts again after the last. Parity is
            // added here, as frameAt adds it to built frames.
            QByteArray frame =
                replay.isEmpty()
                    ? scale.frameAt(now)
                    : withParity(replay.at(qsizetype(sent % replay.size())), scale.parity);
            ++sent;
            termios port{};
            // The port's current input speed gives the receiver's rate, so a program that set
            // another rate gets misread bytes; when nobody listens, the frame is sent as built.
            if (listening && ::tcgetattr(master, &port) == 0)
                // A custom rate (0 here) is taken as the scale's own.
                frame = receivedAt(frame, scale.baud, rateOf(::cfgetispeed(&port)));
            line.send(frame, now);
        }
        // Sleeps until the next chunk, the next scheduled frame, or 10 ms at most, so port
        // watching and the stop check keep running.
        double wake = now + 0.01;
        if (const auto chunkAt = line.nextAt())
            wake = std::min(wake, *chunkAt);
        if (!request)
            wake = std::min(wake, nextFrame);
        std::this_thread::sleep_until(timeAt(wake));
    }
    if (!link.isEmpty() && ownsLink(linkPath, path))
        ::unlink(linkPath.constData());
    ::close(master);
    return 0;
}
