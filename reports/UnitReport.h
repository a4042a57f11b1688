#pragma once

#include "reports/engine/BandReport.h"

class Connection;
class Dataset;

// The envelope: a sender block and a receiver block whose five texts the
// callers set from the current contact before Preview. The sender is the fixed
// one unless the office set its own (SenderAddress), read again at each filling.
class TReport : public BandReport
{
    Q_OBJECT

public:
    explicit TReport(QObject* parent = nullptr);

    // The slots as the search window fills them from a contact of its result,
    // whose name column is nameField there.
    void fillSlotsFromSearchResult(const Dataset& contact, const QString& nameField);
    // The slots as the display by group fills them from a member of a group.
    void fillSlotsFromGroupMember(const Dataset& contact);
    // The sender block from the store's SenderAddress, the fixed sender when it is empty.
    void fillSender(const Connection& store);

    ReportBand* TitleBand1;
    // The five texts the callers set.
    ReportLabel* QR1;
    ReportLabel* QR3;
    ReportLabel* QRLabel4;
    ReportLabel* QR4;
    ReportLabel* QR5;
    // The fixed captions.
    ReportLabel* QRLabel1;
    ReportLabel* QRLabel3;
    // An office's second address line; empty for the fixed sender.
    ReportLabel* SenderSecondLine;
    ReportLabel* Ladd;
    ReportLabel* LTel;
    ReportLabel* LPC;
};

extern TReport* Report;
