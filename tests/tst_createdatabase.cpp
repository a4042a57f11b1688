#include "data/Schema.h"
#include "store/Connection.h"
#include "store/DatabaseError.h"
#include "store/Statement.h"
#include "store/TableDataset.h"
#include "tools/CreateDatabase.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>
#include <sqlite3.h>

namespace {

using Rows = QList<QStringList>;

// Every row of `sql` as text, read through a read-only handle of its own.
Rows query(const QString& path, const QString& sql)
{
    sqlite3* db = nullptr;
    Rows rows;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr) !=
        SQLITE_OK) {
        sqlite3_close(db);
        qWarning("cannot open %s", qPrintable(path));
        return rows;
    }
    try {
        Statement statement(db, sql);
        while (statement.step()) {
            QStringList row;
            for (int column = 0; column < statement.columnCount(); ++column)
                row << statement.text(column);
            rows << row;
        }
    } catch (const DatabaseError& error) {
        qWarning("%s: %s", qPrintable(sql), qPrintable(error.text()));
    }
    sqlite3_close(db);
    return rows;
}

QStringList firstColumn(const Rows& rows)
{
    QStringList values;
    for (const QStringList& row : rows)
        values << row.value(0);
    return values;
}

QStringList columnNames(const QString& path, const QString& table)
{
    QStringList names;
    for (const QStringList& row : query(path, QStringLiteral("PRAGMA table_info(%1)").arg(table)))
        names << row.value(1);
    return names;
}

QStringList numbersFrom(int first, int count)
{
    QStringList numbers;
    for (int i = 0; i < count; ++i)
        numbers << QString::number(first + i);
    return numbers;
}

CreateDatabase::Options demo(int groupCount, int contactCount, quint64 seed = 1)
{
    return {true, groupCount, contactCount, seed};
}

QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The UID of each card in a vCard export of `database` (a file or a URI), in Row order.
QStringList exportedUids(const QString& database, const QString& file)
{
    QStringList arguments{QStringLiteral("export-vcard"), database, file};
    if (Connection::isServerLocation(database))
        arguments = QStringList{QStringLiteral("export-vcard"), QStringLiteral("--database"), database, file};
    QProcess tool;
    tool.start(PHONEBOOK_TOOL, arguments);
    if (!tool.waitForFinished(60000) || tool.exitCode() != 0)
        return {QString::fromUtf8(tool.readAllStandardError())};
    QStringList uids;
    for (const QByteArray& line : readAll(file).split('\n'))
        if (line.startsWith("UID:"))
            uids << QString::fromUtf8(line.mid(4).trimmed());
    return uids;
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

// What a run of the companion command ended with and wrote.
struct ToolRun
{
    int exitCode;
    QString out;
    QString errors;
};

ToolRun runTool(const QStringList& arguments)
{
    QProcess process;
    process.start(PHONEBOOK_TOOL, arguments);
    process.waitForFinished(60000);
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

QStringList folderEntries(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

} // namespace

class CreateDatabaseTest : public QObject
{
    Q_OBJECT

private slots:
    void createsEmptyTablesInStoredColumnOrder()
    {
        QTemporaryDir folder;
        const QString path = CreateDatabase::create(folder.path(), {});

        QCOMPARE(path, QDir(folder.path()).absoluteFilePath(Schema::DatabaseFileName));
        QCOMPARE(columnNames(path, "Phone"), Schema::phoneColumns());
        QCOMPARE(columnNames(path, "Grp"), Schema::groupColumns());
        QCOMPARE(query(path, "SELECT (SELECT COUNT(*) FROM Phone), (SELECT COUNT(*) FROM Grp)"),
                 Rows({{"0", "0"}}));
    }

    void refusesExistingFile_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("empty file") << "empty";
        QTest::newRow("foreign bytes") << "foreign";
        QTest::newRow("database made earlier") << "earlier";
        QTest::newRow("dangling symbolic link") << "link";
    }

    void refusesExistingFile()
    {
        QFETCH(QString, kind);
        QTemporaryDir folder;
        const QString path = folder.filePath(Schema::DatabaseFileName);
        const QString linkTarget = folder.filePath("elsewhere.mdb");
        if (kind == "empty")
            writeFile(path, {});
        else if (kind == "foreign")
            writeFile(path, "notes that are not a database\n");
        else if (kind == "earlier")
            CreateDatabase::create(folder.path(), demo(3, 10));
        else
            QVERIFY(QFile::link(linkTarget, path));
        const QByteArray before = readAll(path);
        const QStringList entriesBefore = folderEntries(folder.path());

        try {
            CreateDatabase::create(folder.path(), demo(5, 50, 2));
            QFAIL("an existing name was overwritten");
        } catch (const DatabaseError& error) {
            QVERIFY2(error.text().contains("exists"), qPrintable(error.text()));
        }
        QCOMPARE(readAll(path), before);
        QCOMPARE(folderEntries(folder.path()), entriesBefore);
        QVERIFY(QFileInfo(path).isSymLink() == (kind == "link"));
    }

    void unusableFolderLeavesNothing_data()
    {
        QTest::addColumn<QString>("relativeFolder");
        QTest::newRow("missing folder") << "absent";
        QTest::newRow("missing parent") << "absent/inner";
        QTest::newRow("regular file") << "notes.txt";
    }

    void unusableFolderLeavesNothing()
    {
        QFETCH(QString, relativeFolder);
        QTemporaryDir root;
        writeFile(root.filePath("notes.txt"), "keep");

        QVERIFY_THROWS_EXCEPTION(DatabaseError, CreateDatabase::create(root.filePath(relativeFolder), {}));
        QCOMPARE(folderEntries(root.path()), QStringList{"notes.txt"});
        QCOMPARE(readAll(root.filePath("notes.txt")), QByteArray("keep"));
    }

    void failedFillRemovesItsFile_data()
    {
        QTest::addColumn<int>("groupCount");
        QTest::addColumn<int>("contactCount");
        QTest::newRow("contacts without groups") << 0 << 5;
        QTest::newRow("negative groups") << -1 << 0;
        QTest::newRow("negative contacts") << 2 << -3;
    }

    void failedFillRemovesItsFile()
    {
        QFETCH(int, groupCount);
        QFETCH(int, contactCount);
        QTemporaryDir folder;

        QVERIFY_THROWS_EXCEPTION(DatabaseError,
                                 CreateDatabase::create(folder.path(), demo(groupCount, contactCount)));
        QCOMPARE(folderEntries(folder.path()), QStringList());
    }

    void demoHasRequestedSizes_data()
    {
        QTest::addColumn<int>("groupCount");
        QTest::addColumn<int>("contactCount");
        QTest::newRow("default size") << 12 << 300;
        QTest::newRow("one group") << 1 << 7;
        QTest::newRow("groups only") << 3 << 0;
        QTest::newRow("nothing") << 0 << 0;
        QTest::newRow("more groups than names") << 200 << 1000;
    }

    void demoHasRequestedSizes()
    {
        QFETCH(int, groupCount);
        QFETCH(int, contactCount);
        QTemporaryDir folder;
        const QString path = CreateDatabase::create(folder.path(), demo(groupCount, contactCount));

        QCOMPARE(firstColumn(query(path, "SELECT Code FROM Grp ORDER BY rowid")), numbersFrom(1, groupCount));
        QCOMPARE(query(path, "SELECT COUNT(DISTINCT Name), COUNT(*) FROM Grp WHERE Name <> ''"),
                 Rows({{QString::number(groupCount), QString::number(groupCount)}}));
        QCOMPARE(
            firstColumn(query(path, "SELECT COUNT(*) FROM Phone WHERE Code NOT IN (SELECT Code FROM Grp)")),
            QStringList{"0"});
        // Rows come out numbered 1..n in the order they were written.
        QCOMPARE(firstColumn(query(path, "SELECT Row FROM Phone")), numbersFrom(1, contactCount));
    }

    void demoFollowsSeed()
    {
        QTemporaryDir first;
        QTemporaryDir again;
        QTemporaryDir other;
        const QString firstPath = CreateDatabase::create(first.path(), demo(8, 200, 42));
        const QString againPath = CreateDatabase::create(again.path(), demo(8, 200, 42));
        const QString otherPath = CreateDatabase::create(other.path(), demo(8, 200, 43));

        for (const QString sql : {"SELECT * FROM Phone ORDER BY Row", "SELECT * FROM Grp ORDER BY Code"})
            QCOMPARE(query(againPath, sql), query(firstPath, sql));
        QVERIFY(query(otherPath, "SELECT * FROM Phone ORDER BY Row") !=
                query(firstPath, "SELECT * FROM Phone ORDER BY Row"));
    }

    void demoFieldsLookReal()
    {
        QTemporaryDir folder;
        const QString path = CreateDatabase::create(folder.path(), demo(12, 3000, 7));
        const Rows contacts = query(path, "SELECT Name, Home, Company, Fax, Mobil, City, Factory, Pish, "
                                          "Postcod, Ad1 || Ad2 || Ad3 FROM Phone");
        QCOMPARE(contacts.size(), 3000);

        const QRegularExpression mobile("^09\\d{9}$");
        const QRegularExpression postcode("^\\d{10}$");
        const QRegularExpression prefix("^0\\d\\d$");
        const QRegularExpression asciiDigit("[0-9]");
        QHash<QString, QString> prefixOfCity;
        int withoutFax = 0;
        int withoutFactory = 0;
        int arabicNames = 0;
        int persianNames = 0;
        QString allNames;
        for (const QStringList& contact : contacts) {
            const QString context = contact.join(" | ");
            const QString& city = contact[5];
            const QString& pish = contact[7];
            QVERIFY2(contact[0].contains(' '), qPrintable(context));
            QVERIFY2(city.isEmpty() == pish.isEmpty(), qPrintable(context));
            if (!city.isEmpty()) {
                QVERIFY2(prefix.match(pish).hasMatch(), qPrintable(context));
                QCOMPARE(prefixOfCity.value(city, pish), pish);
                prefixOfCity.insert(city, pish);
            }
            const int localLength = pish == "021" ? 8 : 7;
            for (int column : {1, 2, 3}) {
                const QString& number = contact[column];
                QVERIFY2(number.isEmpty() ||
                             QRegularExpression(QStringLiteral("^[2-9]\\d{%1}$").arg(localLength - 1))
                                 .match(number)
                                 .hasMatch(),
                         qPrintable(context));
            }
            QVERIFY2(contact[4].isEmpty() || mobile.match(contact[4]).hasMatch(), qPrintable(context));
            QVERIFY2(contact[8].isEmpty() || postcode.match(contact[8]).hasMatch(), qPrintable(context));
            QVERIFY2(!contact[9].contains(asciiDigit), qPrintable(context));

            withoutFax += contact[3].isEmpty();
            withoutFactory += contact[6].isEmpty();
            const QString& name = contact[0];
            arabicNames += name.contains(QChar(0x064A)) || name.contains(QChar(0x0643));
            persianNames += name.contains(QChar(0x06CC)) || name.contains(QChar(0x06A9));
            allNames += name;
        }
        QCOMPARE(prefixOfCity.value("تهران"), "021");
        QVERIFY2(withoutFax > 900 && withoutFax < 2100, qPrintable(QString::number(withoutFax)));
        QVERIFY2(withoutFactory > 1800, qPrintable(QString::number(withoutFactory)));
        QVERIFY2(arabicNames > 10 && arabicNames * 10 < persianNames,
                 qPrintable(QStringLiteral("%1 Arabic, %2 Persian").arg(arabicNames).arg(persianNames)));
        for (const QChar letter : QStringLiteral("پچژگ"))
            QVERIFY2(allNames.count(letter) > 100, qPrintable(QString(letter)));
    }

    // The size the benchmark works on; its time is the benchmark's to report.
    void largeDemoHasTheRequestedSize()
    {
        QTemporaryDir folder;
        const QString path = CreateDatabase::create(folder.path(), demo(200, 100000));
        QCOMPARE(query(path, "SELECT COUNT(*), MAX(Code) FROM Phone"), Rows({{"100000", "200"}}));
    }

    void commandLine_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QByteArray>("existing");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<int>("groupCount");
        QTest::addColumn<int>("contactCount");

        const QString folder = "@FOLDER@";
        const QByteArray none;
        QTest::newRow("plain") << QStringList{folder} << none << 0 << 0 << 0;
        QTest::newRow("demo defaults") << QStringList{"--demo", folder} << none << 0 << 12 << 300;
        QTest::newRow("demo sized") << QStringList{"--demo", "--groups", "4", "--contacts",
                                                   "25",     "--seed",   "9", folder}
                                    << none << 0 << 4 << 25;
        QTest::newRow("existing file") << QStringList{"--demo", folder} << QByteArray("keep") << 1 << 0 << 0;
        QTest::newRow("existing empty file") << QStringList{folder} << QByteArray("") << 1 << 0 << 0;
        QTest::newRow("missing folder") << QStringList{folder + "/absent"} << none << 1 << 0 << 0;
        QTest::newRow("no folder") << QStringList{"--demo"} << none << 1 << 0 << 0;
        QTest::newRow("two folders") << QStringList{folder, folder} << none << 1 << 0 << 0;
        QTest::newRow("not a number")
            << QStringList{"--demo", "--groups", "many", folder} << none << 1 << 0 << 0;
        QTest::newRow("negative") << QStringList{"--demo", "--contacts", "-4", folder} << none << 1 << 0 << 0;
        QTest::newRow("contacts without groups")
            << QStringList{"--demo", "--groups", "0", "--contacts", "5", folder} << none << 1 << 0 << 0;
        QTest::newRow("sizes without demo") << QStringList{"--groups", "4", folder} << none << 1 << 0 << 0;
        QTest::newRow("unknown option") << QStringList{"--force", folder} << none << 1 << 0 << 0;
    }

    void commandLine()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QByteArray, existing);
        QFETCH(int, exitCode);
        QFETCH(int, groupCount);
        QFETCH(int, contactCount);
        QTemporaryDir folder;
        const QString path = folder.filePath(Schema::DatabaseFileName);
        if (!existing.isNull())
            writeFile(path, existing);
        arguments.replaceInStrings("@FOLDER@", folder.path());

        QProcess process;
        process.start(PHONEBOOK_TOOL, QStringList{QStringLiteral("create")} + arguments);
        QVERIFY(process.waitForFinished(30000));
        const QString output = QString::fromUtf8(process.readAllStandardOutput());
        const QString errors = QString::fromUtf8(process.readAllStandardError());

        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QVERIFY2(process.exitCode() == exitCode, qPrintable(errors));
        if (exitCode == 0) {
            QCOMPARE(output, path + "\n");
            QCOMPARE(query(path, "SELECT (SELECT COUNT(*) FROM Grp), (SELECT COUNT(*) FROM Phone)"),
                     Rows({{QString::number(groupCount), QString::number(contactCount)}}));
            return;
        }
        QVERIFY(output.isEmpty());
        QVERIFY(!errors.trimmed().isEmpty());
        if (existing.isNull())
            QCOMPARE(folderEntries(folder.path()), QStringList());
        else
            QCOMPARE(readAll(path), existing);
    }

    // The same command makes the directory on a server, where the program's
    // datasets read it, and never makes it over one that is there.
    void createsTheTablesOnAServer()
    {
        const QString uri = qEnvironmentVariable("PHONEBOOK_TEST_POSTGRES");
        if (uri.isEmpty())
            QSKIP("needs a server: PHONEBOOK_TEST_POSTGRES");
        const auto create = [&uri](const QStringList& options) {
            return runTool(QStringList{"create"} + options + QStringList{"--database", uri});
        };
        Connection server;
        server.open(uri);
        server.execute(QStringLiteral("DROP SCHEMA IF EXISTS phonebook CASCADE"));

        const ToolRun created = create({"--demo", "--groups", "5", "--contacts", "40"});
        QVERIFY2(created.exitCode == 0, qPrintable(created.errors));
        TableDataset contacts(QStringLiteral("TableSabt"), server, QStringLiteral("Phone"));
        contacts.Open();
        QCOMPARE(contacts.RecordCount(), 40);
        QCOMPARE(contacts.FieldByName(QStringLiteral("Row")).AsString(), QStringLiteral("1"));
        QVERIFY(contacts.FieldByName(QStringLiteral("Row")).isReadOnly());
        contacts.Close();

        const ToolRun again = create({});
        QCOMPARE(again.exitCode, 1);
        QVERIFY2(again.errors.contains("Cannot create the directory on"), qPrintable(again.errors));
        QVERIFY2(!again.errors.contains("NOTICE"), qPrintable(again.errors));
        contacts.Open();
        QCOMPARE(contacts.RecordCount(), 40);
    }

    // A file into a server and back into a new file: every group, an empty one
    // too, and every contact, in their order and letter for letter.
    void copiesBetweenFileAndServerKeepingEverything()
    {
        const QString uri = qEnvironmentVariable("PHONEBOOK_TEST_POSTGRES");
        if (uri.isEmpty())
            QSKIP("needs a server: PHONEBOOK_TEST_POSTGRES");
        QTemporaryDir from;
        QTemporaryDir back;
        CreateDatabase::Options options;
        options.demo = true;
        options.groupCount = 4;
        options.contactCount = 60;
        const QString source = CreateDatabase::create(from.path(), options);
        {
            Connection file;
            file.open(source);
            file.execute(QStringLiteral("INSERT INTO Grp (Code, Name) VALUES (9, 'گروه خالي و ك')"));
            file.execute(QStringLiteral("DELETE FROM Phone WHERE Row BETWEEN 2 AND 5"));
        }
        Connection server;
        server.open(uri);
        server.execute(QStringLiteral("DROP SCHEMA IF EXISTS phonebook CASCADE"));
        CreateDatabase::createOnServer(uri, {});

        // Cards exported before keep their UIDs on the server and in the file copied back.
        const QStringList uids = exportedUids(source, from.filePath(QStringLiteral("before.vcf")));
        QCOMPARE(uids.size(), 56);
        const ToolRun up = runTool({"copy", source, uri});
        QVERIFY2(up.exitCode == 0, qPrintable(up.errors));
        QCOMPARE(exportedUids(uri, from.filePath(QStringLiteral("server.vcf"))), uids);
        const ToolRun down = runTool({"copy", uri, back.path()});
        QVERIFY2(down.exitCode == 0, qPrintable(down.errors));
        const QString copied = back.filePath(Schema::DatabaseFileName);
        QCOMPARE(exportedUids(copied, back.filePath(QStringLiteral("back.vcf"))), uids);
        const char* groups = "SELECT Code, Name FROM Grp ORDER BY rowid";
        const char* contacts =
            "SELECT Code, Name, Home, Company, Fax, Mobil, City, Factory, Pish, Postcod, Ad1, "
            "Ad2, Ad3, Row FROM Phone ORDER BY Row";
        QCOMPARE(query(copied, groups), query(source, groups));
        QCOMPARE(query(copied, groups).size(), 5);
        QCOMPARE(query(copied, contacts), query(source, contacts));
        QCOMPARE(query(copied, contacts).size(), 56);
        QCOMPARE(query(copied, "SELECT min(Row) FROM Phone WHERE Row > 1"), Rows{{"6"}});

        // Rows added afterwards continue after the largest copied one, on the server
        // as in the copied file.
        server.execute(QStringLiteral("INSERT INTO Phone (Code, Name) VALUES (1, 'تازه')"));
        Statement added(server, QStringLiteral("SELECT Row FROM Phone WHERE Name = 'تازه'"));
        QVERIFY(added.step());
        QCOMPARE(added.integer(0), 61);
        {
            Connection file;
            file.open(copied);
            file.execute(QStringLiteral("INSERT INTO Phone (Code, Name) VALUES (1, 'تازه')"));
        }
        QCOMPARE(query(copied, "SELECT Row FROM Phone WHERE Name = 'تازه'"), Rows{{"61"}});

        // Never into a store that holds a directory already, and nothing is added to it.
        const ToolRun again = runTool({"copy", source, uri});
        QCOMPARE(again.exitCode, 1);
        QVERIFY2(again.errors.contains("holds groups or contacts already"), qPrintable(again.errors));
        Statement counted(server,
                          QStringLiteral("SELECT (SELECT count(*) FROM Grp), (SELECT count(*) FROM Phone)"));
        QVERIFY(counted.step());
        QCOMPARE(counted.integer(0), 5);
        QCOMPARE(counted.integer(1), 57);
    }

    // Texts that COPY's format has to escape, or could take for its NULL, reach the
    // server and come back in a backup cell for cell: an empty text stays empty
    // and NULL stays NULL.
    void copyAndBackupKeepEveryText()
    {
        const QString uri = qEnvironmentVariable("PHONEBOOK_TEST_POSTGRES");
        if (uri.isEmpty())
            QSKIP("needs a server: PHONEBOOK_TEST_POSTGRES");
        const QStringList texts{QStringLiteral("a\tb"),
                                QStringLiteral("tab\there"),
                                QStringLiteral("two\nlines\r\n"),
                                QStringLiteral("\\N"),
                                QStringLiteral("\\"),
                                QStringLiteral("ends with \\"),
                                QStringLiteral("\\\\N and \\t"),
                                QStringLiteral("کاظم یگانه و كاظم يگانه"),
                                QStringLiteral("\t"),
                                QStringLiteral(" ")};
        QTemporaryDir folder;
        const QString source = CreateDatabase::create(folder.path(), {});
        {
            Connection file;
            file.open(source);
            file.execute(QStringLiteral("INSERT INTO Grp (Code, Name) VALUES (1, 'گروه\tیک'), (2, NULL)"));
            Statement insert(
                file,
                QStringLiteral("INSERT INTO Phone (Row, Code, Name, Home, Ad3) VALUES (?, ?, ?, ?, ?)"));
            qint64 row = 3;
            for (const QString& text : texts) {
                insert.reset();
                insert.bind(1, row);
                insert.bind(2, 1);
                insert.bind(3, text);
                insert.bind(4, QString(text).prepend(u'x'));
                insert.bind(5, text);
                insert.step();
                row += 7;
            }
            // An empty text beside NULL, and a contact of NULLs only.
            file.execute(
                QStringLiteral("INSERT INTO Phone (Row, Code, Name, Home) VALUES (100, 2, '', NULL)"));
            file.execute(QStringLiteral("INSERT INTO Phone (Row) VALUES (101)"));
        }
        Connection server;
        server.open(uri);
        server.execute(QStringLiteral("DROP SCHEMA IF EXISTS phonebook CASCADE"));
        CreateDatabase::createOnServer(uri, {});
        const ToolRun up = runTool({"copy", source, uri});
        QVERIFY2(up.exitCode == 0, qPrintable(up.errors));

        // Every cell, NULL told from an empty text, as each store gives it.
        const auto cells = [](const Connection& store, const QString& sql) {
            QList<QVariantList> rows;
            Statement read(store, sql);
            while (read.step()) {
                QVariantList row;
                for (int column = 0; column < read.columnCount(); ++column)
                    row << read.value(column);
                rows << row;
            }
            return rows;
        };
        const QString contacts =
            QStringLiteral("SELECT Row, Code, Name, Home, Company, Fax, Mobil, City, Factory, "
                           "Pish, Postcod, Ad1, Ad2, Ad3 FROM Phone ORDER BY Row");
        const QString groups = QStringLiteral("SELECT Code, Name FROM Grp ORDER BY _rowid_");
        Connection file;
        file.open(source);
        const QList<QVariantList> expected = cells(file, contacts);
        QCOMPARE(expected.size(), texts.size() + 2);
        QCOMPARE(cells(server, contacts), expected);
        QCOMPARE(cells(server, groups), cells(file, groups));
        QVERIFY(cells(server, contacts).at(texts.size()).at(2).toString().isEmpty());
        QVERIFY(!cells(server, contacts).at(texts.size()).at(2).isNull());
        QVERIFY(cells(server, contacts).at(texts.size()).at(3).isNull());

        const QString backup = folder.filePath(QStringLiteral("backup.mdb"));
        const ToolRun down = runTool({"backup", uri, backup});
        QVERIFY2(down.exitCode == 0, qPrintable(down.errors));
        Connection backedUp;
        backedUp.open(backup);
        QCOMPARE(cells(backedUp, contacts), expected);
        QCOMPARE(cells(backedUp, groups), cells(file, groups));
        // Numbers stay numbers in the file, as the program's own inserts store them.
        QCOMPARE(
            query(backup, "SELECT DISTINCT typeof(Row) || typeof(Code) FROM Phone WHERE Code IS NOT NULL"),
            Rows{{"integerinteger"}});

        // The server's next contact is numbered after the largest copied Row.
        server.execute(QStringLiteral("INSERT INTO Phone (Code, Name) VALUES (1, 'تازه')"));
        Statement added(server, QStringLiteral("SELECT Row FROM Phone WHERE Name = 'تازه'"));
        QVERIFY(added.step());
        QCOMPARE(added.integer(0), 102);
    }

    // A copy the server refuses half-way, after it has taken many thousand rows in
    // an earlier COPY, leaves no group and no contact there; the next copy works.
    void aCopyRefusedHalfWayLeavesTheServerEmpty()
    {
        const QString uri = qEnvironmentVariable("PHONEBOOK_TEST_POSTGRES");
        if (uri.isEmpty())
            QSKIP("needs a server: PHONEBOOK_TEST_POSTGRES");
        QTemporaryDir folder;
        const QString source = CreateDatabase::create(folder.path(), demo(5, 80000));
        {
            Connection file;
            file.open(source);
            // A group code the server's integer column refuses.
            file.execute(QStringLiteral("UPDATE Phone SET Code = 'x' WHERE Row = 70000"));
        }
        Connection server;
        server.open(uri);
        server.execute(QStringLiteral("DROP SCHEMA IF EXISTS phonebook CASCADE"));
        CreateDatabase::createOnServer(uri, {});
        const QString counts =
            QStringLiteral("SELECT (SELECT count(*) FROM Grp), (SELECT count(*) FROM Phone)");

        const ToolRun refused = runTool({"copy", source, uri});
        QCOMPARE(refused.exitCode, 1);
        QVERIFY2(refused.errors.contains("invalid input syntax for type integer"),
                 qPrintable(refused.errors));
        Statement empty(server, counts);
        QVERIFY(empty.step());
        QCOMPARE(empty.integer(0), 0);
        QCOMPARE(empty.integer(1), 0);

        {
            Connection file;
            file.open(source);
            file.execute(QStringLiteral("UPDATE Phone SET Code = 1 WHERE Row = 70000"));
        }
        const ToolRun copied = runTool({"copy", source, uri});
        QVERIFY2(copied.exitCode == 0, qPrintable(copied.errors));
        Statement full(server, counts);
        QVERIFY(full.step());
        QCOMPARE(full.integer(0), 5);
        QCOMPARE(full.integer(1), 80000);
    }

    // Two copies started at once into one empty server: one fills it, the other
    // finds it filled and is refused; nothing is doubled.
    void twoCopiesAtOnceIntoOneServerFillItOnce()
    {
        const QString uri = qEnvironmentVariable("PHONEBOOK_TEST_POSTGRES");
        if (uri.isEmpty())
            QSKIP("needs a server: PHONEBOOK_TEST_POSTGRES");
        QTemporaryDir from;
        const QString source = CreateDatabase::create(from.path(), demo(12, 5000));
        Connection server;
        server.open(uri);
        server.execute(QStringLiteral("DROP SCHEMA IF EXISTS phonebook CASCADE"));
        CreateDatabase::createOnServer(uri, {});

        QProcess copies[2];
        for (QProcess& copy : copies)
            copy.start(PHONEBOOK_TOOL, {"copy", source, uri});
        QStringList refusals;
        int succeeded = 0;
        for (QProcess& copy : copies) {
            QVERIFY(copy.waitForFinished(60000));
            if (copy.exitCode() == 0)
                ++succeeded;
            else
                refusals << QString::fromUtf8(copy.readAllStandardError());
        }
        QCOMPARE(succeeded, 1);
        QCOMPARE(refusals.size(), 1);
        QVERIFY2(refusals[0].contains("holds groups or contacts already"), qPrintable(refusals[0]));
        Statement counted(server,
                          QStringLiteral("SELECT (SELECT count(*) FROM Grp), (SELECT count(*) FROM Phone)"));
        QVERIFY(counted.step());
        QCOMPARE(counted.integer(0), 12);
        QCOMPARE(counted.integer(1), 5000);
    }

    // Two imports started at once that name the same new group make it once, on a
    // file and on a server; each adds its contacts.
    void twoImportsAtOnceMakeTheirNewGroupOnce()
    {
        QTemporaryDir folder;
        QStringList stores{CreateDatabase::create(folder.path(), {})};
        const QString uri = qEnvironmentVariable("PHONEBOOK_TEST_POSTGRES");
        if (!uri.isEmpty()) {
            Connection server;
            server.open(uri);
            server.execute(QStringLiteral("DROP SCHEMA IF EXISTS phonebook CASCADE"));
            CreateDatabase::createOnServer(uri, {});
            stores << uri;
        }
        QByteArray cards;
        for (int i = 0; i < 2000; ++i)
            cards += "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:مخاطب " + QByteArray::number(i) + "\r\nTEL:0912" +
                     QByteArray::number(1000000 + i) + "\r\nCATEGORIES:همکاران تازه\r\nEND:VCARD\r\n";
        const QString file = folder.filePath(QStringLiteral("cards.vcf"));
        writeFile(file, cards);
        for (const QString& store : stores) {
            QProcess imports[2];
            for (QProcess& import : imports)
                import.start(PHONEBOOK_TOOL, {"import-vcard", store, file, "--allow-duplicates"});
            for (QProcess& import : imports) {
                QVERIFY(import.waitForFinished(60000));
                QVERIFY2(import.exitCode() == 0, import.readAllStandardError().constData());
            }
            Connection connection;
            connection.open(store);
            Statement counted(connection, QStringLiteral("SELECT (SELECT count(*) FROM Grp WHERE Name = "
                                                         "'همکاران تازه'), (SELECT count(*) FROM Phone)"));
            QVERIFY(counted.step());
            QCOMPARE(counted.integer(0), 1);
            QCOMPARE(counted.integer(1), 4000);
        }
    }

    // Check, backup, export and import take the server with --database URI (or
    // --database=URI) in the place of the file.
    void checksBacksUpAndExchangesWithAServer()
    {
        const QString uri = qEnvironmentVariable("PHONEBOOK_TEST_POSTGRES");
        if (uri.isEmpty())
            QSKIP("needs a server: PHONEBOOK_TEST_POSTGRES");
        Connection server;
        server.open(uri);
        server.execute(QStringLiteral("DROP SCHEMA IF EXISTS phonebook CASCADE"));
        CreateDatabase::Options options;
        options.demo = true;
        options.groupCount = 3;
        options.contactCount = 25;
        CreateDatabase::createOnServer(uri, options);
        server.execute(
            QStringLiteral("INSERT INTO Phone (Code, Name, Mobil) VALUES (1, 'كاظم يگانه', '۰۹۱۲')"));
        server.execute(QStringLiteral("DELETE FROM Phone WHERE Row = 3"));

        const ToolRun healthy = runTool({"check", "--database", uri});
        QVERIFY2(healthy.exitCode == 0, qPrintable(healthy.out + healthy.errors));
        QVERIFY2(healthy.out.contains("Table Phone: columns as expected, 25 rows."), qPrintable(healthy.out));
        QVERIFY2(healthy.out.endsWith("Result: healthy.\n"), qPrintable(healthy.out));

        // The backup is a file of the program's own, with the server's rows as they were.
        QTemporaryDir folder;
        const QString copy = folder.filePath(QStringLiteral("office.mdb"));
        const ToolRun backedUp = runTool({"backup", "--database=" + uri, copy});
        QVERIFY2(backedUp.exitCode == 0, qPrintable(backedUp.errors));
        const QString contacts = QStringLiteral(
            "SELECT Code, Name, Home, Company, Fax, Mobil, City, Factory, Pish, Postcod, Ad1, Ad2, Ad3 "
            "FROM Phone ORDER BY Row");
        Rows onServer;
        Statement read(server, contacts);
        while (read.step()) {
            QStringList row;
            for (int column = 0; column < read.columnCount(); ++column)
                row << read.text(column);
            onServer << row;
        }
        QCOMPARE(query(copy, contacts), onServer);
        QCOMPARE(query(copy, contacts).constLast().value(1), QStringLiteral("كاظم يگانه"));
        QCOMPARE(runTool({"check", copy}).exitCode, 0);
        const ToolRun notOver = runTool({"backup", "--database", uri, copy});
        QCOMPARE(notOver.exitCode, 1);

        const QString csv = folder.filePath(QStringLiteral("office.csv"));
        const ToolRun exported = runTool({"export-csv", "--database", uri, csv});
        QVERIFY2(exported.exitCode == 0, qPrintable(exported.errors));
        QVERIFY2(exported.out.startsWith("25 contacts written"), qPrintable(exported.out));
        const ToolRun imported = runTool({"import-csv", csv, "--allow-duplicates", "--database", uri});
        QVERIFY2(imported.exitCode == 0, qPrintable(imported.errors));
        Statement count(server, QStringLiteral("SELECT count(*) FROM Phone"));
        QVERIFY(count.step());
        QCOMPARE(count.integer(0), 50);

        // Without the program's LIKE the server would still answer, with the wrong contacts.
        server.execute(QStringLiteral("DROP OPERATOR phonebook.~~ (text, text)"));
        const ToolRun broken = runTool({"check", "--database", uri});
        QCOMPARE(broken.exitCode, 1);
        QVERIFY2(broken.errors.contains("Values: Text rules"), qPrintable(broken.errors));
        QVERIFY2(broken.errors.endsWith("Result: PROBLEMS FOUND.\n"), qPrintable(broken.errors));

        // Tables another program made, without the row identity the windows write by.
        server.execute(QStringLiteral("CREATE TABLE grp_copy AS SELECT code, name FROM grp"));
        server.execute(QStringLiteral("DROP TABLE grp"));
        server.execute(QStringLiteral("ALTER TABLE grp_copy RENAME TO grp"));
        const ToolRun noIdentity = runTool({"check", "--database", uri});
        QCOMPARE(noIdentity.exitCode, 1);
        QVERIFY2(noIdentity.errors.contains("Table Grp: its row identity _rowid_ is missing"),
                 qPrintable(noIdentity.errors));

        const ToolRun notAServer = runTool({"check", "--database", copy});
        QCOMPARE(notAServer.exitCode, 1);
        QVERIFY2(notAServer.errors.contains("--database takes a postgresql:// URI"),
                 qPrintable(notAServer.errors));
    }
};

QTEST_GUILESS_MAIN(CreateDatabaseTest)
#include "tst_createdatabase.moc"
