/*
 * Builds the user's message for a CardDAV failure once, when the error is constructed, and keeps
 * the raw kind, status, address, detail and fingerprint beside it. Each kind has an English and a
 * Persian template; message picks one through UserText, puts the address, isolated left-to-right,
 * in %1, and the status, detail or fingerprint in %2.
 */
#include "sync/CardDavError.h"

#include "store/UserText.h"

namespace {

// What the user is told: English on the command line, Persian in the windows.
// %1 is the address; %2 what the server or the network said (English only), the
// HTTP status or the certificate's fingerprint.
const char* const AddressEnglish = "No CardDAV server answers at %1%2. Check the server's address.";
const char16_t* const AddressPersian = u"در نشانی %1 کارگزار CardDAV پاسخ نمی‌دهد؛"
                                       u" نشانی کارگزار را بررسی کنید.%2";
const char* const UnauthorizedEnglish =
    "The server at %1 did not accept the user name or password; enter them again in the sync set-up.";
const char16_t* const UnauthorizedPersian =
    u"نام کاربری یا گذرواژه پذیرفته نشد؛ آن‌ها را"
    u" در «همگام‌سازی با گوشی…» دوباره وارد کنید.\n%1";
const char* const ForbiddenEnglish =
    "The server does not allow this account to do that at %1 (%2 Forbidden); check the account's "
    "rights on the server.";
const char16_t* const ForbiddenPersian =
    u"کارگزار این کار را به این حساب اجازه نمی‌دهد (%2)؛"
    u" دسترسی حساب را روی کارگزار بررسی کنید.\n%1";
const char* const NotFoundEnglish =
    "The address book was not found on the server at %1; choose it again in the sync set-up.";
const char16_t* const NotFoundPersian =
    u"دفترچهٔ نشانی روی کارگزار پیدا نشد؛ آن را در"
    u" «همگام‌سازی با گوشی…» دوباره برگزینید.\n%1";
const char* const ChangedEnglish = "The card at %1 was changed on the server meanwhile.";
const char16_t* const ChangedPersian = u"این کارت در همین میان روی کارگزار تغییر کرده است:\n%1";
const char* const ServerEnglish = "The server failed with HTTP status %2 at %1; try again later.";
const char16_t* const ServerPersian = u"کارگزار با خطای %2 پاسخ داد؛ کمی بعد دوباره بکوشید.\n%1";
const char* const TimeoutEnglish =
    "The server at %1 did not answer in time; check the network and try again.";
const char16_t* const TimeoutPersian = u"کارگزار در زمان مقرر پاسخ نداد؛ شبکه را"
                                       u" بررسی کنید و دوباره بکوشید.\n%1";
const char* const UntrustedEnglish =
    "The certificate of the server at %1 is not trusted by this system. Its SHA-256 fingerprint is %2; "
    "trust it only if it is the one your server's administrator gives.";
const char16_t* const UntrustedPersian =
    u"گواهی کارگزار %1 نزد این سیستم معتبر نیست."
    u" اثر انگشت (SHA-256) آن: %2\n"
    u"تنها اگر با اثر انگشتی که مدیر کارگزار می‌دهد"
    u" یکی است به آن اعتماد کنید.";
const char* const TlsEnglish = "No secure connection could be made to %1%2.";
const char16_t* const TlsPersian = u"ارتباط امن با کارگزار %1 برقرار نشد؛"
                                   u" نشانی و گواهی کارگزار را بررسی کنید.%2";
const char* const RefusedEnglish = "The server refused the card %1: %2";
const char16_t* const RefusedPersian = u"کارگزار این کارت را نپذیرفت: %1\n%2";
const char* const TokenInvalidEnglish = "The server no longer knows the sync state kept for %1.";
const char16_t* const TokenInvalidPersian =
    u"کارگزار وضعیت همگام‌سازی پیشین این دفترچه را"
    u" دیگر نمی‌شناسد:\n%1";
const char* const NetworkEnglish = "The connection to %1 broke off%2; check the network and sync again.";
const char16_t* const NetworkPersian = u"ارتباط با کارگزار قطع شد؛ شبکه را بررسی کنید"
                                       u" و دوباره همگام‌سازی کنید.\n%1%2";

// Both templates are converted first, then UserText::pick keeps the one for the running program.
QString text(const char* english, const char16_t* persian)
{
    return UserText::pick(QString::fromUtf8(english), QString::fromUtf16(persian));
}

// A status in the digits of the sentence around it.
QString digits(int status)
{
    const QString number = QString::number(status);
    return UserText::persian() ? UserText::persianDigits(number) : number;
}

QString message(CardDavError::Kind kind, int status, const QString& url, const QString& detail,
                const QString& fingerprint)
{
    using Kind = CardDavError::Kind;
    // In the windows the address is isolated so its slashes keep their place inside Persian text.
    const QString at = UserText::leftToRightPart(url);
    // What the server or the network said, after the English sentence's address.
    const QString saying =
        detail.isEmpty() || UserText::persian() ? QString() : QStringLiteral(" (%1)").arg(detail);
    switch (kind) {
    case Kind::Address:
        // AddressPersian places %2 at its end; saying is always empty in Persian, so nothing is
        // added there.
        return text(AddressEnglish, AddressPersian).arg(at, saying);
    case Kind::Unauthorized:
        return text(UnauthorizedEnglish, UnauthorizedPersian).arg(at);
    case Kind::Forbidden:
        // The number is fixed at 403, since fail builds Forbidden only from a 403.
        return text(ForbiddenEnglish, ForbiddenPersian).arg(at, digits(403));
    case Kind::NotFound:
        return text(NotFoundEnglish, NotFoundPersian).arg(at);
    case Kind::Changed:
        return text(ChangedEnglish, ChangedPersian).arg(at);
    case Kind::Server:
        // The real status is shown, such as 503 or the 507 that changesSince throws for an endless
        // truncation.
        return text(ServerEnglish, ServerPersian).arg(at, digits(status));
    case Kind::Timeout:
        return text(TimeoutEnglish, TimeoutPersian).arg(at);
    case Kind::Tls:
        // With a fingerprint the untrusted-certificate sentence is chosen, the fingerprint
        // isolated like the address; without one the general TLS sentence with saying.
        if (!fingerprint.isEmpty())
            return text(UntrustedEnglish, UntrustedPersian).arg(at, UserText::leftToRightPart(fingerprint));
        return text(TlsEnglish, TlsPersian).arg(at, saying);
    case Kind::Refused:
        // Unlike saying, the detail goes into both languages here, as the server's reason for
        // refusing the card.
        return text(RefusedEnglish, RefusedPersian).arg(at, detail);
    case Kind::TokenInvalid:
        return text(TokenInvalidEnglish, TokenInvalidPersian).arg(at);
    // Network leaves the switch to the shared return below, which also serves any kind not listed.
    case Kind::Network:
        break;
    }
    return text(NetworkEnglish, NetworkPersian).arg(at, saying);
}

} // namespace

// The message is fixed in the language set at construction and stored as UTF-8 through
// toStdString.
CardDavError::CardDavError(Kind kind, int status, const QString& url, const QString& detail,
                           const QString& fingerprint)
    : std::runtime_error(message(kind, status, url, detail, fingerprint).toStdString()), m_kind(kind),
      m_status(status), m_url(url), m_detail(detail), m_fingerprint(fingerprint)
{
}
