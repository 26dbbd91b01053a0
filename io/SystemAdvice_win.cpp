#include "SystemAdvice.h"

// Windows keeps a USB adapter's latency timer with the port's driver, not in a file.
QString latencyTimerOf(const QString &)
{
    return {};
}

QString latencyTimerAdvice(const QString &)
{
    return QStringLiteral(
        "Windows'ta Aygıt Yöneticisi'nde: Bağlantı Noktaları (COM ve LPT) → port → Özellikler → "
        "Bağlantı Noktası Ayarları → Gelişmiş → Gecikme Süresi (Latency Timer) 1 ms (FTDI "
        "çeviricilerde; CH340, PL2303 ve CP210x sürücülerinde bu ayar yoktur: baytları "
        "toplamayan bir çevirici kullanın).");
}

QString decimalMarkAdvice()
{
    return QStringLiteral(
        "Denetim Masası → Bölge → Ek ayarlar → Ondalık simgesi: virgül (,) yapın, ya da bölge "
        "biçimini Türkçe (Türkiye) seçin.");
}

QStringList otherReadersOf(const QString &)
{
    return {};
}
