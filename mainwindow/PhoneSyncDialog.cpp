/*
 * Collects the settings for syncing with a CardDAV server and checks them before it closes on OK.
 * The constructor fills the fields from the kept settings and wires the edits: changing the server
 * or the user empties the book list, and changing the server also forgets the trusted fingerprint.
 * Finding and creating books both go through withClient, which builds an account from the fields,
 * runs the work in the background and, on a TLS error with a new fingerprint, asks the user and
 * retries with that fingerprint trusted. accept requires the account fields and a current book;
 * settings() and password() then read the widgets.
 */
#include "mainwindow/PhoneSyncDialog.h"

#include "sync/CardDavClient.h"
#include "sync/CardDavError.h"
#include "widgets/BackgroundWork.h"
#include "widgets/ErrorBox.h"
#include "widgets/Look.h"
#include "widgets/MessageBox.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>

namespace {

const QString Title = QStringLiteral("همگام‌سازی با گوشی");
const QString ServerCaption = QStringLiteral("نشانی کارگزار:");
const QString ServerHint = QStringLiteral("dav.example.com");
const QString UserCaption = QStringLiteral("نام کاربری:");
const QString PasswordCaption = QStringLiteral("گذرواژه:");
const QString FindCaption = QStringLiteral("یافتن دفترچه‌های نشانی");
const QString BooksCaption = QStringLiteral("دفترچه نشانی:");
const QString NewBookCaption = QStringLiteral("دفترچه تازه:");
const QString NewBookName = QStringLiteral("دفتر تلفن");
const QString CreateCaption = QStringLiteral("ساختن");
const QString GroupCaption = QStringLiteral("گروه کارت‌های بی‌گروه گوشی:");
const QString IntervalCaption = QStringLiteral("همگام‌سازی خودکار هر:");
const QString IntervalSuffix = QStringLiteral(" دقیقه");
const QString IntervalOff = QStringLiteral("هرگز");
const QString OkCaption = QStringLiteral("تأیید");
const QString CancelCaption = QStringLiteral("انصراف");
const QString FindingText = QStringLiteral("یافتن دفترچه‌های نشانی…");
const QString CreatingText = QStringLiteral("ساختن دفترچه نشانی…");
const QString AccountMissingText = QStringLiteral("نشانی کارگزار و نام کاربری را بنویسید.");
const QString NoBooksText = QStringLiteral(
    "در این حساب دفترچه نشانی‌ای نیست؛ با «ساختن» یکی "
    "بسازید.");
const QString NameMissingText = QStringLiteral("نام دفترچه تازه را بنویسید.");
const QString BookMissingText = QStringLiteral("یک دفترچه نشانی برگزینید یا بسازید.");
const QString TrustQuestion = QStringLiteral("این رایانه گواهی کارگزار را نمی‌شناسد.\nاثر انگشت SHA-256 "
                                             "آن:\n%1\n"
                                             "اگر این همان گواهی کارگزار شماست، به آن اعتماد شود؟");
// Wide enough for a server's address and an address book's name.
constexpr int MinimumWidth = 480;
// Longest automatic interval offered: a day.
constexpr int MaxIntervalMinutes = 24 * 60;

QLineEdit* leftToRightEdit(const QString& text, const QString& objectName)
{
    auto* edit = new QLineEdit(text);
    edit->setObjectName(objectName);
    // Addresses, names and passwords are typed in Latin letters, left to right.
    edit->setLayoutDirection(Qt::LeftToRight);
    return edit;
}

// An address book's name until the server tells it: the last part of its path.
QString lastPathPart(const QUrl& url)
{
    // The path /dav/books/work/ splits into dav, books and work and gives work. A path that is
    // empty or holds only slashes leaves no parts, so the whole URL text is used instead.
    const QStringList parts = url.path().split(u'/', Qt::SkipEmptyParts);
    return parts.isEmpty() ? url.toString() : parts.last();
}

QPushButton* button(const QString& caption, const QString& objectName)
{
    auto* made = new QPushButton(caption);
    made->setObjectName(objectName);
    // Not auto-default, so pressing Enter while this button has focus does not click it.
    made->setAutoDefault(false);
    return made;
}

} // namespace

PhoneSyncDialog::PhoneSyncDialog(QWidget* parent, const SyncSettings& kept, const QString& keptPassword,
                                 const QStringList& groups)
    : QDialog(parent), m_server(leftToRightEdit(kept.server.toString(), QStringLiteral("server"))),
      m_user(leftToRightEdit(kept.user, QStringLiteral("user"))),
      m_password(leftToRightEdit(keptPassword, QStringLiteral("password"))),
      m_find(button(FindCaption, QStringLiteral("findBooks"))), m_books(new QListWidget),
      m_newBookName(new QLineEdit(NewBookName)),
      m_create(button(CreateCaption, QStringLiteral("createBook"))), m_group(new QComboBox),
      m_interval(new QSpinBox),
      m_buttons(new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel)),
      m_trustedFingerprint(kept.trustedFingerprint)
{
    setObjectName(QStringLiteral("PhoneSyncDialog"));
    setWindowTitle(Title);
    setMinimumWidth(MinimumWidth);
    setLayoutDirection(Qt::RightToLeft);
    setLocale(QLocale(QLocale::Persian, QLocale::Iran));
    setFont(Look::pixelFont(QStringLiteral("Nazanin"), 15));

    m_server->setPlaceholderText(ServerHint);
    m_password->setEchoMode(QLineEdit::Password);
    m_books->setObjectName(QStringLiteral("books"));
    m_newBookName->setObjectName(QStringLiteral("newBookName"));

    // The phone's cards without a group are filed under «گوشی» unless the user chose
    // otherwise: there they are easy to find and re-file, where the first group, an
    // arbitrary one, would mix them into contacts they have nothing to do with.
    m_group->setObjectName(QStringLiteral("fallbackGroup"));
    m_group->addItems(groups);
    // An empty kept fallback means none was chosen, so the default name is used. It is inserted at
    // the top when no directory group has that name, so that setCurrentText can select it.
    const QString fallback = kept.fallbackGroup.isEmpty() ? SyncSettings::defaultFallbackGroup() : kept.fallbackGroup;
    if (!groups.contains(fallback))
        m_group->insertItem(0, fallback);
    m_group->setCurrentText(fallback);

    m_interval->setObjectName(QStringLiteral("interval"));
    // 0 shows the special value text and means no automatic sync. QSpinBox clamps setValue to this
    // range, so a kept interval above a day shows as the maximum.
    m_interval->setRange(0, MaxIntervalMinutes);
    m_interval->setSuffix(IntervalSuffix);
    m_interval->setSpecialValueText(IntervalOff);
    m_interval->setValue(kept.intervalMinutes);

    m_buttons->setObjectName(QStringLiteral("buttons"));
    m_buttons->button(QDialogButtonBox::Ok)->setText(OkCaption);
    m_buttons->button(QDialogButtonBox::Cancel)->setText(CancelCaption);

    auto* newBook = new QHBoxLayout;
    newBook->addWidget(m_newBookName);
    newBook->addWidget(m_create);
    auto* form = new QFormLayout(this);
    form->addRow(ServerCaption, m_server);
    form->addRow(UserCaption, m_user);
    form->addRow(PasswordCaption, m_password);
    form->addRow(QString(), m_find);
    form->addRow(BooksCaption, m_books);
    form->addRow(NewBookCaption, newBook);
    form->addRow(GroupCaption, m_group);
    form->addRow(IntervalCaption, m_interval);
    form->addRow(m_buttons);

    // The book kept is offered as it is: OK alone keeps the set-up, changed or not.
    if (!kept.book.isEmpty())
        showBooks({AddressBook{kept.book, lastPathPart(kept.book)}}, kept.book);
    connect(m_server, &QLineEdit::textEdited, this, [this] {
        // A certificate trusted for one server is not trusted for another.
        m_trustedFingerprint.clear();
        forgetBooks();
    });
    // Changing only the user keeps the trusted fingerprint, since the certificate belongs to the
    // server.
    connect(m_user, &QLineEdit::textEdited, this, &PhoneSyncDialog::forgetBooks);
    // withClient rethrows every error other than a new certificate; these end in the
    // ErrorBox::slot wrapper instead of in the handler.
    connect(m_find, &QPushButton::clicked, this, ErrorBox::slot(this, &PhoneSyncDialog::findAddressBooks));
    connect(m_create, &QPushButton::clicked, this, ErrorBox::slot(this, &PhoneSyncDialog::createAddressBook));
    // accepted goes to the overridden accept, which can refuse to close the dialog.
    connect(m_buttons, &QDialogButtonBox::accepted, this, &PhoneSyncDialog::accept);
    connect(m_buttons, &QDialogButtonBox::rejected, this, &PhoneSyncDialog::reject);
}

SyncSettings PhoneSyncDialog::settings() const
{
    SyncSettings chosen;
    // The server text is trimmed before it becomes a URL; the password is read untrimmed.
    chosen.server = QUrl(m_server->text().trimmed());
    chosen.user = m_user->text().trimmed();
    // With no current item, the book stays an empty URL.
    if (const QListWidgetItem* book = m_books->currentItem())
        chosen.book = book->data(Qt::UserRole).toUrl();
    chosen.fallbackGroup = m_group->currentText();
    chosen.intervalMinutes = m_interval->value();
    chosen.trustedFingerprint = m_trustedFingerprint;
    return chosen;
}

QString PhoneSyncDialog::password() const
{
    return m_password->text();
}

void PhoneSyncDialog::findAddressBooks()
{
    QList<AddressBook> books;
    // False means the account fields were missing or the certificate was refused; the list is then
    // left as it was.
    if (!withClient(FindingText, [&](CardDavClient& client) { books = client.addressBooks(); }))
        return;
    // The first book found is made current, so OK works at once. An empty result clears the list
    // and tells the user to create a book.
    showBooks(books, books.isEmpty() ? QUrl() : books.first().url);
    if (books.isEmpty())
        MessageBox::information(NoBooksText);
}

void PhoneSyncDialog::createAddressBook()
{
    // Trimmed, so a name made only of spaces counts as missing.
    const QString name = m_newBookName->text().trimmed();
    if (name.isEmpty()) {
        MessageBox::error(NameMissingText);
        return;
    }
    QList<AddressBook> books;
    AddressBook made;
    // The books are listed again in the same background run after creating. The new book then
    // shows among the others under the name the list gives it, and it is selected by the URL that
    // creating returned.
    if (!withClient(CreatingText, [&](CardDavClient& client) {
            made = client.createAddressBook(name);
            books = client.addressBooks();
        }))
        return;
    // If the new book's URL is not among those listed, no item becomes current, and accept will
    // ask for a book.
    showBooks(books, made.url);
}

void PhoneSyncDialog::accept()
{
    if (!accountTyped())
        return;
    // Checked after the account fields, so empty fields produce only the account message.
    if (!m_books->currentItem()) {
        MessageBox::error(BookMissingText);
        return;
    }
    QDialog::accept();
}

bool PhoneSyncDialog::withClient(const QString& waitingText, const std::function<void(CardDavClient&)>& work)
{
    if (!accountTyped())
        return false;
    // The loop ends by returning true after the work, by returning false when the user refuses the
    // certificate, or by rethrowing. Each pass rebuilds the account from the fields, so a
    // fingerprint trusted in the previous pass is used.
    for (;;) {
        CardDavAccount account;
        account.server = QUrl(m_server->text().trimmed());
        account.user = m_user->text().trimmed();
        account.password = m_password->text();
        account.trustedFingerprint = m_trustedFingerprint;
        try {
            // The client lives on the thread that uses it.
            BackgroundWork::run(this, {waitingText, waitingText}, [&](const BackgroundWork::Progress&) {
                CardDavClient client(account);
                work(client);
            });
            return true;
        } catch (const CardDavError& error) {
            // Only a TLS error that carries a fingerprint different from the one already trusted
            // is offered to the user. Any other kind of error, or a TLS error repeating the
            // trusted fingerprint, is rethrown to the caller.
            const bool newCertificate = error.kind() == CardDavError::Kind::Tls &&
                                        !error.fingerprint().isEmpty() &&
                                        error.fingerprint() != m_trustedFingerprint;
            if (!newCertificate)
                throw;
            // No is the default answer. Refusing returns false without storing the fingerprint.
            if (MessageBox::questionNoByDefault(TrustQuestion.arg(error.fingerprint())) != QMessageBox::Yes)
                return false;
            // The fingerprint is held only in the dialog until settings() hands it on; the next
            // pass reruns the whole work with it.
            m_trustedFingerprint = error.fingerprint();
        }
    }
}

bool PhoneSyncDialog::accountTyped() const
{
    // Both fields are trimmed, so spaces alone count as empty. The password may be empty.
    if (!m_server->text().trimmed().isEmpty() && !m_user->text().trimmed().isEmpty())
        return true;
    MessageBox::error(AccountMissingText);
    return false;
}

void PhoneSyncDialog::showBooks(const QList<AddressBook>& books, const QUrl& chosen)
{
    // The list is cleared and refilled, and only an item whose URL equals chosen becomes current.
    // If several books share that URL, the last one ends up current.
    m_books->clear();
    for (const AddressBook& book : books) {
        auto* item = new QListWidgetItem(book.name, m_books);
        item->setData(Qt::UserRole, book.url);
        item->setToolTip(book.url.toString());
        if (book.url == chosen)
            m_books->setCurrentItem(item);
    }
}

void PhoneSyncDialog::forgetBooks()
{
    // Found books belong to the account that was typed, so any edit to the server or the user
    // drops them, and accept then asks for a book again.
    m_books->clear();
}
