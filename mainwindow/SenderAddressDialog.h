#pragma once

#include "data/SenderAddress.h"

#include <QDialog>

class QLineEdit;

// «نشانی فرستنده…»: the office's name and two address lines for its envelopes.
// Left empty, the envelope prints its fixed sender, which the boxes show greyed
// as a hint.
class SenderAddressDialog : public QDialog
{
    Q_OBJECT

public:
    SenderAddressDialog(QWidget* parent, const SenderAddress& kept);

    // What the user typed; read once the dialog was accepted.
    SenderAddress sender() const;

private:
    QLineEdit* m_name;
    QLineEdit* m_firstLine;
    QLineEdit* m_secondLine;
};
