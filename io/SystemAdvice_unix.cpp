#include "SystemAdvice.h"

#include <QFileInfo>
#include <QRegularExpression>

QString latencyTimerOf(const QString &device)
{
    static const QRegularExpression usbSerial(QStringLiteral("^ttyUSB\\d+$"));
    const QString name = QFileInfo(QFileInfo(device).canonicalFilePath()).fileName();
    if (!usbSerial.match(name).hasMatch())
        return {};
    return QStringLiteral("/sys/bus/usb-serial/devices/%1/latency_timer").arg(name);
}

QString latencyTimerAdvice(const QString &device)
{
    const QString file = latencyTimerOf(device);
    // FTDI adapters have the file; CH340, PL2303 and CP210x hand bytes over at once already
    // or have no timer to set.
    return QStringLiteral("Linux'ta root olarak: echo 1 > %1 (FTDI çeviricilerde; CH340, PL2303 ve "
                          "CP210x çeviricilerde bu ayar yoktur: baytları toplamayan bir çevirici "
                          "kullanın).")
        .arg(file.isEmpty() ? QStringLiteral("/sys/bus/usb-serial/devices/ttyUSB0/latency_timer")
                            : file);
}

QString decimalMarkAdvice()
{
    return QStringLiteral(
        "Sayılar sistemin dil ayarıyla (locale, LC_NUMERIC) okunur: ondalık ayıracı virgül olan "
        "bir dil seçin, ör. masaüstünün bölge ayarında Türkiye ya da programı "
        "LC_NUMERIC=tr_TR.UTF-8 ile başlatın.");
}
