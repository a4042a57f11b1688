#include "sync/CardDavError.h"

#include "store/UserText.h"

namespace {

// An address or a fingerprint inside a Persian sentence keeps its left-to-right
// order between LRI and PDI.
QString isolated(const QString& text)
{
    return QChar(0x2066) + text + QChar(0x2069);
}

// What the server or the network said, after the English sentence's address.
QString saying(const QString& detail)
{
    return detail.isEmpty() ? QString() : QStringLiteral(" (") + detail + QLatin1Char(')');
}

QString message(CardDavError::Kind kind, int status, const QString& url, const QString& detail,
                const QString& fingerprint)
{
    using Kind = CardDavError::Kind;
    const QString at = isolated(url);
    const QString code = QString::number(status);
    switch (kind) {
    case Kind::Address:
        return UserText::pick(QStringLiteral("No CardDAV server answers at %1%2. Check the server's address.")
                                  .arg(url, saying(detail)),
                              QStringLiteral("در نشانی %1 کارگزار CardDAV پاسخ نمی‌دهد؛ نشانی کارگزار "
                                             "را "
                                             "بررسی "
                                             "کنید.")
                                  .arg(at));
    case Kind::Unauthorized:
        return UserText::pick(
            QStringLiteral(
                "The server at %1 did not accept the user name or password; enter them again in the "
                "sync set-up.")
                .arg(url),
            QStringLiteral("نام کاربری یا گذرواژه پذیرفته نشد؛ آن‌ها را در «همگام‌سازی با "
                           "گوشی…» "
                           "دوباره "
                           "وارد "
                           "کنید.\n%1")
                .arg(at));
    case Kind::Forbidden:
        return UserText::pick(
            QStringLiteral(
                "The server does not allow this account to do that at %1 (403 Forbidden); check the "
                "account's rights on the server.")
                .arg(url),
            QStringLiteral("کارگزار این کار را به این حساب اجازه نمی‌دهد (%1)؛ دسترسی حساب "
                           "را "
                           "روی "
                           "کارگزار "
                           "بررسی کنید.\n%2")
                .arg(UserText::persianDigits(QStringLiteral("403")), at));
    case Kind::NotFound:
        return UserText::pick(
            QStringLiteral("The address book was not found on the server at %1; choose it again in the sync "
                           "set-up.")
                .arg(url),
            QStringLiteral("دفترچهٔ نشانی روی کارگزار پیدا نشد؛ آن را در «همگام‌سازی "
                           "با "
                           "گوشی…» "
                           "دوباره "
                           "برگزینید.\n%1")
                .arg(at));
    case Kind::Changed:
        return UserText::pick(
            QStringLiteral("The card at %1 was changed on the server meanwhile.").arg(url),
            QStringLiteral("این کارت در همین میان روی کارگزار تغییر کرده است:\n%1").arg(at));
    case Kind::Server:
        return UserText::pick(
            QStringLiteral("The server failed with HTTP status %1 at %2; try again later.").arg(code, url),
            QStringLiteral("کارگزار با خطای %1 پاسخ داد؛ کمی بعد دوباره بکوشید.\n%2")
                .arg(UserText::persianDigits(code), at));
    case Kind::Timeout:
        return UserText::pick(
            QStringLiteral("The server at %1 did not answer in time; check the network and try again.")
                .arg(url),
            QStringLiteral("کارگزار در زمان مقرر پاسخ نداد؛ شبکه را بررسی کنید و دوباره بکوشید.\n%1")
                .arg(at));
    case Kind::Tls:
        if (!fingerprint.isEmpty())
            return UserText::pick(
                QStringLiteral(
                    "The certificate of the server at %1 is not trusted by this system. Its SHA-256 "
                    "fingerprint is %2; trust it only if it is the one your server's administrator "
                    "gives.")
                    .arg(url, fingerprint),
                QStringLiteral("گواهی کارگزار %1 نزد این سیستم معتبر نیست. اثر انگشت (SHA-256) آن: %2\nتنها "
                               "اگر با اثر انگشتی که مدیر کارگزار می‌دهد یکی است به "
                               "آن "
                               "اعتماد "
                               "کنید.")
                    .arg(at, isolated(fingerprint)));
        return UserText::pick(
            QStringLiteral("No secure connection could be made to %1%2.").arg(url, saying(detail)),
            QStringLiteral("ارتباط امن با کارگزار %1 برقرار نشد؛ نشانی و گواهی کارگزار را بررسی کنید.")
                .arg(at));
    case Kind::Refused:
        return UserText::pick(QStringLiteral("The server refused the card %1: %2").arg(url, detail),
                              QStringLiteral("کارگزار این کارت را نپذیرفت: %1\n%2").arg(at, detail));
    case Kind::TokenInvalid:
        return UserText::pick(
            QStringLiteral("The server no longer knows the sync state kept for %1.").arg(url),
            QStringLiteral(
                "کارگزار وضعیت همگام‌سازی پیشین این دفترچه را "
                "دیگر "
                "نمی‌شناسد:\n%1")
                .arg(at));
    case Kind::Network:
        break;
    }
    return UserText::pick(
        QStringLiteral("The connection to %1 broke off%2; check the network and sync again.")
            .arg(url, saying(detail)),
        QStringLiteral("ارتباط با کارگزار قطع شد؛ شبکه را بررسی کنید و دوباره "
                       "همگام‌سازی "
                       "کنید.\n%1")
            .arg(at));
}

} // namespace

CardDavError::CardDavError(Kind kind, int status, const QString& url, const QString& detail,
                           const QString& fingerprint)
    : std::runtime_error(message(kind, status, url, detail, fingerprint).toStdString()), m_kind(kind),
      m_status(status), m_url(url), m_detail(detail), m_fingerprint(fingerprint)
{
}
