// vezora-scale: a scale on a pseudo-terminal, to try Vezora without one.
#include "ScaleFormats.h"
#include "WrongRate.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>

#include <algorithm>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <pty.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

namespace {

volatile std::sig_atomic_t g_stop = 0;

const char kUsage[] =
    "Kullanım: vezora-scale [--format AD] [--rate N] [--baud HIZ] [--pace byte|line]\n"
    "                       [--weight KG] [--change SANİYE] [--file ÇERÇEVELER]\n"
    "                       [--link YOL] [--seconds N]\n"
    "       vezora-scale --list\n"
    "Bir sözde uçbirim açar, yolunu ilk satıra yazar ve oradan bir terazi gibi okuma gönderir.\n"
    "\n"
    "  --format AD      gönderme biçimi (--list hepsini gösterir; varsayılan st-gs)\n"
    "  --rate N         saniyede N okuma (varsayılan biçimin kendi hızı)\n"
    "  --baud HIZ       terazinin hızı (varsayılan 9600): baytlar bu hızda gider; portu\n"
    "                   başka hızda açan, yanlış hızda okuyan bir alıcının gördüğünü alır\n"
    "  --pace byte|line baytları hattın hızında tek tek (byte, varsayılan: gerçek bir hattaki\n"
    "                   gibi) ya da her okumayı tek parça (line) yazar\n"
    "  --weight KG      kefedeki ağırlık (varsayılan 1.234; 0 ve eksi de olur)\n"
    "  --change SANİYE  ağırlık bu kadar saniyede bir değişir (varsayılan 5; 0: hiç)\n"
    "  --file DOSYA     okumaları dosyadan alır: her satır olduğu gibi; Vezora'nın kaydettiği\n"
    "                   bir liste zaman damgaları atılarak teraziden geldiği gibi gönderilir\n"
    "  --link YOL       yola kalıcı bir bağ koyar (ör. /tmp/scale); çıkışta kaldırılır\n"
    "  --seconds N      N saniye sonra durur (varsayılan: Ctrl+C'ye dek)\n";

int usageError(const QString &problem)
{
    std::fprintf(stderr, "vezora-scale: %s\n'vezora-scale --help' seçenekleri gösterir.\n",
                 problem.toLocal8Bit().constData());
    return 2;
}

int rateOf(speed_t speed)
{
    static const std::pair<speed_t, int> rates[] = {
        {B300, 300},     {B600, 600},       {B1200, 1200},    {B2400, 2400},
        {B4800, 4800},   {B9600, 9600},     {B19200, 19200},  {B38400, 38400},
        {B57600, 57600}, {B115200, 115200}, {B230400, 230400}};
    for (const auto &[s, rate] : rates)
        if (s == speed)
            return rate;
    return 0; // a custom rate: taken as the scale's own
}

void writeAll(int fd, const QByteArray &bytes)
{
    // A line nobody reads loses what is sent, as a real one does; the sender never waits.
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        done += n;
    }
}

} // namespace

int main(int argc, char *argv[])
{
    QString formatName = QStringLiteral("st-gs");
    std::optional<double> rate;
    int baud = 9600;
    bool byteByByte = true;
    double weight = 1.234;
    double changeEvery = 5;
    QString file;
    QString link;
    double seconds = 0;
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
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
        static const QStringList withValue = {"--format", "--rate",   "--baud",
                                              "--pace",   "--weight", "--change",
                                              "--file",   "--link",   "--seconds"};
        if (!withValue.contains(a))
            return usageError(QStringLiteral("bilinmeyen seçenek: ") + a);
        if (i + 1 >= args.size())
            return usageError(a + QStringLiteral(" bir değer ister"));
        const QString v = args[++i];
        bool ok = true;
        if (a == u"--format")
            formatName = v;
        else if (a == u"--rate")
            rate = v.toDouble(&ok), ok = ok && *rate > 0;
        else if (a == u"--baud")
            baud = v.toInt(&ok), ok = ok && baud > 0;
        else if (a == u"--pace")
            byteByByte = v == u"byte", ok = v == u"byte" || v == u"line";
        else if (a == u"--weight")
            weight = v.toDouble(&ok);
        else if (a == u"--change")
            changeEvery = v.toDouble(&ok), ok = ok && changeEvery >= 0;
        else if (a == u"--file")
            file = v;
        else if (a == u"--link")
            link = v;
        else
            seconds = v.toDouble(&ok), ok = ok && seconds > 0;
        if (!ok)
            return usageError(QStringLiteral("geçersiz değer: %1 %2").arg(a, v));
    }
    const ScaleFormat *format = scaleFormat(formatName);
    if (!format)
        return usageError(QStringLiteral("bilinmeyen biçim: %1 (--list)").arg(formatName));
    QList<QByteArray> replay;
    if (!file.isEmpty()) {
        QFile f(file);
        if (!f.open(QIODevice::ReadOnly))
            return usageError(QStringLiteral("%1 okunamadı: %2").arg(file, f.errorString()));
        replay = framesFromFile(f.readAll());
        if (replay.isEmpty())
            return usageError(QStringLiteral("%1 içinde gönderilecek satır yok").arg(file));
    }
    const double framesPerSecond = rate.value_or(format->framesPerSecond);

    int master = -1;
    int slave = -1;
    if (::openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) {
        std::fprintf(stderr, "vezora-scale: sözde uçbirim açılamadı: %s\n", std::strerror(errno));
        return 1;
    }
    ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);
    const QByteArray path = ::ttyname(slave);
    // Only a program that holds the port open hears the scale, as on a real line: with no
    // other end open, reading the master fails with EIO, and nothing is sent then.
    ::close(slave);
    if (!link.isEmpty()) {
        const QByteArray linkPath = link.toLocal8Bit();
        ::unlink(linkPath.constData());
        if (::symlink(path.constData(), linkPath.constData()) != 0) {
            std::fprintf(stderr, "vezora-scale: %s bağı konamadı: %s\n", linkPath.constData(),
                         std::strerror(errno));
            return 1;
        }
    }
    std::signal(SIGINT, [](int) { g_stop = 1; });
    std::signal(SIGTERM, [](int) { g_stop = 1; });
    std::signal(SIGHUP, [](int) { g_stop = 1; });
    std::printf("%s\n", path.constData());
    std::fflush(stdout);
    std::fprintf(stderr,
                 "Vezora'da port kutusuna %s yazın. Biçim %s, %d baud, saniyede %g okuma. "
                 "Durdurmak için Ctrl+C.\n",
                 link.isEmpty() ? path.constData() : link.toLocal8Bit().constData(),
                 formatName.toLocal8Bit().constData(), baud, framesPerSecond);

    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    // Only a program that holds the port open hears the scale; it sets the line up just
    // after opening it, so frames go out from a moment later.
    std::optional<Clock::time_point> openedAt;
    const auto watchPort = [master, &openedAt] {
        char discard[256];
        ssize_t n;
        while ((n = ::read(master, discard, sizeof discard)) > 0) {
        }
        const bool open = !(n < 0 && errno == EIO);
        if (!open)
            openedAt.reset();
        else if (!openedAt)
            openedAt = Clock::now();
    };
    const auto sleepWatching = [&](Clock::time_point until) {
        while (!g_stop && Clock::now() < until) {
            watchPort();
            std::this_thread::sleep_until(
                std::min(until, Clock::now() + std::chrono::milliseconds(10)));
        }
        watchPort();
    };
    const WeightSource weights(weight, changeEvery);
    for (qint64 n = 0; !g_stop; ++n) {
        const double at = double(n) / framesPerSecond;
        if (seconds > 0 && at >= seconds) {
            sleepWatching(start + std::chrono::duration_cast<Clock::duration>(
                                      std::chrono::duration<double>(seconds)));
            break;
        }
        sleepWatching(
            start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(at)));
        if (g_stop)
            break;
        if (!openedAt || Clock::now() - *openedAt < std::chrono::milliseconds(50))
            continue;
        const auto [kg, stable] = weights.at(at);
        QByteArray frame =
            replay.isEmpty() ? format->frame(kg, stable) : replay.at(qsizetype(n % replay.size()));
        termios port{};
        if (::tcgetattr(master, &port) == 0)
            frame = receivedAt(frame, baud, rateOf(::cfgetispeed(&port)));
        if (!byteByByte) {
            writeAll(master, frame);
            continue;
        }
        const auto byteTime = std::chrono::duration<double>(10.0 / baud);
        auto next = Clock::now();
        for (const char c : frame) {
            writeAll(master, QByteArray(1, c));
            next += std::chrono::duration_cast<Clock::duration>(byteTime);
            std::this_thread::sleep_until(next);
        }
    }
    if (!link.isEmpty())
        ::unlink(link.toLocal8Bit().constData());
    ::close(master);
    return 0;
}
