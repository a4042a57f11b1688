/*
 * Turns each SyncError kind into the message the user is shown, picking the English or the Persian
 * text through UserText::pick, and passes that message to std::runtime_error so that what()
 * carries it.
 */
#include "sync/SyncError.h"

#include "store/UserText.h"

namespace {

// Each of the four kinds returns its own pair of texts; UserText::pick decides which of the two is
// used.
QString textOf(SyncError::Kind kind)
{
    switch (kind) {
    case SyncError::Kind::NotSetUp:
        return UserText::pick(
            QStringLiteral("This directory syncs with no address book yet: run sync-setup first."),
            QStringLiteral("این دفترچه هنوز با هیچ دفترچهٔ نشانی همگام نمی‌شود؛ نخست «همگام‌سازی "
                           "با "
                           "گوشی…» را از منوی «ابزار» بزنید."));
    case SyncError::Kind::NoPassword:
        return UserText::pick(
            QStringLiteral("No password for the address book is kept on this computer: run sync-setup."),
            QStringLiteral("گذرواژهٔ دفترچهٔ نشانی روی این رایانه نگه داشته نشده است؛ آن را در «همگام‌سازی "
                           "با "
                           "گوشی…» وارد کنید."));
    case SyncError::Kind::Busy:
        return UserText::pick(
            QStringLiteral(
                "Another computer or program is syncing this directory now; try again in a while."),
            QStringLiteral("رایانه یا برنامهٔ دیگری هم‌اکنون این دفترچه را همگام می‌کند؛ کمی بعد "
                           "دوباره "
                           "بکوشید."));
    case SyncError::Kind::GivenUp:
        return UserText::pick(
            QStringLiteral("The sync was given up. What it did is kept on both sides; the next sync "
                           "finishes the rest."),
            QStringLiteral("همگام‌سازی نیمه‌کاره رها شد. آنچه انجام شده در هر دو سو درست مانده است "
                           "و "
                           "همگام‌سازی بعدی بقیه را انجام می‌دهد."));
    }
    // Reached only by a Kind value that matches none of the cases, which then gives an empty
    // message.
    return {};
}

} // namespace

// The base is built before m_kind is set, so textOf gets the parameter and not the member;
// toStdString converts the text to UTF-8.
SyncError::SyncError(Kind kind) : std::runtime_error(textOf(kind).toStdString()), m_kind(kind) {}
