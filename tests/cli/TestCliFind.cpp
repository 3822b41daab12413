/*
 * Runs the command-line tool's find command on one profile built in code and checks which full
 * risk names it prints, its exit status and its errors. initTestCase writes the profile once into
 * the temporary folder, and every case reads it through path_. find runs one table row at a time,
 * putting the path in place of "@". jsonNamesWhereItWasFound checks the JSON form, which also
 * names the fields where the text was found.
 */
#include "CliRun.h"
#include "model/Profile.h"
#include "profile/ProfileWriter.h"
#include "util/Clock.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

using namespace qrv;

namespace {

// Turns UTF-8 literals into a QStringList. A literal may hold control characters, as the
// escape-sequence rows do.
QStringList Args(std::initializer_list<const char*> items)
{
    QStringList list;
    for (const char* item : items)
        list << QString::fromUtf8(item);
    return list;
}

} // namespace

class TestCliFind : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void find_data();
    void find();
    void jsonNamesWhereItWasFound();

private:
    QTemporaryDir folder_;
    // Path of Parts.qrv, so the top risk is named Parts.
    QString path_;
};

// Parts (the file's name) with Suppliers (notes "Call <b>ALPHA</b>") and its subrisk "Alpha
// parts", then "alpha\x1b[2J" (a reference ".../alpha.doc") and "Zed" (definition "Two-digit
// years"). Only names hold "alpha" in small letters.
void TestCliFind::initTestCase()
{
    QVERIFY(folder_.isValid());
    Profile profile;
    Risk& top = profile.RootRisk();
    Risk& suppliers = profile.CreateRisk(QStringLiteral("Suppliers"), top);
    // Only a search of texts reaches these notes. They match ALPHA with --case, and <b>alpha too,
    // because tags are searched as written.
    suppliers.RiskManagementNotes() = QStringLiteral("Call <b>ALPHA</b>");
    profile.CreateRisk(QStringLiteral("Alpha parts"), suppliers);
    profile.CreateRisk(QStringLiteral("alpha\x1b[2J"), top).References() = {
        Reference{QStringLiteral("/srv/alpha.doc"), false}};
    // The nature holds a CR LF line break. The word years in it is found only with --texts.
    profile.CreateRisk(QStringLiteral("Zed"), top).Nature() = QStringLiteral("Two-digit\r\nyears");
    path_ = folder_.filePath(QStringLiteral("Parts.qrv"));
    // An empty error string means the write succeeded.
    QCOMPARE(WriteProfileFile(path_, profile, top, true, AllPropertyFlags(true), FixedClock(QDate(1999, 6, 1)), nullptr),
             QString());
}

void TestCliFind::find_data()
{
    QTest::addColumn<QStringList>("arguments"); // "@" stands for the profile
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("out");
    QTest::addColumn<QString>("errStart");
    // Display order; control characters of a name shown, not obeyed.
    QTest::newRow("names, any capitals") << Args({"find", "@", "ALPHA"}) << 0
                                         << QStringLiteral("Parts \\ Suppliers \\ Alpha parts\nParts \\ alpha\\x1b[2J\n")
                                         << QString();
    QTest::newRow("match case") << Args({"find", "@", "alpha", "--case"}) << 0
                                << QStringLiteral("Parts \\ alpha\\x1b[2J\n") << QString();
    // --texts adds notes, nature and references to the search. Suppliers matches by its notes, and
    // alpha\x1b[2J by its name and its reference.
    QTest::newRow("texts too") << Args({"find", "@", "--texts", "alpha"}) << 0
                               << QStringLiteral("Parts \\ Suppliers\nParts \\ Suppliers \\ Alpha parts\n"
                                                 "Parts \\ alpha\\x1b[2J\n")
                               << QString();
    QTest::newRow("texts and case") << Args({"find", "@", "ALPHA", "--texts", "--case"}) << 0
                                    << QStringLiteral("Parts \\ Suppliers\n") << QString();
    QTest::newRow("the definition") << Args({"find", "@", "YEARS", "--texts"}) << 0 << QStringLiteral("Parts \\ Zed\n")
                                    << QString();
    QTest::newRow("the top risk, named after the file") << Args({"find", "@", "parts"}) << 0
                                                        << QStringLiteral("Parts\nParts \\ Suppliers \\ Alpha parts\n")
                                                        << QString();
    // Texts are searched as stored, tags included.
    QTest::newRow("a text that looks like HTML") << Args({"find", "@", "<b>alpha", "--texts"}) << 0
                                                 << QStringLiteral("Parts \\ Suppliers\n") << QString();
    // No match gives status 3, with the message on standard error, not standard output.
    QTest::newRow("texts are not searched unasked") << Args({"find", "@", "years"}) << 3 << QString()
                                                    << QStringLiteral("No risk matches 'years'\n");
    QTest::newRow("none, control characters shown") << Args({"find", "@", "x\x1b[2J"}) << 3 << QString()
                                                    << QStringLiteral("No risk matches 'x\\x1b[2J'\n");
    // With --json, no match still prints an empty array and no error.
    QTest::newRow("none, json") << Args({"find", "@", "zzz", "--json"}) << 3 << QStringLiteral("[\n]\n") << QString();
    // -- ends the options, so the next word is the text even when it begins with -. Without
    // --texts, the nature's -digit is not searched.
    QTest::newRow("a text that begins with -") << Args({"find", "@", "--", "-digit"}) << 3 << QString()
                                               << QStringLiteral("No risk matches '-digit'\n");
    QTest::newRow("unreadable") << Args({"find", "/no/such/profile.qrv", "x"}) << 1 << QString()
                                << QStringLiteral("quorvane-cli: Error 53: Could not open file '");
    // Missing or empty text, and options find does not take, are usage errors with status 2.
    QTest::newRow("no text") << Args({"find", "@"}) << 2 << QString()
                             << QStringLiteral("quorvane-cli: give a PROFILE and the TEXT to find\n");
    QTest::newRow("empty text") << Args({"find", "@", ""}) << 2 << QString()
                                << QStringLiteral("quorvane-cli: the TEXT to find is empty\n");
    QTest::newRow("unknown option") << Args({"find", "@", "x", "--today", "01/06/1999"}) << 2 << QString()
                                    << QStringLiteral("quorvane-cli: unknown option --today\n");
}

void TestCliFind::find()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    QFETCH(QString, out);
    QFETCH(QString, errStart);
    // replaceInStrings swaps "@" for the profile's path inside any argument.
    arguments.replaceInStrings(QStringLiteral("@"), path_);
    const Run run = Cli(arguments);
    QCOMPARE(run.status, status);
    QCOMPARE(run.out, out);
    // An empty errStart matches any start, so the next line is what requires empty error output.
    QVERIFY2(run.err.startsWith(errStart), qPrintable(run.err));
    QCOMPARE(run.err.isEmpty(), errStart.isEmpty());
}

void TestCliFind::jsonNamesWhereItWasFound()
{
    const Run run = Cli({QStringLiteral("find"), path_, QStringLiteral("alpha"), QStringLiteral("--texts"),
                         QStringLiteral("--json")});
    QCOMPARE(run.status, 0);
    QCOMPARE(run.err, QString());
    QJsonParseError error;
    const QJsonArray found = QJsonDocument::fromJson(run.out.toUtf8(), &error).array();
    QCOMPARE(error.error, QJsonParseError::NoError);
    // Three risks match, in display order: Suppliers, Alpha parts and alpha\x1b[2J.
    QCOMPARE(found.size(), 3);
    const QJsonObject suppliers = found[0].toObject();
    QCOMPARE(suppliers.keys(), Args({"Fields", "Risk"}));
    QCOMPARE(suppliers[u"Risk"].toString(), QStringLiteral("Parts \\ Suppliers"));
    // Fields names each property where the text was found, by its stored name.
    QCOMPARE(suppliers[u"Fields"].toArray(), QJsonArray{QStringLiteral("RiskManagementNotes")});
    // The name exactly as held, control characters and all.
    QCOMPARE(found[2].toObject()[u"Risk"].toString(), QStringLiteral("Parts \\ alpha\x1b[2J"));
    // A risk that matches in more than one field lists every one of them.
    QCOMPARE(found[2].toObject()[u"Fields"].toArray(),
             (QJsonArray{QStringLiteral("Name"), QStringLiteral("References")}));
}

QTEST_GUILESS_MAIN(TestCliFind)
#include "TestCliFind.moc"
