// Another desk of the office: the data module on the store the environment
// names, doing one write and saying how it went.
//   desk_child add CODE NAME      a new contact
//   desk_child rename ROW NAME    the contact of that Row renamed
#include "data/UnitDM.h"
#include "store/DatabaseError.h"
#include "store/TableDataset.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    if (arguments.size() != 4)
        return 2;
    try {
        TDM dataModule;
        Dataset& contacts = *dataModule.TableSabt;
        if (arguments[1] == "add") {
            contacts.Append();
            contacts.setFieldValues("code", arguments[2].toInt());
        } else if (!contacts.Locate("Row", {arguments[2].toLongLong()}, 0)) {
            std::fprintf(stderr, "no row %s\n", qPrintable(arguments[2]));
            return 1;
        } else {
            contacts.Edit();
        }
        contacts.setFieldValues("name", arguments[3]);
        contacts.Post();
    } catch (const DatabaseError& error) {
        std::fprintf(stderr, "%s\n", qPrintable(error.text()));
        return 1;
    }
    std::printf("posted\n");
    return 0;
}
