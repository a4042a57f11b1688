#pragma once

#include "sync/SyncSettings.h"

#include <QDialog>
#include <functional>

class CardDavClient;
class QComboBox;
class QDialogButtonBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSpinBox;
struct AddressBook;

// The set-up of the sync with a phone: the CardDAV server, the account, the address
// book found there or made anew, the group of the phone's cards that name none, and
// how often the program syncs by itself. It reaches the server only to find and
// make address books; the caller keeps what was chosen and runs the sync.
class PhoneSyncDialog : public QDialog
{
    Q_OBJECT

public:
    // Filled from the settings and password kept before, if any; groups are the
    // directory's group names.
    PhoneSyncDialog(QWidget* parent, const SyncSettings& kept, const QString& keptPassword,
                    const QStringList& groups);

    // What the user chose; read once the dialog was accepted.
    SyncSettings settings() const;
    QString password() const;

    void findAddressBooks();
    void createAddressBook();

    void accept() override;

private:
    // Runs work with a client of the account typed, on a thread of its own; an
    // untrusted certificate is shown and, when the user trusts it, work runs again.
    // False when the user did not trust it.
    bool withClient(const QString& waitingText, const std::function<void(CardDavClient&)>& work);
    // Whether the server's address and the user name are typed; says so when not.
    bool accountTyped() const;
    void showBooks(const QList<AddressBook>& books, const QUrl& chosen);
    void forgetBooks();

    QLineEdit* m_server;
    QLineEdit* m_user;
    QLineEdit* m_password;
    QPushButton* m_find;
    QListWidget* m_books;
    QLineEdit* m_newBookName;
    QPushButton* m_create;
    QComboBox* m_group;
    QSpinBox* m_interval;
    QDialogButtonBox* m_buttons;
    QString m_trustedFingerprint;
};
