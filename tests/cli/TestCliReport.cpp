/*
 * Runs the tool's "report" command as a child process and compares the files it writes, together
 * with its exit status and standard error. Cli prepends "report" to the arguments. It points
 * XDG_CONFIG_HOME at a config folder inside folder_ and fixes LC_ALL, so neither the user's
 * settings nor the locale affect output. initTestCase must create that folder first.
 * sameAsTheWindow compares whole pages with golden files after PageAsGolden rewrites the output
 * path. defaults looks for single header lines, and currencyFromSettings briefly writes a settings
 * file. The remaining tests check that refusals exit with the expected status and write nothing.
 */
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// QRV_TEST_DATA is a string-literal macro, joined to "/report" by literal concatenation.
const QString kReportData = QStringLiteral(QRV_TEST_DATA "/report");
const QString kBoard = kReportData + QStringLiteral("/Board.qrv");

// Run carries no standard output because report writes to the -o file. status stays -1 unless the
// process exits normally.
struct Run {
    int status = -1;
    QString err;
};

QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    // An unreadable or missing file reads as an empty array. A missing output then fails the later
    // comparison instead of failing here.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestCliReport : public QObject {
    Q_OBJECT

    QTemporaryDir folder_;

    // Settings come from an empty configuration folder: the currency is the default "£".
    Run Cli(QStringList arguments)
    {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Each run starts from the folder's config directory, which is empty unless a test writes
        // to it.
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), folder_.filePath(QStringLiteral("config")));
        environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
        process.setProcessEnvironment(environment);
        arguments.prepend(QStringLiteral("report"));
        process.start(QStringLiteral(QRV_CLI_PATH), arguments);
        process.waitForFinished(60000);
        Run run;
        // A crash or a timeout gives -1, which no expected status matches.
        run.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        run.err = QString::fromUtf8(process.readAllStandardError());
        return run;
    }
    QString Out(const QString& name) const { return folder_.filePath(name); }
    // The page as the golden files hold it: the footer names /reports/<name>.
    QByteArray PageAsGolden(const QString& name) const
    {
        QByteArray bytes = ReadAll(Out(name));
        // The page's footer holds the path it was written to. Every occurrence of the temporary
        // path is replaced with /reports/<name>, so the golden files do not depend on where
        // folder_ lives.
        bytes.replace(Out(name).toUtf8(), "/reports/" + name.toUtf8());
        return bytes;
    }

private slots:
    void initTestCase() { QVERIFY(QDir().mkpath(folder_.filePath(QStringLiteral("config")))); }

    // The tool's report is the window's: byte for byte the core's golden files.
    void sameAsTheWindow_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("golden");
        // The HTML rows fix today's date and the time so that date and time text in the page
        // matches the golden files.
        const QStringList clock = {QStringLiteral("--today"), QStringLiteral("01/06/1999"), QStringLiteral("--time"),
                                   QStringLiteral("14:05:09")};
        QTest::newRow("html defaults") << (QStringList{QStringLiteral("--format"), QStringLiteral("html")} + clock)
                                       << QStringLiteral("all.html");
        // The manager name and the title hold quotes, an apostrophe, an ampersand and angle
        // brackets, so the golden page also checks escaping.
        QTest::newRow("html criteria")
            << (QStringList{QStringLiteral("--format"), QStringLiteral("html"), QStringLiteral("--depth"),
                            QStringLiteral("3"), QStringLiteral("--manager1"), QStringLiteral("(not set)"),
                            QStringLiteral("--manager2"), QStringLiteral("Ann \"Fixit\" O'Neil, Jr."),
                            QStringLiteral("--compare"), QStringLiteral("6"), QStringLiteral("--percent"),
                            QStringLiteral("0.7"), QStringLiteral("--exclude"), QStringLiteral("0,4,5,12"),
                            QStringLiteral("--title"), QStringLiteral("<Board> & \"friends\"")} +
                clock)
            << QStringLiteral("criteria.html");
        // All thirteen indices from 0 to 12 are excluded.
        QTest::newRow("html immediate, due-by date")
            << (QStringList{QStringLiteral("--format"), QStringLiteral("html"), QStringLiteral("--depth"),
                            QStringLiteral("immediate"), QStringLiteral("--compare"), QStringLiteral("4"),
                            QStringLiteral("--date"), QStringLiteral("01/03/1999"), QStringLiteral("--exclude"),
                            QStringLiteral("0,1,2,3,4,5,6,7,8,9,10,11,12"), QStringLiteral("--title"),
                            QStringLiteral("Due")} +
                clock)
            << QStringLiteral("names.html");
        QTest::newRow("csv") << QStringList{QStringLiteral("--format"), QStringLiteral("csv")}
                             << QStringLiteral("all.csv");
        // The same thirteen indices are given in descending order.
        QTest::newRow("csv, names only")
            << QStringList{QStringLiteral("--format"), QStringLiteral("csv"), QStringLiteral("--compare"),
                           QStringLiteral("8"), QStringLiteral("--exclude"), QStringLiteral("12,11,10,9,8,7,6,5,4,3,2,1,0")}
            << QStringLiteral("names.csv");
    }
    void sameAsTheWindow()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, golden);
        const Run run = Cli(QStringList{kBoard, QStringLiteral("-o"), Out(golden)} + arguments);
        QCOMPARE(run.err, QString());
        QCOMPARE(run.status, 0);
        // The comparison is byte for byte, including line endings.
        QCOMPARE(PageAsGolden(golden), ReadAll(kReportData + u'/' + golden));
    }

    void defaults_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("line");
        // The risk name's "&", "<" and ">" must come out as HTML entities in the title, while the
        // backslash stays as it is.
        QTest::newRow("title names the risk")
            << QStringList{QStringLiteral("--risk"), QStringLiteral("Board \\ Suppliers & <Partners>")}
            << QStringLiteral("<TITLE>Risk 'Board \\ Suppliers &amp; &lt;Partners&gt;'</TITLE>");
        QTest::newRow("percent 50") << QStringList{QStringLiteral("--compare"), QStringLiteral("5")}
                                    << QStringLiteral("Reporting risks which are greater than 50%");
        // The percentage is rounded down, not to the nearest value: 49.9 shows as 49.
        QTest::newRow("percent rounded down") << QStringList{QStringLiteral("--compare"), QStringLiteral("8"),
                                                             QStringLiteral("--percent"), QStringLiteral("49.9")}
                                              << QStringLiteral("Reporting risks which are <= 49%");
        // Rounding goes downward for negatives too: -0.5 shows as -1, not 0.
        QTest::newRow("negative percent") << QStringList{QStringLiteral("--compare"), QStringLiteral("7"),
                                                         QStringLiteral("--percent"), QStringLiteral("-0.5")}
                                          << QStringLiteral("Reporting risks which are less than -1%");
        // With no --date, the due-by date falls back to the --today value.
        QTest::newRow("date is today") << QStringList{QStringLiteral("--compare"), QStringLiteral("4")}
                                       << QStringLiteral("Reporting active risks due on or before '01/06/1999'");
        QTest::newRow("a manager alone") << QStringList{QStringLiteral("--manager2"), QStringLiteral("Jane Doe")}
                                         << QStringLiteral("Secondary manager = 'Jane Doe'");
        QTest::newRow("levels") << QStringList{QStringLiteral("--depth"), QStringLiteral("3")}
                                << QStringLiteral("Report includes risks down 3 levels");
        QTest::newRow("this risk") << QStringList{QStringLiteral("--depth"), QStringLiteral("this")}
                                   << QStringLiteral("Report includes this risk only");
        QTest::newRow("one level") << QStringList{QStringLiteral("--depth"), QStringLiteral("1")}
                                   << QStringLiteral("Report includes this risk and its immediate subrisks");
    }
    void defaults()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, line);
        // Every row writes the same d.html. A fixed --today keeps date-dependent header lines
        // predictable.
        const Run run = Cli(QStringList{kBoard, QStringLiteral("--format"), QStringLiteral("html"),
                                        QStringLiteral("--today"), QStringLiteral("01/06/1999"), QStringLiteral("-o"),
                                        Out(QStringLiteral("d.html"))} +
                            arguments);
        QCOMPARE(run.err, QString());
        QCOMPARE(run.status, 0);
        const QStringList lines = QString::fromLatin1(ReadAll(Out(QStringLiteral("d.html")))).split(QStringLiteral("\r\n"));
        QVERIFY2(lines.contains(line), qPrintable(lines.mid(30, 20).join(u'\n')));
    }

    void currencyFromSettings()
    {
        QVERIFY(QFile(Out(QStringLiteral("config/quorvane.ini"))).open(QIODevice::WriteOnly));
        {
            QFile ini(Out(QStringLiteral("config/quorvane.ini")));
            QVERIFY(ini.open(QIODevice::WriteOnly));
            // The class comment gives "£" as the default currency. With CurrencyIndex=2 the check
            // below expects "$".
            ini.write("[Settings]\nCurrencyIndex=2\n");
        }
        const Run run = Cli({kBoard, QStringLiteral("--format"), QStringLiteral("html"), QStringLiteral("-o"),
                             Out(QStringLiteral("c.html"))});
        // The settings file is removed before any check. A failing QCOMPARE returns early, and a
        // leftover file would change the currency for later tests.
        QFile::remove(Out(QStringLiteral("config/quorvane.ini")));
        QCOMPARE(run.status, 0);
        QVERIFY(ReadAll(Out(QStringLiteral("c.html"))).contains("      $2500\r\n"));
    }

    // Usage errors (exit 2) write nothing; the window's refusals exit 1 with its message.
    void refusals_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");
        const QString html = QStringLiteral("html");
        // Usage errors are checked only for "Usage:", so their message column stays empty.
        QTest::newRow("no format") << QStringList{} << 2 << QString();
        QTest::newRow("unknown format") << QStringList{QStringLiteral("--format"), QStringLiteral("pdf")} << 2 << QString();
        // 0 and 21 are refused, while 1 and 3 are accepted elsewhere.
        QTest::newRow("depth 0") << QStringList{QStringLiteral("--format"), html, QStringLiteral("--depth"), QStringLiteral("0")}
                                 << 2 << QString();
        QTest::newRow("depth 21") << QStringList{QStringLiteral("--format"), html, QStringLiteral("--depth"), QStringLiteral("21")}
                                  << 2 << QString();
        // Comparisons 4 to 8 are used by other rows, and 9 is refused.
        QTest::newRow("comparison 9") << QStringList{QStringLiteral("--format"), html, QStringLiteral("--compare"), QStringLiteral("9")}
                                      << 2 << QString();
        // Filter criteria together with "--depth this" count as a usage error.
        QTest::newRow("criteria on this risk only")
            << QStringList{QStringLiteral("--format"), html, QStringLiteral("--depth"), QStringLiteral("this"),
                           QStringLiteral("--manager1"), QStringLiteral("Jane Doe")}
            << 2 << QString();
        // An empty --date is passed as an empty argument, not left out. It is refused with status
        // 1 and a message of its own.
        QTest::newRow("no date") << QStringList{QStringLiteral("--format"), html, QStringLiteral("--compare"), QStringLiteral("4"),
                                                QStringLiteral("--date"), QString()}
                                 << 1 << QStringLiteral("quorvane-cli: Please enter a comparison date\n");
        // 31/02/1999 has the right shape but names no real day.
        QTest::newRow("not a date") << QStringList{QStringLiteral("--format"), html, QStringLiteral("--compare"), QStringLiteral("4"),
                                                   QStringLiteral("--date"), QStringLiteral("31/02/1999")}
                                    << 1 << QStringLiteral("quorvane-cli: The comparison date is invalid\n");
        QTest::newRow("not a number") << QStringList{QStringLiteral("--format"), QStringLiteral("csv"), QStringLiteral("--compare"),
                                                     QStringLiteral("6"), QStringLiteral("--percent"), QStringLiteral("half")}
                                      << 1 << QStringLiteral("quorvane-cli: Please enter a number for the risk comparison\n");
        QTest::newRow("no such risk") << QStringList{QStringLiteral("--format"), html, QStringLiteral("--risk"),
                                                     QStringLiteral("Board \\ Nothing")}
                                      << 1 << QStringLiteral("quorvane-cli: No risk is selected\n");
    }
    void refusals()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, status);
        QFETCH(QString, message);
        const QString out = Out(QStringLiteral("refused.out"));
        const Run run = Cli(QStringList{kBoard, QStringLiteral("-o"), out} + arguments);
        QCOMPARE(run.status, status);
        if (status == 2)
            QVERIFY(run.err.contains(QStringLiteral("Usage:")));
        else
            QCOMPARE(run.err, message);
        // No refusal may create the output file, whatever its status.
        QVERIFY(!QFile::exists(out));
    }

    // The output path is spelled with "/./", so it differs as a string from the profile's path.
    // The tool must still see that it is the same file, and the profile's bytes must be unchanged.
    void neverOverTheProfile()
    {
        const QString profile = Out(QStringLiteral("Own.qrv"));
        QVERIFY(QFile::copy(kBoard, profile));
        const Run run = Cli({profile, QStringLiteral("--format"), QStringLiteral("csv"), QStringLiteral("-o"),
                             folder_.path() + QStringLiteral("/./Own.qrv")});
        QCOMPARE(run.status, 1);
        QCOMPARE(run.err, QStringLiteral("quorvane-cli: The file '") + profile +
                              QStringLiteral("' holds the open risk profile. Please choose another filename\n"));
        QCOMPARE(ReadAll(profile), ReadAll(kBoard));
    }

    // export has no helper here because Cli always prepends "report".
    void exportNeverOverTheProfile()
    {
        const QString profile = Out(QStringLiteral("Export.qrv"));
        QVERIFY(QFile::copy(kBoard, profile));
        QProcess process;
        process.start(QStringLiteral(QRV_CLI_PATH),
                      {QStringLiteral("export"), profile, QStringLiteral("-o"), profile});
        process.waitForFinished(60000);
        QCOMPARE(process.exitCode(), 1);
        QCOMPARE(QString::fromUtf8(process.readAllStandardError()),
                 QStringLiteral("quorvane-cli: The file '") + profile +
                     QStringLiteral("' holds the open risk profile. Please choose another filename\n"));
        QCOMPARE(ReadAll(profile), ReadAll(kBoard));
    }

    // Two unwritable destinations are tried: a path whose parent folder is missing, and an
    // existing directory, the config folder.
    void unwritableOutput()
    {
        const QString old = Out(QStringLiteral("kept.html"));
        {
            QFile file(old);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("old");
        }
        const Run missing = Cli({kBoard, QStringLiteral("--format"), QStringLiteral("html"), QStringLiteral("-o"),
                                 Out(QStringLiteral("missing/r.html"))});
        QCOMPARE(missing.status, 1);
        QVERIFY2(missing.err.startsWith(QStringLiteral("quorvane-cli: Error 76:\n")), qPrintable(missing.err));
        // The missing parent folder must not be created.
        QVERIFY(!QFile::exists(Out(QStringLiteral("missing"))));
        const Run folder = Cli({kBoard, QStringLiteral("--format"), QStringLiteral("html"), QStringLiteral("-o"),
                                Out(QStringLiteral("config"))});
        QCOMPARE(folder.status, 1);
        QVERIFY2(folder.err.startsWith(QStringLiteral("quorvane-cli: Error 75:\n")), qPrintable(folder.err));
        // kept.html is not the target of either run, and it must keep its contents.
        QCOMPARE(ReadAll(old), QByteArray("old"));
    }
};

QTEST_GUILESS_MAIN(TestCliReport)
#include "TestCliReport.moc"
