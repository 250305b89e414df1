#pragma once
#include "run/launcher.h"

#include <QDesktopServices>
#include <QString>
#include <QUrl>

// The program's web pages and the payment service behind the donation pages. They are chosen
// when the program is built (CMake cache variables of src/gui), so nothing else names them.
inline constexpr const char* HomePageUrl = TASKLANE_HOMEPAGE_URL;
inline constexpr const char* DonateUsdUrl = TASKLANE_DONATE_USD_URL;
inline constexpr const char* DonateEurUrl = TASKLANE_DONATE_EUR_URL;
inline constexpr const char* DonateGbpUrl = TASKLANE_DONATE_GBP_URL;
inline constexpr const char* PaymentServiceName = TASKLANE_PAYMENT_SERVICE;

// Receives the addresses OpenWebPage would hand to the browser; null = the desktop's browser.
// Tests set it, so that no browser starts while they click the links.
using WebPageOpener = void (*)(const char* address);
inline WebPageOpener OpenWebPageHook = nullptr;

// Opens the page in the user's browser. Nothing comes back: a page that cannot be opened is not
// reported.
inline void OpenWebPage(const char* address) {
    if (OpenWebPageHook != nullptr) {
        OpenWebPageHook(address);
        return;
    }
    // Platforms without a desktop service (offscreen, minimal) get the desktop's opener.
    if (!QDesktopServices::openUrl(QUrl(QString::fromUtf8(address)))) {
        OpenWithDesktop(address);
    }
}
