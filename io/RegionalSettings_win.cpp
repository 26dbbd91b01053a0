#include "RegionalSettings.h"

#include <windows.h>

#include <cwchar>

namespace {

constexpr wchar_t kListenerClass[] = L"VezoraRegionalSettings";

QString userLocaleInfo(LCTYPE what, const QString &otherwise)
{
    wchar_t value[16] = {};
    const int length = GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, what, value, 16);
    return length > 1 ? QString::fromWCharArray(value, length - 1) : otherwise;
}

LRESULT CALLBACK hearSettingChange(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_SETTINGCHANGE && lParam &&
        std::wcscmp(reinterpret_cast<const wchar_t *>(lParam), L"intl") == 0) {
        auto *watch =
            reinterpret_cast<RegionalSettingsWatch *>(GetWindowLongPtrW(window, GWLP_USERDATA));
        if (watch)
            emit watch->changed();
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

} // namespace

FormatSettings userFormatSettings()
{
    // Qt asks Windows for the date and time patterns each time; the marks it keeps from start.
    FormatSettings settings = FormatSettings::fromLocale(QLocale::system());
    settings.decimalSeparator = userLocaleInfo(LOCALE_SDECIMAL, settings.decimalSeparator);
    settings.thousandSeparator = userLocaleInfo(LOCALE_STHOUSAND, settings.thousandSeparator);
    return settings;
}

RegionalSettingsWatch::RegionalSettingsWatch(QObject *parent) : QObject(parent)
{
    WNDCLASSW kind = {};
    kind.lpfnWndProc = hearSettingChange;
    kind.hInstance = GetModuleHandleW(nullptr);
    kind.lpszClassName = kListenerClass;
    RegisterClassW(&kind); // fails harmlessly when a second watch registers it again
    // Top-level and never shown: a message-only window would not hear a broadcast.
    HWND window = CreateWindowExW(0, kListenerClass, L"", WS_OVERLAPPED, 0, 0, 1, 1, nullptr,
                                  nullptr, kind.hInstance, nullptr);
    if (window)
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    m_listener = window;
}

RegionalSettingsWatch::~RegionalSettingsWatch()
{
    if (m_listener)
        DestroyWindow(static_cast<HWND>(m_listener));
}
