#pragma once

#include <QByteArray>
#include <QDialog>
#include <QImage>

// A contact as a vCard in a QR code on the screen: a phone's camera reads it and
// offers to add the contact to the phone's address book. The card is the export's own
// (VCardFormat), read from the store when the dialog opens.
class ContactCardDialog : public QDialog
{
    Q_OBJECT

public:
    // Shows the code of the contact of `row` as the store holds it now, beside the
    // window; says so instead when the contact is gone or too long for a code.
    static void showFor(QWidget* parent, qint64 row);

    const QByteArray& card() const { return m_card; }
    const QImage& code() const { return m_code; }

private:
    ContactCardDialog(QWidget* parent, const QString& name, QByteArray card, QImage code);

    QByteArray m_card;
    QImage m_code;
};
