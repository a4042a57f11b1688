#pragma once

#include <QString>

// A landline number as a phone must dial it, shared by the vCard export and the
// import's test for a contact stored already, so that a number that comes back
// from a phone is known again.
namespace DialledNumber {

// The prefix in front of the number, with the 0 a bare area code lacks, in the
// number's own digit set; the number as typed where that would not give one
// dialable number.
QString withPrefix(const QString& number, const QString& prefix);

} // namespace DialledNumber
