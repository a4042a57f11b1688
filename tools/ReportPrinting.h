#pragma once

#include <QCoreApplication>
#include <QString>
#include <memory>
#include <optional>

// Writes one of the program's printed layouts, the pages its print preview shows, to a
// new PDF file: built by the program's own data module and reports over the contacts
// its windows would print.
class ReportPrinting
{
public:
    enum class Layout
    {
        List,
        Envelope,
        Group
    };

    struct Request
    {
        Layout layout = Layout::List;
        QString database;
        QString output;
        // The list: the search window's name search or group-name search for the typed
        // text; with neither, every contact by name.
        std::optional<QString> name;
        std::optional<QString> groupName;
        // The envelope's contact, by its Row.
        qint64 row = 0;
        // The address sheet's group, by its Code.
        qint64 code = 0;
    };

    // The application object printing needs: a GUI one, since laying out text takes
    // fonts, resolved as the program resolves them. Without a display it uses Qt's
    // offscreen platform, so printing works on a headless machine.
    static std::unique_ptr<QCoreApplication> makeApplication(int& argc, char** argv);

    // Builds the layout and writes its pages to request.output, which must not exist
    // yet; returns the number of pages. Throws DatabaseError and then leaves no file.
    static int print(const Request& request);
};
